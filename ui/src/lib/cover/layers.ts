// The cover designer's free layers (texts, shapes, stickers, arrows, emoji, pictures): reading a
// stored list with its repairs, laying layers out on a frame of any size, hit tests, and drawing.

import type { Ctx2D } from "../captions";
import { EMOJI_CSS_FAMILY, cssFamily } from "../fonts";
import { fitText, type Measure } from "../cards/text";
import { loadImage, type LoadedImage } from "../cards/images";
import { splitAccentRuns } from "../style";
import { thEdit } from "../../i18n/thEdit";
import { roundRect } from "../captions/canvas";
import { isJsonRecord } from "../json/record";
import { cutToLimit } from "../thai/graphemes";

export type LayerKind = "text" | "shape" | "sticker" | "arrow" | "emoji" | "image";
export type FrameShapeKey = "9x16" | "grid" | "16x9" | "4x5" | "1x1";
export const FRAME_SHAPES: readonly FrameShapeKey[] = ["9x16", "grid", "16x9", "4x5", "1x1"];

export interface Placement {
  x: number;
  y: number;
  w: number;
  h: number;
  rot: number;
}

interface LayerBase {
  id: string;
  name?: string;
  place: Placement;
  at?: Partial<Record<FrameShapeKey, Placement>>;
  opacity: number;
  hidden?: true;
  shadow?: true;
}

export type TextSource = "line1" | "line2" | "line3" | "nameTag" | "custom";

export interface Stroke {
  color: string;
  width: number;
}

export interface TextLayer extends LayerBase {
  kind: "text";
  source: TextSource;
  text: string;
  font: string;
  weight: number;
  size: number;
  color: string;
  gradient?: string;
  strokes: Stroke[];
  bg?: { color: string; shape: "rect" | "round" | "pill" };
  align: "left" | "center" | "right";
  emphasis: string[];
  emphasisColor: string;
  clipAccent: boolean;
  upper?: true;
  skew?: number;
  maxLines?: number;
}

export type ShapeKind = "rect" | "round" | "pill" | "circle" | "scroll";

export interface ShapeLayer extends LayerBase {
  kind: "shape";
  shape: ShapeKind;
  fill: string | null;
  gradient?: string;
  border?: Stroke;
}

export interface StickerLayer extends LayerBase {
  kind: "sticker";
  shape: "burst" | "tag" | "badge";
  text: string;
  bg: string;
  color: string;
  font: string;
}

export interface ArrowLayer extends LayerBase {
  kind: "arrow";
  color: string;
  curve?: true;
  thick: number;
}

export interface EmojiLayer extends LayerBase {
  kind: "emoji";
  char: string;
}

export interface ImageLayer extends LayerBase {
  kind: "image";
  src?: string;
  path?: string;
  role: "logo" | "mascot" | "upload";
  radius?: number;
}

export type CoverLayer =
  TextLayer | ShapeLayer | StickerLayer | ArrowLayer | EmojiLayer | ImageLayer;

const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const r3 = (x: number) => Math.round(x * 1000) / 1000;

function num(v: unknown, lo: number, hi: number, fallback: number): number {
  return finite(v) ? clamp(v, lo, hi) : fallback;
}

function colour(v: unknown): string | undefined {
  return typeof v === "string" && /^#[0-9a-f]{6}$/i.test(v) ? v.toUpperCase() : undefined;
}

function cut(v: unknown, max: number): string | undefined {
  if (typeof v !== "string") return undefined;
  return cutToLimit(v, max);
}

function nonBlank(v: unknown, max: number): string | undefined {
  const text = cut(v, max);
  return text && text.trim() ? text : undefined;
}

let counter = 0;
/** A fresh layer id: "L", the time in base 36 and a counter. */
export function newLayerId(now = Date.now()): string {
  counter += 1;
  return `L${now.toString(36)}${counter.toString(36)}`;
}

const ID = /^[A-Za-z0-9_-]{1,40}$/;

