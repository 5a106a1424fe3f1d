// The zoom and crop of a voice-over scene's picture: how far it is enlarged, around which point,
// and whether it moves. A picture without its own zoom uses the one its move implies.
import { ladderIndex, ladderZoom, upscaled } from "./timeline";

export type PictureMove = "still" | "zoom-in" | "zoom-out";

export interface PictureZoom {
  zoom?: number;
  focus?: { x: number; y: number };
  still?: boolean;
  motion?: "zoom-in" | "zoom-out";
}

export const MOVE_LABELS: Readonly<Record<PictureMove, string>> = {
  still: "นิ่ง",
  "zoom-in": "ซูมเข้า",
  "zoom-out": "ซูมออก",
};

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));
const thousandths = (v: number) => Math.round(clamp01(v) * 1000) / 1000;

/** The picture's move: still when marked so, else its motion; an image without one zooms in. */
export function pictureMove(visual: PictureZoom): PictureMove {
  if (visual.still) return "still";
  return visual.motion ?? "zoom-in";
}

/** Its own zoom (1 to 8), else 1.12 for a moving picture and 1 for a still one. */
export function effectiveZoom(visual: PictureZoom): number {
  if (typeof visual.zoom === "number" && Number.isFinite(visual.zoom))
    return Math.min(8, Math.max(1, visual.zoom));
  return pictureMove(visual) === "still" ? 1 : 1.12;
}

export function focusOf(visual: PictureZoom): { x: number; y: number } {
  return visual.focus
    ? { x: clamp01(visual.focus.x), y: clamp01(visual.focus.y) }
    : { x: 0.5, y: 0.5 };
}

/** "N×" with at most two decimals. */
export function zoomLabel(zoom: number): string {
  return `${Number(zoom.toFixed(2))}×`;
}

/** The slider's position for the picture, and the zoom a position saves. */
export const sliderOf = (visual: PictureZoom): number => ladderIndex(effectiveZoom(visual));
export const zoomOfSlider = ladderZoom;

export function withMove<V extends PictureZoom>(visual: V, move: PictureMove): V {
  const next = { ...visual };
  delete next.motion;
  delete next.still;
  if (move === "still") next.still = true;
  else next.motion = move;
  return next;
}

/** Zoom, focus, still and motion removed. */
export function resetZoom<V extends PictureZoom>(visual: V): V {
  const next = { ...visual };
  delete next.zoom;
  delete next.focus;
  delete next.still;
  delete next.motion;
  return next;
}

/** The focus under a pointer on the pad, clamped to the picture, in thousandths. */
export function focusAtPointer(
  rect: { left: number; top: number; width: number; height: number },
  clientX: number,
  clientY: number,
): { x: number; y: number } {
  if (!(rect.width > 0 && rect.height > 0)) return { x: 0.5, y: 0.5 };
  return {
    x: thousandths((clientX - rect.left) / rect.width),
    y: thousandths((clientY - rect.top) / rect.height),
  };
}

const STEPS: Readonly<Record<string, [number, number]>> = {
  ArrowLeft: [-0.05, 0],
  ArrowRight: [0.05, 0],
  ArrowUp: [0, -0.05],
  ArrowDown: [0, 0.05],
};

/** The focus moved by an arrow key (0.05 a press), or null for another key. */
export function nudgeFocus(
  focus: { x: number; y: number },
  key: string,
): { x: number; y: number } | null {
  const step = STEPS[key];
  if (!step) return null;
  return { x: thousandths(focus.x + step[0]), y: thousandths(focus.y + step[1]) };
}

/** The smaller side of the source when the zoom enlarges it beyond its own pixels, else null. */
export function softAt(
  frame: { width: number; height: number },
  source: { width: number; height: number } | null,
  zoom: number,
): number | null {
  if (!source || !upscaled(frame, source, zoom)) return null;
  return Math.min(source.width, source.height);
}
