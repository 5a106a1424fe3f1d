// The rules of the b-roll slot list without React: a new slot's defaults, still pictures and the
// zoom a slider keeps.
import type { BrollEntry, BrollLook, BubbleCorner } from "../../lib/broll/layers";

const STILL = /\.(png|jpe?g|webp|bmp)$/i;

export const CORNERS: readonly BubbleCorner[] = [
  "auto",
  "top-left",
  "top-right",
  "bottom-left",
  "bottom-right",
];

/** The slot list's defaults for a new slot from the channel's b-roll look. */
export function slotDefaults(look: BrollLook): { matte?: boolean; bubble?: boolean } {
  return {
    ...(look.matteDefault ? { matte: true } : {}),
    ...(look.bubbleDefault ? { bubble: true } : {}),
  };
}

/** Whether a slot's picture is a still image (it zooms slowly and has no speed). */
export function isStillAsset(asset: BrollEntry["asset"]): boolean {
  if (!asset) return false;
  return asset.credit?.kind === "image" || STILL.test(asset.relPath ?? asset.path ?? "");
}

/** The zoom a slider shows and keeps: a value that is not a number falls back to the default. */
export function sliderZoom(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 1.15;
}