export function readPlacement(v: unknown): Placement {
  const o = isJsonRecord(v) ? v : {};
  let rot = finite(o.rot) ? clamp(o.rot, -360, 360) : 0;
  rot = ((((rot + 180) % 360) + 360) % 360) - 180;
  if (rot === -180 && finite(o.rot) && o.rot > 0) rot = 180;
  return {
    x: r3(num(o.x, -0.2, 1.2, 0.5)),
    y: r3(num(o.y, -0.2, 1.2, 0.5)),
    w: r3(num(o.w, 0.005, 2, 0.5)),
    h: r3(num(o.h, 0.005, 2, 0.2)),
    rot: Math.round(rot * 10) / 10,
  };
}

const DATA_IMAGE = /^data:image\/(png|jpeg|webp|gif|svg\+xml)[;,]/;

function readStrokes(v: unknown): Stroke[] {
  if (!Array.isArray(v)) return [];
  const out: Stroke[] = [];
  for (const s of v.slice(0, 3)) {
    if (!isJsonRecord(s)) continue;
    const color = colour(s.color);
    if (!color) continue;
    out.push({ color, width: num(s.width, 0, 40, 10) });
  }
  return out;
}

function readLayer(raw: unknown, now: number): CoverLayer | undefined {
  if (!isJsonRecord(raw)) return undefined;
  const kind = raw.kind;
  const base: LayerBase = {
    id: typeof raw.id === "string" && ID.test(raw.id) ? raw.id : newLayerId(now),
    place: readPlacement(raw.place),
    opacity: num(raw.opacity, 0, 1, 1),
  };
  const name = nonBlank(raw.name, 40);
  if (name) base.name = name;
  if (isJsonRecord(raw.at)) {
    const at: Partial<Record<FrameShapeKey, Placement>> = {};
    for (const key of FRAME_SHAPES)
      if (isJsonRecord(raw.at[key])) at[key] = readPlacement(raw.at[key]);
    if (Object.keys(at).length) base.at = at;
  }
  if (raw.hidden === true) base.hidden = true;
  if (raw.shadow === true) base.shadow = true;
  switch (kind) {
    case "text": {
      const sources: TextSource[] = ["line1", "line2", "line3", "nameTag", "custom"];
      const layer: TextLayer = {
        ...base,
        kind,
        source: sources.includes(raw.source as TextSource) ? (raw.source as TextSource) : "custom",
        text: cut(raw.text, 200) ?? "",
        font: nonBlank(raw.font, 80) ?? "Kanit",
        weight: Math.round(num(raw.weight, 100, 900, 800)),
        size: num(raw.size, 1.5, 30, 8),
        color: colour(raw.color) ?? "#FFFFFF",
        strokes: readStrokes(raw.strokes),
        align: raw.align === "left" || raw.align === "right" ? raw.align : "center",
        emphasis: (Array.isArray(raw.emphasis) ? raw.emphasis : [])
          .filter((w): w is string => typeof w === "string" && w.trim() !== "")
          .slice(0, 6)
          .map((w) => cutToLimit(w.trim(), 40)),
        emphasisColor: colour(raw.emphasisColor) ?? "#FFE600",
        clipAccent: raw.clipAccent !== false,
      };
      const gradient = colour(raw.gradient);
      if (gradient) layer.gradient = gradient;
      if (isJsonRecord(raw.bg) && colour(raw.bg.color)) {
        const shape = raw.bg.shape === "rect" || raw.bg.shape === "pill" ? raw.bg.shape : "round";
        layer.bg = { color: colour(raw.bg.color)!, shape };
      }
      if (raw.upper === true) layer.upper = true;
      if (finite(raw.skew) && raw.skew > 0) layer.skew = Math.min(20, raw.skew);
      if (finite(raw.maxLines)) layer.maxLines = Math.round(clamp(raw.maxLines, 1, 4));
      return layer;
    }
    case "shape": {
      const shapes: ShapeKind[] = ["rect", "round", "pill", "circle", "scroll"];
      const layer: ShapeLayer = {
        ...base,
        kind,
        shape: shapes.includes(raw.shape as ShapeKind) ? (raw.shape as ShapeKind) : "round",
        fill: raw.fill === null ? null : (colour(raw.fill) ?? "#111111"),
      };
      const gradient = colour(raw.gradient);
      if (gradient) layer.gradient = gradient;
      if (isJsonRecord(raw.border) && colour(raw.border.color)) {
        layer.border = {
          color: colour(raw.border.color)!,
          width: num(raw.border.width, 0, 30, 10),
        };
      }
      return layer;
    }
    case "sticker":
      return {
        ...base,
        kind,
        shape: raw.shape === "tag" || raw.shape === "badge" ? raw.shape : "burst",
        text: cut(raw.text, 24) ?? thEdit.cover.stickerText,
        bg: colour(raw.bg) ?? "#E11D48",
        color: colour(raw.color) ?? "#FFFFFF",
        font: nonBlank(raw.font, 80) ?? "Kanit",
      };
    case "arrow": {
      const layer: ArrowLayer = {
        ...base,
        kind,
        color: colour(raw.color) ?? "#FFE600",
        thick: num(raw.thick, 5, 40, 16),
      };
      if (raw.curve === true) layer.curve = true;
      return layer;
    }
    case "emoji": {
      const char = typeof raw.char === "string" ? cutToLimit(raw.char.trim(), 8) : "";
      return char ? { ...base, kind, char } : undefined;
    }
    case "image": {
      const roles = ["logo", "mascot", "upload"] as const;
      const layer: ImageLayer = {
        ...base,
        kind,
        role: roles.includes(raw.role as never) ? (raw.role as ImageLayer["role"]) : "upload",
      };
      if (typeof raw.src === "string" && raw.src.length <= 1_500_000 && DATA_IMAGE.test(raw.src))
        layer.src = raw.src;
      else {
        const path = nonBlank(raw.path, 1000);
        if (!path) return undefined;
        layer.path = path;
      }
      if (finite(raw.radius)) layer.radius = clamp(raw.radius, 0, 50);
      return layer;
    }
    default:
      return undefined;
  }
}

