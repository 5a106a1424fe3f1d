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

/**
 * A tooltip of `width` × `height` beside `button` in a viewport of `viewport` size: above when it
 * fits there or there is at least as much room above as below, else below; centred on the
 * button; kept 8 px inside the viewport; whole pixels.
 */
export function placeTooltip(
  button: Box,
  width: number,
  height: number,
  viewport: { width: number; height: number },
): { left: number; top: number; side: "above" | "below" } {
  const roomAbove = button.top - MARGIN;
  const roomBelow = viewport.height - (button.top + button.height) - MARGIN;
  const fitsAbove = roomAbove >= height + GAP;
  const side = fitsAbove || roomAbove >= roomBelow ? "above" : "below";
  const wanted = side === "above" ? button.top - GAP - height : button.top + button.height + GAP;
  const top = clamp(wanted, MARGIN, viewport.height - height - MARGIN);
  const centred = button.left + button.width / 2 - width / 2;
  const left = clamp(centred, MARGIN, viewport.width - width - MARGIN);
  return { left: Math.round(left), top: Math.round(top), side };
}

export const STEP_MENU_WIDTH = 280;

/** The step help menu: 6 px below its button, left edges together, kept 8 px inside. */
export function placeStepMenu(button: Box, viewportWidth: number): { left: number; top: number } {
  const left = clamp(button.left, MARGIN, viewportWidth - STEP_MENU_WIDTH - MARGIN);
  return { left: Math.round(left), top: Math.round(button.top + button.height + GAP) };
}
