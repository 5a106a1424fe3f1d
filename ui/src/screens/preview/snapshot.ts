// Drawing what the preview shows into a canvas (the transition's snapshot, a freeze's still):
// only visible media — not hidden, not `display: none`, opacity above 0 — each by its CSS
// object-fit in the box and at its opacity. Elements marked `data-freeze-skip` stay out.
import { fitRect } from "../../lib/players/rules";

function visible(el: HTMLElement): boolean {
  if (el.hidden || el.closest("[hidden]")) return false;
  const style = getComputedStyle(el);
  return style.display !== "none" && Number(style.opacity || "1") > 0;
}

export function drawVisibleMedia(canvas: HTMLCanvasElement, root: HTMLElement): void {
  const ctx = canvas.getContext("2d");
  if (!ctx) return;
  const box = root.getBoundingClientRect();
  const sx = box.width > 0 ? canvas.width / box.width : 1;
  const sy = box.height > 0 ? canvas.height / box.height : 1;
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  const media = root.querySelectorAll<HTMLElement>("video, img, canvas");
  for (const el of media) {
    if (el === canvas || el.closest("[data-freeze-skip]") || !visible(el)) continue;
    let w = 0;
    let h = 0;
    if (el instanceof HTMLVideoElement) {
      if (el.readyState < 2) continue;
      w = el.videoWidth;
      h = el.videoHeight;
    } else if (el instanceof HTMLImageElement) {
      if (!el.complete || !el.naturalWidth) continue;
      w = el.naturalWidth;
      h = el.naturalHeight;
    } else if (el instanceof HTMLCanvasElement) {
      w = el.width;
      h = el.height;
    }
    const r = el.getBoundingClientRect();
    const fit = fitRect(getComputedStyle(el).objectFit || "fill", w, h, r.width, r.height);
    ctx.globalAlpha = Math.min(1, Math.max(0, Number(getComputedStyle(el).opacity || "1")));
    try {
      ctx.drawImage(
        el as CanvasImageSource,
        (r.left - box.left + fit.x) * sx,
        (r.top - box.top + fit.y) * sy,
        fit.width * sx,
        fit.height * sy,
      );
    } catch {
      // A frame that cannot be read (not decoded yet) is left out of the snapshot.
    }
  }
  ctx.globalAlpha = 1;
}
