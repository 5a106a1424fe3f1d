// Editing a cover's free layers: new pieces, the operations the designer applies (each answers a
// new cover and leaves the old one untouched, so undo can keep it), snapping and the undo history.

import { thCover } from "../../i18n/thCover";
import {
  newLayerId,
  readPlacement,
  type CoverLayer,
  type FrameShapeKey,
  type LayerKind,
  type Placement,
  type TextLayer,
} from "./layers";
import type { TitleTemplate } from "./templates";

const place = (x: number, y: number, w: number, h: number, rot = 0): Placement => ({
  x,
  y,
  w,
  h,
  rot,
});

/** A new piece of the given kind, as the designer adds it. */
export function newLayer(kind: LayerKind, now = Date.now()): CoverLayer {
  const base = { id: newLayerId(now), opacity: 1 };
  switch (kind) {
    case "text":
      return {
        ...base,
        kind,
        place: place(0.5, 0.3, 0.84, 0.12),
        source: "custom",
        text: thCover.layers.newText,
        font: "Kanit",
        weight: 800,
        size: 9,
        color: "#FFFFFF",
        strokes: [{ color: "#111111", width: 14 }],
        align: "center",
        emphasis: [],
        emphasisColor: "#FFE600",
        clipAccent: true,
        shadow: true,
      };
    case "shape":
      return { ...base, kind, place: place(0.5, 0.5, 0.6, 0.18), shape: "round", fill: "#111111" };
    case "sticker":
      return {
        ...base,
        kind,
        place: place(0.72, 0.22, 0.26, 0.26, 12),
        shape: "burst",
        text: "ใหม่!",
        bg: "#E11D48",
        color: "#FFFFFF",
        font: "Kanit",
        shadow: true,
      };
    case "arrow":
      return {
        ...base,
        kind,
        place: place(0.5, 0.55, 0.36, 0.14, 30),
        color: "#FFE600",
        curve: true,
        thick: 16,
        shadow: true,
      };
    case "emoji":
      return { ...base, kind, place: place(0.78, 0.4, 0.18, 0.18), char: "🔥" };
    case "image":
      return { ...base, kind, place: place(0.5, 0.72, 0.3, 0.3), role: "upload", src: "" };
  }
}

const layersOf = (cover: TitleTemplate): CoverLayer[] => cover.layers ?? [];

function withLayers(cover: TitleTemplate, layers: CoverLayer[]): TitleTemplate {
  const { layers: _old, ...rest } = cover;
  return layers.length ? { ...rest, layers } : rest;
}

function mapLayer(
  cover: TitleTemplate,
  id: string,
  change: (layer: CoverLayer) => CoverLayer,
): TitleTemplate {
  return withLayers(
    cover,
    layersOf(cover).map((l) => (l.id === id ? change(l) : l)),
  );
}

export function addLayer(cover: TitleTemplate, layer: CoverLayer): TitleTemplate {
  return withLayers(cover, [...layersOf(cover), layer]);
}

export function removeLayer(cover: TitleTemplate, id: string): TitleTemplate {
  return withLayers(
    cover,
    layersOf(cover).filter((l) => l.id !== id),
  );
}

/** A deep copy of the layer a little down and right of it, right above it; answers its id too. */
export function duplicateLayer(
  cover: TitleTemplate,
  id: string,
  now = Date.now(),
): { cover: TitleTemplate; id?: string } {
  const layers = layersOf(cover);
  const index = layers.findIndex((l) => l.id === id);
  if (index < 0) return { cover };
  const copy = structuredClone(layers[index]!);
  copy.id = newLayerId(now);
  delete copy.at;
  copy.place = {
    ...copy.place,
    x: Math.min(1, copy.place.x + 0.03),
    y: Math.min(1, copy.place.y + 0.03),
  };
  const next = [...layers];
  next.splice(index + 1, 0, copy);
  return { cover: withLayers(cover, next), id: copy.id };
}

