// The storyboard's timeline strip and zoom controls as numbers: scene blocks at 10 pixels per
// second, b-roll blocks with their nudges (the slot rules keep them inside their scene), the
// tone colours of the picture lane, and the size slider of a picture's zoom ladder.
import { dragEntry, type BrollEntry } from "../broll/layers";
import type { Tone } from "../project/types";

export const PX_PER_SEC = 10;

export const TONE_COLORS: Readonly<Record<Tone, string>> = {
  purple: "#8B5CF6",
  blue: "#3B82F6",
  cyan: "#06B6D4",
  red: "#F43F5E",
  green: "#10B981",
  orange: "#F59E0B",
  plain: "#94A3B8",
};

/** Seconds of an "m:ss" (or "h:mm:ss", or plain seconds) text; 0 when unreadable. */
export function clockSeconds(text: string): number {
  const parts = String(text ?? "")
    .trim()
    .split(":")
    .map(Number);
  if (parts.length === 0 || parts.some((p) => !Number.isFinite(p))) return 0;
  return parts.reduce((total, p) => total * 60 + p, 0);
}

/** Width of a scene block from its "m:ss" start and end. */
export function sceneWidth(start: string, end: string): number {
  return Math.max(0, clockSeconds(end) - clockSeconds(start)) * PX_PER_SEC;
}

/** Where a b-roll block sits in its scene: left and width in pixels. */
export function slotBlock(slot: Pick<BrollEntry, "offsetSec" | "durationSec">): {
  left: number;
  width: number;
} {
  return {
    left: slot.offsetSec * PX_PER_SEC,
    width: Math.max(4, slot.durationSec * PX_PER_SEC),
  };
}

/** Pixels dragged as seconds. */
export const dragSeconds = (pixels: number): number => pixels / PX_PER_SEC;

/** An arrow key on a block or an edge: 0.1 s, 1 s with Shift; null for other keys. */
export function nudgeOf(key: string, shift: boolean): number | null {
  if (key === "ArrowRight") return shift ? 1 : 0.1;
  if (key === "ArrowLeft") return shift ? -1 : -0.1;
  return null;
}

/**
 * A slot moved or resized by `delta` seconds, kept inside its scene and clear of its
 * neighbours; null when it did not change (by more than a microsecond).
 */
export function moveSlot(
  entries: readonly BrollEntry[],
  id: string,
  sceneLength: number,
  delta: number,
  edge: "move" | "start" | "end",
): BrollEntry | null {
  const before = entries.find((e) => e.id === id);
  const after = dragEntry(entries, id, sceneLength, delta, edge).find((e) => e.id === id);
  if (!before || !after) return null;
  const changed =
    Math.abs(after.offsetSec - before.offsetSec) > 1e-6 ||
    Math.abs(after.durationSec - before.durationSec) > 1e-6;
  return changed ? after : null;
}

/** The rungs of a picture's size slider. */
export const ZOOM_LADDER: readonly number[] = [1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4, 6, 8];

/** Where a zoom sits on the ladder: its interpolated index, rounded to a rung. */
export function ladderIndex(zoom: number): number {
  const z = Math.min(8, Math.max(1, Number.isFinite(zoom) ? zoom : 1));
  for (let i = 0; i < ZOOM_LADDER.length - 1; i++) {
    const a = ZOOM_LADDER[i]!;
    const b = ZOOM_LADDER[i + 1]!;
    if (z >= a && z <= b) return Math.round(i + (z - a) / (b - a));
  }
  return ZOOM_LADDER.length - 1;
}

/** The zoom of a ladder index. */
export function ladderZoom(index: number): number {
  const i = Math.min(ZOOM_LADDER.length - 1, Math.max(0, Math.round(index)));
  return ZOOM_LADDER[i]!;
}

/** Whether a picture enlarged by `zoom` in a frame is sharper than its own pixels allow. */
export function upscaled(
  frame: { width: number; height: number },
  source: { width: number; height: number },
  zoom: number,
): boolean {
  if (!(source.width > 0 && source.height > 0)) return false;
  return Math.max(frame.width / source.width, frame.height / source.height) * zoom > 1.0001;
}