export const MAX_LAYERS = 40;

/** A stored layer list read and repaired; nothing when no layer is left. */
export function readLayers(value: unknown, now = Date.now()): CoverLayer[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const out: CoverLayer[] = [];
  const ids = new Set<string>();
  for (const raw of value.slice(0, MAX_LAYERS)) {
    const layer = readLayer(raw, now);
    if (!layer) continue;
    if (ids.has(layer.id)) layer.id = newLayerId(now);
    ids.add(layer.id);
    out.push(layer);
  }
  return out.length ? out : undefined;
}

/** The frame shape a layer's own placement is kept for. */
export function frameShapeKey(frame: { width: number; height: number }): FrameShapeKey {
  const r = frame.width / frame.height;
  if (r > 1.4) return "16x9";
  if (r > 0.95) return "1x1";
  if (r > 0.78) return "4x5";
  if (r > 0.66) return "grid";
  return "9x16";
}

export interface ClipTexts {
  line1?: string;
  line2?: string;
  line3?: string;
  nameTag?: string;
  accent?: readonly string[];
}

export interface TextRow {
  runs: { text: string; color: string; width: number; x: number }[];
  width: number;
  /** Middle of the row, from the layer's centre. */
  y: number;
  x: number;
}

export interface TextLayout {
  font: string;
  px: number;
  lineHeight: number;
  rows: TextRow[];
  /** Nested stroke widths in pixels, innermost first. */
  strokes: { color: string; width: number }[];
  padding: number;
}

export interface LaidLayer {
  layer: CoverLayer;
  cx: number;
  cy: number;
  w: number;
  h: number;
  rot: number;
  text?: TextLayout;
  label?: { text: string; px: number; font: string };
}

const round2 = (x: number) => Math.round(x * 100) / 100;