/** Moves a layer to the front (drawn last), the back, or by `n` places, kept within the list. */
export function reorderLayer(
  cover: TitleTemplate,
  id: string,
  to: "front" | "back" | number,
): TitleTemplate {
  const layers = [...layersOf(cover)];
  const index = layers.findIndex((l) => l.id === id);
  if (index < 0) return cover;
  const [layer] = layers.splice(index, 1);
  const target =
    to === "front"
      ? layers.length
      : to === "back"
        ? 0
        : Math.max(0, Math.min(layers.length, index + to));
  layers.splice(target, 0, layer!);
  return withLayers(cover, layers);
}

/** Merges fields into a layer; its id and kind stay. */
export function patchLayer(
  cover: TitleTemplate,
  id: string,
  patch: Partial<CoverLayer>,
): TitleTemplate {
  return mapLayer(cover, id, (l) => ({ ...l, ...patch, id: l.id, kind: l.kind }) as CoverLayer);
}

/** The placement that applies to a frame shape: its own when pinned, else the shared one. */
export function placementFor(layer: CoverLayer, shape?: FrameShapeKey): Placement {
  return (shape && layer.at?.[shape]) || layer.place;
}

function changePlace(
  cover: TitleTemplate,
  id: string,
  shape: FrameShapeKey | undefined,
  change: (p: Placement, layer: CoverLayer) => Placement,
  extra?: (layer: CoverLayer) => Partial<CoverLayer>,
): TitleTemplate {
  return mapLayer(cover, id, (layer) => {
    const pinned = shape && layer.at?.[shape];
    const next = readPlacement(change(placementFor(layer, shape), layer));
    const out = { ...layer, ...(extra ? extra(layer) : {}) } as CoverLayer;
    if (pinned) out.at = { ...layer.at, [shape]: next };
    else out.place = next;
    return out;
  });
}

export function moveLayer(
  cover: TitleTemplate,
  id: string,
  x: number,
  y: number,
  shape?: FrameShapeKey,
): TitleTemplate {
  return changePlace(cover, id, shape, (p) => ({ ...p, x, y }));
}

export function rotateLayer(
  cover: TitleTemplate,
  id: string,
  rot: number,
  shape?: FrameShapeKey,
): TitleTemplate {
  return changePlace(cover, id, shape, (p) => ({ ...p, rot }));
}

export function sizeLayer(
  cover: TitleTemplate,
  id: string,
  w: number,
  h: number,
  shape?: FrameShapeKey,
): TitleTemplate {
  return changePlace(cover, id, shape, (p) => ({ ...p, w, h }));
}

/** Scales a layer's box, and a text layer's letters with it. */
export function scaleLayer(
  cover: TitleTemplate,
  id: string,
  factor: number,
  shape?: FrameShapeKey,
): TitleTemplate {
  const f = Math.min(20, Math.max(0.05, Number.isFinite(factor) ? factor : 1));
  return changePlace(
    cover,
    id,
    shape,
    (p) => ({ ...p, w: p.w * f, h: p.h * f }),
    (layer) =>
      layer.kind === "text"
        ? { size: Math.min(30, Math.max(1.5, Math.round(layer.size * f * 10) / 10)) }
        : {},
  );
}

/** Gives a layer a placement of its own for one frame shape, or takes it away. */
export function pinLayer(
  cover: TitleTemplate,
  id: string,
  shape: FrameShapeKey,
  pinned: boolean,
): TitleTemplate {
  return mapLayer(cover, id, (layer) => {
    const out = { ...layer };
    if (pinned) out.at = { ...layer.at, [shape]: { ...layer.place } };
    else if (layer.at) {
      const at = { ...layer.at };
      delete at[shape];
      if (Object.keys(at).length) out.at = at;
      else delete out.at;
    }
    return out;
  });
}

/** How far an arrow key moves the selection, in frame units. */
export function nudgeStep(key: string, larger: boolean): { dx: number; dy: number } | undefined {
  const step = larger ? 0.05 : 0.005;
  switch (key) {
    case "ArrowLeft":
      return { dx: -step, dy: 0 };
    case "ArrowRight":
      return { dx: step, dy: 0 };
    case "ArrowUp":
      return { dx: 0, dy: -step };
    case "ArrowDown":
      return { dx: 0, dy: step };
    default:
      return undefined;
  }
}

