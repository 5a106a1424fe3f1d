// Where the info tooltip and the step help menu go next to their buttons, kept inside the window.

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

const MARGIN = 8;
const GAP = 6;

const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(high, value));

/** What a tooltip keeps clear of besides the window's edges. */
export interface TooltipKeep {
  /** The left and right edges of the button's own area (the main area, a dialog): the tip
   *  stays between them and so never covers the navigation beside it. */
  across?: { left: number; right: number };
  /** Lines the tip must not hide (error lines): it takes the other side when that one clears. */
  avoid?: readonly Box[];
}

const overlaps = (a: Box, b: Box) =>
  a.left < b.left + b.width &&
  b.left < a.left + a.width &&
  a.top < b.top + b.height &&
  b.top < a.top + a.height;

/**
 * A tooltip of `width` × `height` beside `button` in a viewport of `viewport` size: above when it
 * fits there or there is at least as much room above as below, else below, unless that side
 * covers a line of `keep.avoid` and the other fits without; centred on the button; kept 8 px
 * inside the viewport and inside `keep.across`; whole pixels.
 */
export function placeTooltip(
  button: Box,
  width: number,
  height: number,
  viewport: { width: number; height: number },
  keep: TooltipKeep = {},
): { left: number; top: number; side: "above" | "below" } {
  const roomAbove = button.top - MARGIN;
  const roomBelow = viewport.height - (button.top + button.height) - MARGIN;
  const fits = { above: roomAbove >= height + GAP, below: roomBelow >= height + GAP };
  const edgeLeft = Math.max(0, keep.across?.left ?? 0) + MARGIN;
  const edgeRight = Math.min(viewport.width, keep.across?.right ?? viewport.width) - MARGIN;
  const centred = button.left + button.width / 2 - width / 2;
  const left = clamp(centred, edgeLeft, edgeRight - width);
  const at = (side: "above" | "below") => {
    const wanted = side === "above" ? button.top - GAP - height : button.top + button.height + GAP;
    return { left, top: clamp(wanted, MARGIN, viewport.height - height - MARGIN), side };
  };
  const covers = (place: { left: number; top: number }) =>
    (keep.avoid ?? []).some((line) => overlaps({ ...place, width, height }, line));
  let place = at(fits.above || roomAbove >= roomBelow ? "above" : "below");
  const other = at(place.side === "above" ? "below" : "above");
  if (covers(place) && fits[other.side] && !covers(other)) place = other;
  return { left: Math.round(place.left), top: Math.round(place.top), side: place.side };
}

export const STEP_MENU_WIDTH = 280;

/** The step help menu: 6 px below its button, left edges together, kept 8 px inside. */
export function placeStepMenu(button: Box, viewportWidth: number): { left: number; top: number } {
  const left = clamp(button.left, MARGIN, viewportWidth - STEP_MENU_WIDTH - MARGIN);
  return { left: Math.round(left), top: Math.round(button.top + button.height + GAP) };
}