function textOf(layer: TextLayer, texts: ClipTexts): string {
  let text = layer.source === "custom" ? layer.text : (texts[layer.source] ?? "");
  if (layer.upper) text = text.toUpperCase();
  return text.replace(/[ \t]+/g, " ").trim();
}

function layoutText(
  layer: TextLayer,
  u: number,
  S: number,
  texts: ClipTexts,
  measure: Measure,
): TextLayout {
  const o = (layer.size / 100) * S;
  const padding = layer.bg ? o * (layer.bg.shape === "pill" ? 0.5 : 0.3) : 0;
  const strokeSum = layer.strokes.reduce((sum, s) => sum + s.width, 0);
  const available = Math.max(10, u - 2 * padding - (o * strokeSum) / 100);
  const text = textOf(layer, texts);
  const lineCount = text ? text.split("\n").length : 1;
  const maxLines = layer.maxLines ?? Math.min(4, Math.max(2, lineCount));
  const family = cssFamily(layer.font);
  const fontAt = (px: number) => `${layer.weight} ${px}px ${family}`;
  const fitted = text
    ? fitText(text, { maxPx: o, minPx: 0.35 * o, maxLines, width: available, fontAt }, measure)
    : { lines: [] as string[], px: Math.round(o), forced: false };
  const px = fitted.px;
  const font = fontAt(px);
  const lineHeight = 1.25 * px;
  const accents = [...layer.emphasis, ...(layer.clipAccent ? (texts.accent ?? []) : [])];
  let acc = 0;
  const strokes = layer.strokes.map((s) => {
    acc += s.width;
    return { color: s.color, width: (acc / 100) * px };
  });
  const outer = strokes.length ? strokes[strokes.length - 1]!.width : 0;
  const half = u / 2 - padding - outer / 2;
  const n = fitted.lines.length;
  const rows: TextRow[] = fitted.lines.map((line, i) => {
    let x = 0;
    const runs = splitAccentRuns(line, accents).map((run) => {
      const width = measure(run.text, font);
      const out = {
        text: run.text,
        color: run.accent ? layer.emphasisColor : layer.color,
        width,
        x,
      };
      x += width;
      return out;
    });
    const width = x;
    const start =
      layer.align === "left" ? -half : layer.align === "right" ? half - width : -width / 2;
    return { runs, width, x: start, y: (i - (n - 1) / 2) * lineHeight };
  });
  return { font, px, lineHeight, rows, strokes, padding };
}

/**
 * Layers on a frame: a layer pinned for the frame's shape takes that placement as it is; the
 * others are shrunk to fit 98 % of the frame (turned box included) and moved back inside it.
 */