const SNAP_LINES = [0.5, 1 / 3, 2 / 3, 0.08, 0.92];
const SNAP_WITHIN = 0.012;

function snapAxis(value: number, lines: readonly number[]): number | undefined {
  let best: number | undefined;
  for (const line of lines) {
    const d = Math.abs(line - value);
    if (d <= SNAP_WITHIN && (best === undefined || d < Math.abs(best - value))) best = line;
  }
  return best;
}

/** A dragged centre pulled onto the thirds, the margins, the middle or another layer's centre. */
export function snapPoint(
  x: number,
  y: number,
  others: readonly Placement[],
): { x: number; y: number; guides: { x?: number; y?: number } } {
  const sx = snapAxis(x, [...SNAP_LINES, ...others.map((o) => o.x)]);
  const sy = snapAxis(y, [...SNAP_LINES, ...others.map((o) => o.y)]);
  const guides: { x?: number; y?: number } = {};
  if (sx !== undefined) guides.x = sx;
  if (sy !== undefined) guides.y = sy;
  return { x: sx ?? x, y: sy ?? y, guides };
}

/** A rotation pulled onto the nearest 45° when close to it, else a whole degree. */
export function snapRotation(deg: number): number {
  const nearest = Math.round(deg / 45) * 45;
  if (Math.abs(deg - nearest) <= 4) {
    const wrapped = ((((nearest + 180) % 360) + 360) % 360) - 180;
    return wrapped === -180 && nearest > 0 ? 180 : wrapped;
  }
  return Math.round(deg);
}

export interface History<T> {
  past: T[];
  present: T;
  future: T[];
}

const HISTORY_LIMIT = 80;

export function startHistory<T>(present: T): History<T> {
  return { past: [], present, future: [] };
}

/**
 * A new present; `replace` changes the present alone (the steps of one drag), so the whole drag
 * undoes as one step.
 */
export function pushHistory<T>(history: History<T>, next: T, replace = false): History<T> {
  if (next === history.present || JSON.stringify(next) === JSON.stringify(history.present))
    return history;
  if (replace) return { ...history, present: next };
  return {
    past: [...history.past, history.present].slice(-HISTORY_LIMIT),
    present: next,
    future: [],
  };
}

export function undoHistory<T>(history: History<T>): History<T> {
  const previous = history.past[history.past.length - 1];
  if (previous === undefined) return history;
  return {
    past: history.past.slice(0, -1),
    present: previous,
    future: [history.present, ...history.future],
  };
}

export function redoHistory<T>(history: History<T>): History<T> {
  const [next, ...rest] = history.future;
  if (next === undefined) return history;
  return { past: [...history.past, history.present], present: next, future: rest };
}

/**
 * A cover without free layers gets them: none, or (when converting) its two headline lines as
 * text layers so each can be moved on its own; the preset's own headline is hidden then.
 */
export function baseLinesToLayers(
  cover: TitleTemplate,
  convert: boolean,
  now = Date.now(),
): TitleTemplate {
  if (cover.layers?.length) return cover;
  if (!convert) return { ...cover, enabled: true };
  const line = (
    source: "line1" | "line2",
    name: string,
    at: Placement,
    style: TitleTemplate["line1"],
    emphasisColor: string,
  ): TextLayer => ({
    id: newLayerId(now),
    kind: "text",
    name,
    place: at,
    opacity: 1,
    source,
    text: "",
    font: style.font,
    weight: style.weight,
    size: style.size,
    color: style.color,
    strokes: style.stroke ? [{ ...style.stroke }] : [],
    align: "center",
    emphasis: [],
    emphasisColor,
    clipAccent: true,
    ...(style.shadow ? { shadow: true as const } : {}),
  });
  return {
    ...cover,
    enabled: true,
    hideBase: true,
    layers: [
      line("line1", thCover.layers.line1, place(0.5, 0.24, 0.86, 0.12), cover.line1, "#FFE600"),
      line(
        "line2",
        thCover.layers.line2,
        place(0.5, 0.34, 0.86, 0.1),
        cover.line2,
        cover.accentColor,
      ),
    ],
  };
}
