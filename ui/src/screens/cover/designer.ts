// The cover designer's arithmetic: the canvas sizes it edits on, the pieces its add buttons make,
// the names of the layer list, how a drag on a handle turns into a rotation, a scale or a size,
// and the size an uploaded picture is kept at.
import { thCover } from "../../i18n/thCover";
import { thEdit } from "../../i18n/thEdit";
import type {
  CoverLayer,
  FrameShapeKey,
  ImageLayer,
  LaidLayer,
  ShapeLayer,
  TextLayer,
} from "../../lib/cover/layers";
import { newLayer } from "../../lib/cover/edit";
import { snapRotation } from "../../lib/cover/edit";
import { cutToLimit } from "../../lib/thai/graphemes";

const T = thCover.designer;

export interface DesignerSize {
  id: Exclude<FrameShapeKey, "grid">;
  width: number;
  height: number;
  label: string;
}

export const DESIGNER_SIZES: readonly DesignerSize[] = [
  { id: "9x16", width: 540, height: 960, label: "9:16" },
  { id: "4x5", width: 540, height: 675, label: "4:5" },
  { id: "1x1", width: 540, height: 540, label: "1:1" },
  { id: "16x9", width: 640, height: 360, label: "YouTube 16:9" },
];

export const DESIGNER_EMOJI = [
  "🔥", "😱", "😂", "👉", "👀", "💡", "✅", "❌", "⚡", "💰", "❤️", "⭐", "🤯", "📈", "🎯", "🚀",
] as const; // prettier-ignore

/** What the sample covers of the galleries and the channel panel say. */
export const SAMPLE_TEXT = {
  line1: "ทีมใช้ AI",
  line2: "แต่ไม่คิดต่อ ทำยังไงดี?",
  line3: "ฟังจบแล้วลองทำตาม",
  nameTag: "คุณมินท์, ผู้จัดการฝ่ายการตลาด",
  accent: ["ทำยังไงดี"],
} as const;

export type AddPiece =
  "text" | "clipTitle" | "box" | "pill" | "circle" | "sticker" | "arrow" | "emoji";

const at = (x: number, y: number, w: number, h: number) => ({ x, y, w, h, rot: 0 });

/** The piece an add button makes. */
export function addPiece(piece: AddPiece, now = Date.now()): CoverLayer {
  switch (piece) {
    case "text":
      return newLayer("text", now);
    case "clipTitle":
      return {
        ...(newLayer("text", now) as TextLayer),
        source: "line1",
        text: "",
        name: T.clipTitleName,
      };
    case "box":
      return newLayer("shape", now);
    case "pill":
      return {
        ...(newLayer("shape", now) as ShapeLayer),
        shape: "pill",
        fill: "#FFE600",
        place: at(0.5, 0.5, 0.6, 0.1),
      };
    case "circle":
      return {
        ...(newLayer("shape", now) as ShapeLayer),
        shape: "circle",
        fill: null,
        border: { color: "#FF2D55", width: 8 },
        place: at(0.5, 0.5, 0.4, 0.4),
      };
    case "sticker":
      return newLayer("sticker", now);
    case "arrow":
      return newLayer("arrow", now);
    case "emoji":
      return newLayer("emoji", now);
  }
}

/** A picture piece: the channel logo, a mascot, or an upload. */
export function pictureLayer(
  role: ImageLayer["role"],
  source: { path?: string; src?: string },
  name?: string,
  now = Date.now(),
): ImageLayer {
  const base = newLayer("image", now) as ImageLayer;
  const layer: ImageLayer = {
    ...base,
    role,
    place:
      role === "logo"
        ? at(0.5, 0.82, 0.24, 0.12)
        : role === "mascot"
          ? at(0.74, 0.66, 0.4, 0.4)
          : base.place,
  };
  delete layer.src;
  if (source.src) layer.src = source.src;
  else if (source.path) layer.path = source.path;
  if (name) layer.name = name;
  return layer;
}

/** The add button of a mascot: its name cut to 16 characters, or "มาสคอต". */
export function mascotLabel(name: string | undefined): string {
  const clean = (name ?? "").trim();
  return clean ? cutToLimit(clean, 16) : T.mascot;
}

const PRESET_LAYER_NAMES: Readonly<Record<string, string>> = thEdit.titles.layerNames;

/**
 * A layer's own name. The layer templates once named their pieces by id ("s3a", "nbBar"); such a
 * piece, still stored that way in a channel, shows the name its template gives it now.
 */
function ownName(layer: CoverLayer): string | undefined {
  const name = layer.name;
  return name !== undefined && name === layer.id && Object.hasOwn(PRESET_LAYER_NAMES, name)
    ? PRESET_LAYER_NAMES[name]
    : name;
}

/** How the layer list names a layer. */
export function layerLabel(layer: CoverLayer): string {
  const kind = thEdit.cover.layerKinds[layer.kind];
  const name = ownName(layer);
  if (layer.kind === "emoji") return `${layer.char} ${name ?? kind}`;
  if (layer.kind === "text") {
    if (name) return name;
    if (layer.source === "custom") return layer.text.trim() || kind;
    return thEdit.cover.textSources[layer.source];
  }
  return name ?? kind;
}

/** Whether a layer has the width and height handles (texts and emoji keep their proportions). */
export function hasSizeHandles(layer: CoverLayer): boolean {
  return (
    layer.kind === "shape" ||
    layer.kind === "sticker" ||
    layer.kind === "arrow" ||
    layer.kind === "image"
  );
}

/** The rotation a handle drag points at: the angle from the centre plus 90°, snapped. */
export function dragRotation(cx: number, cy: number, px: number, py: number): number {
  return snapRotation((Math.atan2(py - cy, px - cx) * 180) / Math.PI + 90);
}

/** The scale factor of a corner drag: the distance from the centre over the start distance. */
export function dragScale(
  cx: number,
  cy: number,
  start: { x: number; y: number },
  now: { x: number; y: number },
): number {
  const from = Math.max(4, Math.hypot(start.x - cx, start.y - cy));
  return Math.hypot(now.x - cx, now.y - cy) / from;
}

/**
 * The width or height an edge drag gives, in frame units (of the frame's shorter side): twice
 * the pointer's distance from the centre along the layer's own axis.
 */
export function dragSize(
  laid: Pick<LaidLayer, "cx" | "cy" | "rot">,
  px: number,
  py: number,
  axis: "w" | "h",
  shorterSide: number,
): number {
  const a = (-laid.rot * Math.PI) / 180;
  const dx = px - laid.cx;
  const dy = py - laid.cy;
  const local =
    axis === "w" ? dx * Math.cos(a) - dy * Math.sin(a) : dx * Math.sin(a) + dy * Math.cos(a);
  return Math.max(0.01, (2 * Math.abs(local)) / Math.max(1, shorterSide));
}

/** The size an uploaded picture is kept at: its longer side at most `max`, never enlarged. */
export function uploadSize(
  width: number,
  height: number,
  max = 900,
): { width: number; height: number } {
  const longer = Math.max(width, height);
  if (!(longer > max)) return { width, height };
  const k = max / longer;
  return { width: Math.round(width * k), height: Math.round(height * k) };
}

/** PNG unless the PNG text is longer than 1,500,000 characters, then JPEG at 0.86. */
export function encodeUpload(encode: (type: string, quality?: number) => string): string {
  const png = encode("image/png");
  return png.length > 1_500_000 ? encode("image/jpeg", 0.86) : png;
}
