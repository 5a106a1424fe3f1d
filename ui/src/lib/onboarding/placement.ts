// Where the coach mark and the tour's spotlight and card go, worked out from the target's box and
// the viewport alone, so the overlays only measure and draw.

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Viewport {
  width: number;
  height: number;
}

export const COACH_WIDTH = 260;
export const COACH_GAP = 10;
/** The mark's height before it has been measured. */
export const COACH_HEIGHT_GUESS = 96;
const EDGE = 8;

/** The coach mark's top-left corner: centred under the target, or above it when it would not fit. */
export function coachPosition(
  target: Box,
  viewport: Viewport,
  height: number = COACH_HEIGHT_GUESS,
): { left: number; top: number; below: boolean } {
  const centre = target.left + target.width / 2;
  const left = Math.min(
    Math.max(EDGE, centre - COACH_WIDTH / 2),
    Math.max(EDGE, viewport.width - COACH_WIDTH - EDGE),
  );
  const bottom = target.top + target.height;
  if (bottom + COACH_GAP + height <= viewport.height) {
    return { left, top: bottom + COACH_GAP, below: true };
  }
  return { left, top: Math.max(EDGE, target.top - COACH_GAP - height), below: false };
}

const SPOT_PAD = 6;
const SPOT_INSET = 4;

/** The spotlight: the target grown by 6 px, kept 4 px inside the viewport; null when empty. */
export function spotlightBox(target: Box, viewport: Viewport): Box | null {
  if (target.width <= 0 || target.height <= 0) return null;
  const left = Math.max(SPOT_INSET, target.left - SPOT_PAD);
  const top = Math.max(SPOT_INSET, target.top - SPOT_PAD);
  const right = Math.min(viewport.width - SPOT_INSET, target.left + target.width + SPOT_PAD);
  const bottom = Math.min(viewport.height - SPOT_INSET, target.top + target.height + SPOT_PAD);
  if (right <= left || bottom <= top) return null;
  return { left, top, width: right - left, height: bottom - top };
}

export type CardPlacement = "right" | "left" | "top" | null;

/** Where the tour card keeps out of the target's way; null leaves it at the bottom. */
export function cardPlacement(target: Box, viewport: Viewport): CardPlacement {
  const centreX = target.left + target.width / 2;
  const centreY = target.top + target.height / 2;
  if (target.height > viewport.height * 0.55) {
    return centreX < viewport.width / 2 ? "right" : "left";
  }
  return centreY > viewport.height / 2 ? "top" : null;
}

/** Whether a box lies wholly inside the viewport. */
export function inViewport(box: Box, viewport: Viewport): boolean {
  return (
    box.top >= 0 &&
    box.left >= 0 &&
    box.top + box.height <= viewport.height &&
    box.left + box.width <= viewport.width
  );
}
