// How a rendered file is described wherever it is listed (the render step's player, the export
// step, the dub panel, the render's own message): its length as m:ss and its file line. One
// rule for the length, so the same file reads the same on every screen.
import type { RenderRecord } from "../project/types";

/** m:ss of a length in seconds, to the nearest whole second (3.5 s reads 0:04). */
export function renderLength(seconds: number): string {
  const whole = Number.isFinite(seconds) ? Math.max(0, Math.round(seconds)) : 0;
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

/** A frame rate as a whole number when it is one (within 0.01), else with two decimals. */
export function fpsText(fps: number | undefined): string {
  const rate = typeof fps === "number" && fps > 0 ? fps : 30;
  return Math.abs(rate - Math.round(rate)) < 0.01 ? String(Math.round(rate)) : rate.toFixed(2);
}

/** "<m:ss> · <w>×<h> · <fps>fps · <x.x> MB" (sizes in units of 10^6 bytes). */
export function renderFacts(render: RenderRecord): string {
  return `${renderLength(render.durationSec ?? 0)} · ${render.width}×${render.height} · ${fpsText(render.fps)}fps · ${(
    (render.size ?? 0) / 1e6
  ).toFixed(1)} MB`;
}
