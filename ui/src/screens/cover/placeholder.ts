// The stand-in picture of covers drawn without a frame of the clip: a plain figure on a grey
// gradient, whose face is where the layout keeps text away from.
import type { Ctx2D } from "../../lib/captions";
import type { Box } from "../../lib/cover/frames";

/** Where the stand-in figure's face is, so the layout can keep text off it. */
export const PLACEHOLDER_SUBJECT: Box = { x: 0.38, y: 0.3, w: 0.24, h: 0.16 };

export function drawPlaceholder(ctx: Ctx2D, W: number, H: number): void {
  const g = ctx.createLinearGradient(0, 0, 0, H);
  g.addColorStop(0, "#5B6477");
  g.addColorStop(1, "#2B3242");
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, W, H);
  const s = PLACEHOLDER_SUBJECT;
  ctx.fillStyle = "#E5E0D6";
  ctx.beginPath();
  ctx.ellipse(W / 2, H * 0.82, W * 0.3, H * 0.3, 0, Math.PI, 2 * Math.PI);
  ctx.fill();
  ctx.fillStyle = "#C9A48A";
  ctx.beginPath();
  ctx.ellipse(
    (s.x + s.w / 2) * W,
    (s.y + s.h / 2) * H,
    (s.w / 2) * W,
    (s.h / 2) * H,
    0,
    0,
    2 * Math.PI,
  );
  ctx.fill();
}