export function layoutLayers(
  frame: { width: number; height: number },
  layers: readonly CoverLayer[],
  texts: ClipTexts,
  measure: Measure,
): LaidLayer[] {
  const W = frame.width;
  const H = frame.height;
  const S = Math.min(W, H);
  const shape = frameShapeKey(frame);
  const out: LaidLayer[] = [];
  for (const layer of layers) {
    if (layer.hidden) continue;
    const pinned = layer.at?.[shape];
    const p = pinned ?? layer.place;
    let cx = p.x * W;
    let cy = p.y * H;
    let u = p.w * S;
    let d = p.h * S;
    const angle = (Math.abs(p.rot) * Math.PI) / 180;
    const boxW = (a: number, b: number) =>
      Math.abs(a * Math.cos(angle)) + Math.abs(b * Math.sin(angle));
    const boxH = (a: number, b: number) =>
      Math.abs(a * Math.sin(angle)) + Math.abs(b * Math.cos(angle));
    let shrink = 1;
    if (!pinned) {
      shrink = Math.min(1, (0.98 * W) / boxW(u, d), (0.98 * H) / boxH(u, d));
      u *= shrink;
      d *= shrink;
    }
    const laid: LaidLayer = { layer, cx, cy, w: u, h: d, rot: p.rot };
    if (layer.kind === "text") {
      laid.text = layoutText(layer, u, S * shrink, texts, measure);
      const outer = laid.text.strokes.length
        ? laid.text.strokes[laid.text.strokes.length - 1]!.width
        : 0;
      laid.h = laid.text.rows.length * laid.text.lineHeight + 2 * laid.text.padding + outer;
    } else if (layer.kind === "sticker") {
      const font = `800 1px ${cssFamily(layer.font)}`;
      const text = layer.text.trim() || thEdit.cover.stickerText;
      const unit = Math.max(0.01, measure(text, font));
      const px = Math.min(
        d * (layer.shape === "tag" ? 0.56 : 0.34),
        (u * (layer.shape === "tag" ? 0.84 : 0.66)) / unit,
      );
      laid.label = { text, px, font: `800 ${px}px ${cssFamily(layer.font)}` };
    } else if (layer.kind === "emoji") laid.h = laid.w;
    if (!pinned) {
      const bw = boxW(laid.w, laid.h);
      const bh = boxH(laid.w, laid.h);
      if (cx - bw / 2 < 0) cx = bw / 2;
      else if (cx + bw / 2 > W) cx = W - bw / 2;
      if (cy - bh / 2 < 0) cy = bh / 2;
      else if (cy + bh / 2 > H) cy = H - bh / 2;
      laid.cx = cx;
      laid.cy = cy;
    }
    laid.cx = round2(laid.cx);
    laid.cy = round2(laid.cy);
    laid.w = round2(laid.w);
    laid.h = round2(laid.h);
    out.push(laid);
  }
  return out;
}

/** Whether a point, turned back by the layer's rotation, lies in its box plus `tolerance`. */
export function hitLayer(laid: LaidLayer, x: number, y: number, tolerance = 6): boolean {
  const a = (-laid.rot * Math.PI) / 180;
  const dx = x - laid.cx;
  const dy = y - laid.cy;
  const lx = dx * Math.cos(a) - dy * Math.sin(a);
  const ly = dx * Math.sin(a) + dy * Math.cos(a);
  return Math.abs(lx) <= laid.w / 2 + tolerance && Math.abs(ly) <= laid.h / 2 + tolerance;
}

/** The topmost layer at a point (the designer's pick), or nothing. */
export function layerAt(
  laid: readonly LaidLayer[],
  x: number,
  y: number,
  tolerance = 6,
): LaidLayer | undefined {
  for (let i = laid.length - 1; i >= 0; i--)
    if (hitLayer(laid[i]!, x, y, tolerance)) return laid[i];
  return undefined;
}

const pictures = new Map<string, LoadedImage>();

/** Loads the pictures of the visible image layers; failures leave them undrawn. */
export async function loadLayerPictures(layers: readonly CoverLayer[]): Promise<void> {
  await Promise.all(
    layers
      .filter((l): l is ImageLayer => l.kind === "image" && !l.hidden)
      .map(async (l) => {
        const key = l.path ?? l.src!;
        if (pictures.has(key)) return;
        const image = await loadImage(key);
        if (!image) return;
        if (pictures.size >= 60) pictures.delete(pictures.keys().next().value!);
        pictures.set(key, image);
      }),
  );
}

function shadow(ctx: Ctx2D, on: boolean | undefined, size: number): void {
  if (!on) return;
  ctx.shadowColor = "rgba(0,0,0,0.5)";
  ctx.shadowBlur = 0.12 * size;
  ctx.shadowOffsetX = 0;
  ctx.shadowOffsetY = 0.04 * size;
}

function noShadow(ctx: Ctx2D): void {
  ctx.shadowColor = "transparent";
  ctx.shadowBlur = 0;
  ctx.shadowOffsetY = 0;
}

/** The path of a shape in a box. */
export function shapePath(
  ctx: Ctx2D,
  shape: ShapeKind,
  x: number,
  y: number,
  w: number,
  h: number,
): void {
  const m = Math.min(w, h);
  switch (shape) {
    case "rect":
      ctx.beginPath();
      ctx.rect(x, y, w, h);
      return;
    case "round":
      return roundRect(ctx, x, y, w, h, 0.18 * m);
    case "pill":
      return roundRect(ctx, x, y, w, h, m / 2);
    case "circle":
      ctx.beginPath();
      ctx.ellipse(x + w / 2, y + h / 2, w / 2, h / 2, 0, 0, Math.PI * 2);
      return;
    case "scroll": {
      const a = Math.min(0.35 * h, 0.08 * w);
      ctx.beginPath();
      ctx.moveTo(x + a, y);
      ctx.quadraticCurveTo(x + w / 2, y + 0.08 * h, x + w - a, y);
      ctx.quadraticCurveTo(x + w + 0.6 * a, y + h / 2, x + w - a, y + h);
      ctx.quadraticCurveTo(x + w / 2, y + 0.92 * h, x + a, y + h);
      ctx.quadraticCurveTo(x - 0.6 * a, y + h / 2, x + a, y);
      ctx.closePath();
    }
  }
}

function star(ctx: Ctx2D, points: number, outer: number, inner: number): void {
  ctx.beginPath();
  for (let i = 0; i < points * 2; i++) {
    const r = i % 2 === 0 ? outer : inner;
    const a = -Math.PI / 2 + (i * Math.PI) / points;
    if (i === 0) ctx.moveTo(r * Math.cos(a), r * Math.sin(a));
    else ctx.lineTo(r * Math.cos(a), r * Math.sin(a));
  }
  ctx.closePath();
}

function drawTextLayer(ctx: Ctx2D, laid: LaidLayer, layer: TextLayer): void {
  const t = laid.text!;
  const { w, h } = laid;
  if (layer.bg) {
    shadow(ctx, layer.shadow, h);
    ctx.fillStyle = layer.bg.color;
    shapePath(ctx, layer.bg.shape, -w / 2, -h / 2, w, h);
    ctx.fill();
    noShadow(ctx);
  }
  if (layer.skew) ctx.transform(1, 0, -Math.tan((layer.skew * Math.PI) / 180), 1, 0, 0);
  ctx.font = t.font;
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  ctx.lineJoin = "round";
  for (let k = t.strokes.length - 1; k >= 0; k--) {
    const s = t.strokes[k]!;
    if (k === t.strokes.length - 1 && !layer.bg) shadow(ctx, layer.shadow, t.px);
    ctx.strokeStyle = s.color;
    ctx.lineWidth = s.width;
    for (const row of t.rows)
      for (const run of row.runs) ctx.strokeText(run.text, row.x + run.x, row.y);
    noShadow(ctx);
  }
  if (t.strokes.length === 0 && !layer.bg) shadow(ctx, layer.shadow, t.px);
  for (const row of t.rows) {
    for (const run of row.runs) {
      if (layer.gradient && run.color === layer.color) {
        const g = ctx.createLinearGradient(0, row.y - t.px / 2, 0, row.y + t.px / 2);
        g.addColorStop(0, layer.color);
        g.addColorStop(1, layer.gradient);
        ctx.fillStyle = g;
      } else ctx.fillStyle = run.color;
      ctx.fillText(run.text, row.x + run.x, row.y);
    }
  }
  noShadow(ctx);
}

/** Draws laid-out layers in list order (the first is the lowest). */
export function drawLayers(ctx: Ctx2D, laid: readonly LaidLayer[]): void {
  for (const item of laid) {
    const { layer, w, h } = item;
    ctx.save();
    ctx.translate(item.cx, item.cy);
    ctx.rotate((item.rot * Math.PI) / 180);
    ctx.globalAlpha = layer.opacity;
    switch (layer.kind) {
      case "text":
        drawTextLayer(ctx, item, layer);
        break;
      case "shape": {
        const b = layer.border ? (layer.border.width / 100) * Math.min(w, h) : 0;
        shapePath(ctx, layer.shape, -w / 2 + b / 2, -h / 2 + b / 2, w - b, h - b);
        if (layer.fill !== null) {
          shadow(ctx, layer.shadow, Math.min(w, h));
          if (layer.gradient) {
            const g = ctx.createLinearGradient(0, -h / 2, 0, h / 2);
            g.addColorStop(0, layer.fill);
            g.addColorStop(1, layer.gradient);
            ctx.fillStyle = g;
          } else ctx.fillStyle = layer.fill;
          ctx.fill();
          noShadow(ctx);
        }
        if (layer.border && b > 0) {
          ctx.strokeStyle = layer.border.color;
          ctx.lineWidth = b;
          ctx.stroke();
        }
        break;
      }
      case "sticker": {
        shadow(ctx, layer.shadow, h);
        ctx.fillStyle = layer.bg;
        if (layer.shape === "burst") star(ctx, 28, Math.min(w, h) / 2, (0.78 * Math.min(w, h)) / 2);
        else if (layer.shape === "badge") {
          ctx.beginPath();
          ctx.ellipse(0, 0, w / 2, h / 2, 0, 0, Math.PI * 2);
        } else roundRect(ctx, -w / 2, -h / 2, w, h, 0.18 * Math.min(w, h));
        ctx.fill();
        noShadow(ctx);
        if (item.label) {
          ctx.font = item.label.font;
          ctx.fillStyle = layer.color;
          ctx.textAlign = "center";
          ctx.textBaseline = "middle";
          ctx.fillText(item.label.text, 0, 0);
        }
        break;
      }
      case "arrow": {
        const t = Math.max(2, (layer.thick / 100) * h);
        const a = Math.min(0.4 * w, 2.6 * t);
        ctx.strokeStyle = layer.color;
        ctx.fillStyle = layer.color;
        ctx.lineWidth = t;
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        shadow(ctx, layer.shadow, h);
        const tipX = w / 2 - t / 2;
        let tipY = 0;
        let phi = 0;
        ctx.beginPath();
        if (layer.curve) {
          const end = { x: w / 2 - t / 2 - 0.5 * a, y: 0.05 * h };
          ctx.moveTo(-w / 2 + t / 2, 0.2 * h);
          ctx.quadraticCurveTo(0, -0.45 * h, end.x, end.y);
          phi = Math.atan2(end.y + 0.45 * h, end.x);
          tipY = 0.05 * h + (Math.sin(phi) * a) / 2;
        } else {
          ctx.moveTo(-w / 2 + t / 2, 0);
          ctx.lineTo(w / 2 - t / 2 - 0.6 * a, 0);
        }
        ctx.stroke();
        ctx.beginPath();
        ctx.moveTo(tipX, tipY);
        ctx.lineTo(tipX - a * Math.cos(phi - 0.5), tipY - a * Math.sin(phi - 0.5));
        ctx.lineTo(tipX - a * Math.cos(phi + 0.5), tipY - a * Math.sin(phi + 0.5));
        ctx.closePath();
        ctx.fill();
        noShadow(ctx);
        break;
      }
      case "emoji":
        shadow(ctx, layer.shadow, h);
        ctx.font = `${Math.round(0.86 * h)}px ${EMOJI_CSS_FAMILY}`;
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.fillText(layer.char, 0, 0.04 * h);
        noShadow(ctx);
        break;
      case "image": {
        const picture = pictures.get(layer.path ?? layer.src!);
        if (!picture) break;
        const scale = Math.min(w / picture.width, h / picture.height);
        const dw = picture.width * scale;
        const dh = picture.height * scale;
        const short = Math.min(dw, dh);
        if (layer.radius) {
          roundRect(ctx, -dw / 2, -dh / 2, dw, dh, (layer.radius / 100) * short);
          ctx.clip();
        }
        shadow(ctx, layer.shadow, short);
        ctx.drawImage(picture, -dw / 2, -dh / 2, dw, dh);
        noShadow(ctx);
        break;
      }
    }
    ctx.restore();
  }
}

/** Names shown in the designer. */
export function layerKindLabel(kind: LayerKind): string {
  return thEdit.cover.layerKinds[kind];
}
