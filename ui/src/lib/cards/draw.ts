// Drawing one frame of a laid-out card: the background, the decoration, and every element in its
// animation state; and the frame's signature, equal for frames that look the same.

import type { Ctx2D } from "../captions";
import { backEase, clamp01, easeInOutCubic, easeOutCubic } from "../captions";
import { splitAccentRuns } from "../style";
import { formatCount } from "./layout";
import type { Anim, CardElement, CardScene, TextElement } from "./scene";
import { roundRect } from "../captions/canvas";

export interface ElementState {
  alpha: number;
  dx: number;
  dy: number;
  scale: number;
  /** 0..1 of a reveal; 1 for elements that do not reveal. */
  reveal: number;
  revealFrom: "left" | "bottom";
}

/** An element's animation at time `t` (distance unit d = 4 % of the short side). */
export function elementState(anim: Anim | undefined, t: number, d: number): ElementState {
  const state: ElementState = { alpha: 1, dx: 0, dy: 0, scale: 1, reveal: 1, revealFrom: "left" };
  if (anim && anim.kind !== "none") {
    const p = clamp01(anim.dur > 0 ? (t - anim.at) / anim.dur : t >= anim.at ? 1 : 0);
    const e = easeOutCubic(p);
    switch (anim.kind) {
      case "fade":
        state.alpha = e;
        break;
      case "rise":
      case "drop":
        state.alpha = Math.min(1, 1.6 * p);
        state.dy = (anim.kind === "rise" ? 1 : -1) * d * (1 - e);
        break;
      case "pop":
        state.alpha = Math.min(1, 2.5 * p);
        state.scale = p >= 1 ? 1 : 0.6 + 0.4 * backEase(p, 1.70158);
        break;
      case "slide-left":
      case "slide-right":
        state.alpha = Math.min(1, 1.6 * p);
        state.dx = (anim.kind === "slide-left" ? -2 : 2) * d * (1 - e);
        break;
      case "grow-x":
      case "grow-y":
        state.reveal = easeInOutCubic(p);
        state.alpha = t >= anim.at ? 1 : 0;
        state.revealFrom = anim.kind === "grow-y" ? "bottom" : "left";
        break;
      case "wipe":
        state.reveal = e;
        state.alpha = t >= anim.at ? 1 : 0;
        break;
    }
    if (anim.out && t > anim.out.at) {
      const q = easeInOutCubic(clamp01((t - anim.out.at) / Math.max(1e-6, anim.out.dur)));
      state.alpha *= 1 - q;
      state.dx -= 1.5 * d * q;
    }
  }
  return state;
}

const PULSE_SEC = 1.25;

function pulseScale(el: CardElement, t: number): number {
  if (el.kind !== "rect" || el.pulseFrom === undefined) return 1;
  const elapsed = t - el.pulseFrom;
  if (elapsed < 0 || elapsed > PULSE_SEC) return 1;
  return 1 + 0.035 * Math.sin(1.6 * Math.PI * elapsed) ** 2;
}

function textEntering(el: TextElement, t: number): boolean {
  if (!el.anim || el.lineStagger <= 0) return false;
  const lineDur = Math.max(0.15, 0.6 * el.anim.dur);
  return t >= el.anim.at && t < el.anim.at + el.lineStagger * (el.lines.length - 1) + lineDur;
}

function counterText(el: Extract<CardElement, { kind: "counter" }>, t: number): string {
  const p = easeOutCubic(clamp01((t - el.count.at) / Math.max(1e-6, el.count.dur)));
  return formatCount(el.value * p, el.decimals);
}

const q2000 = (x: number) => Math.round(x * 2000) / 2000;

/** What a frame shows, as a text: frames with the same signature are identical. */
export function frameSignature(scene: CardScene, t: number): string {
  const d = 0.04 * Math.min(scene.frame.width, scene.frame.height);
  const parts: string[] = [
    String(q2000(easeOutCubic(clamp01(t / 0.9)))),
    String(q2000(clamp01((t - 0.2) / 0.7))),
  ];
  for (const el of scene.elements) {
    const s = elementState(el.anim, t, d);
    parts.push(
      `${q2000(s.alpha)},${q2000(s.dx)},${q2000(s.dy)},${q2000(s.scale)},${q2000(s.reveal)}`,
    );
    if (el.kind === "counter") parts.push(counterText(el, t));
    if (el.kind === "bar") parts.push(String(q2000(s.reveal)));
    if (el.kind === "text" && textEntering(el, t)) parts.push(`t${t}`);
    if (el.kind === "rect" && pulseScale(el, t) !== 1) parts.push(`p${t}`);
  }
  return parts.join("|");
}

function withAlpha(color: string, alpha: number): string {
  const hex = color.replace("#", "");
  const full = hex.length === 3 ? [...hex].map((c) => c + c).join("") : hex.slice(0, 6);
  const a = Math.round(clamp01(alpha) * 255)
    .toString(16)
    .padStart(2, "0");
  return `#${full}${a}`;
}

export interface CardAssets {
  logo?: CanvasImageSource & { width: number; height: number };
}

function drawText(ctx: Ctx2D, el: TextElement, t: number): void {
  ctx.font = el.font;
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  const lineDur = el.anim ? Math.max(0.15, 0.6 * el.anim.dur) : 0;
  el.lines.forEach((line, i) => {
    ctx.save();
    if (el.anim && el.lineStagger > 0) {
      const start = el.anim.at + el.lineStagger * i;
      const p = clamp01((t - start) / lineDur);
      ctx.globalAlpha *= p;
      ctx.translate(0, 0.35 * el.px * (1 - easeOutCubic(p)));
    }
    const width = el.widths[i] ?? ctx.measureText(line).width;
    let x = el.align === "left" ? el.box.x : el.box.x + (el.box.w - width) / 2;
    const y = el.box.y + el.lineHeight * i + el.lineHeight / 2;
    for (const run of splitAccentRuns(line, el.emphasis)) {
      ctx.fillStyle = run.accent ? el.accent : el.color;
      ctx.fillText(run.text, x, y);
      x += ctx.measureText(run.text).width;
    }
    ctx.restore();
  });
}

function drawElement(
  ctx: Ctx2D,
  el: CardElement,
  t: number,
  assets: CardAssets,
  reveal: number,
): void {
  switch (el.kind) {
    case "text":
      return drawText(ctx, el, t);
    case "rect": {
      const scale = pulseScale(el, t);
      const { x, y, w, h } = el.box;
      ctx.save();
      if (scale !== 1) {
        ctx.translate(x + w / 2, y + h / 2);
        ctx.scale(scale, scale);
        ctx.translate(-(x + w / 2), -(y + h / 2));
      }
      if (el.opacity !== undefined) ctx.globalAlpha *= el.opacity;
      roundRect(ctx, x, y, w, h, el.radius);
      if (el.fill) {
        ctx.fillStyle = el.fill;
        ctx.fill();
      }
      if (el.stroke && el.strokeW) {
        ctx.strokeStyle = el.stroke;
        ctx.lineWidth = el.strokeW;
        ctx.stroke();
      }
      ctx.restore();
      return;
    }
    case "circle": {
      const { x, y, w, h } = el.box;
      ctx.save();
      if (el.opacity !== undefined) ctx.globalAlpha *= el.opacity;
      ctx.beginPath();
      ctx.ellipse(x + w / 2, y + h / 2, w / 2, h / 2, 0, 0, Math.PI * 2);
      if (el.fill) {
        ctx.fillStyle = el.fill;
        ctx.fill();
      }
      if (el.stroke && el.strokeW) {
        ctx.strokeStyle = el.stroke;
        ctx.lineWidth = el.strokeW;
        ctx.stroke();
      }
      if (el.label) {
        ctx.font = el.label.font;
        ctx.fillStyle = el.label.color;
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.fillText(el.label.text, x + w / 2, y + h / 2);
      }
      ctx.restore();
      return;
    }
    case "counter": {
      const { x, y, h } = el.box;
      const mid = y + h / 2;
      ctx.textBaseline = "middle";
      ctx.textAlign = "left";
      const affixFont = el.font.replace(/(\d+(?:\.\d+)?)px/, `${el.px * el.affixScale}px`);
      let at = x;
      if (el.prefix) {
        ctx.font = affixFont;
        ctx.fillStyle = el.affixColor;
        ctx.fillText(el.prefix, at, mid);
        at += el.prefixW;
      }
      ctx.font = el.font;
      ctx.fillStyle = el.color;
      const text = counterText(el, t);
      ctx.fillText(text, at, mid);
      at += Math.max(el.numberW, ctx.measureText(text).width) + 0.06 * el.px;
      if (el.suffix) {
        ctx.font = affixFont;
        ctx.fillStyle = el.affixColor;
        ctx.fillText(el.suffix, at, mid);
      }
      return;
    }
    case "line":
      ctx.beginPath();
      ctx.lineCap = "round";
      ctx.strokeStyle = el.color;
      ctx.lineWidth = el.width;
      ctx.moveTo(el.x1, el.y1);
      ctx.lineTo(el.x2, el.y2);
      ctx.stroke();
      return;
    case "bar": {
      // Grown by its reveal, with the running value beside it.
      const { x, y, w, h } = el.box;
      const grown = Math.max(0.5, w * reveal);
      roundRect(ctx, x, y, grown, h, Math.min(el.radius, grown / 2));
      ctx.fillStyle = el.fill;
      ctx.fill();
      ctx.font = el.labelFont;
      ctx.fillStyle = el.labelColor;
      ctx.textAlign = "left";
      ctx.textBaseline = "middle";
      ctx.fillText(
        `${formatCount(el.value * reveal, el.decimals)}${el.unit}`,
        x + grown + 0.4 * el.labelPx,
        y + h / 2,
      );
      return;
    }
    case "image": {
      const logo = assets.logo;
      if (!logo) return;
      const { x, y, w, h } = el.box;
      const size = Math.min(w, h) * el.fit;
      const aspect = logo.width / Math.max(1, logo.height);
      const dw = aspect >= 1 ? size : size * aspect;
      const dh = aspect >= 1 ? size / aspect : size;
      ctx.drawImage(logo, x + (w - dw) / 2, y + (h - dh) / 2, dw, dh);
      return;
    }
  }
}

/**
 * Draws the card at `t` seconds onto a context the size of the scene's frame, or `scale` times
 * it: the same layout, drawn smaller.
 */
export function drawCardFrame(
  ctx: Ctx2D,
  scene: CardScene,
  t: number,
  assets: CardAssets = {},
  scale = 1,
): void {
  const { width: W, height: H } = scene.frame;
  const p = scene.palette;
  ctx.setTransform(scale, 0, 0, scale, 0, 0);
  ctx.globalAlpha = 1;
  ctx.clearRect(0, 0, W, H);
  if (!scene.transparent) {
    const gradient = ctx.createLinearGradient(0, 0, 0.6 * W, H);
    gradient.addColorStop(0, p.bg);
    gradient.addColorStop(1, p.bg2);
    ctx.fillStyle = gradient;
    ctx.fillRect(0, 0, W, H);
    if (scene.decor) {
      const grow = easeOutCubic(clamp01(t / 0.9));
      const stretch = Math.sqrt(Math.max(W, H) / Math.min(W, H));
      for (const blob of scene.decor.blobs) {
        const r = blob.r * (0.75 + 0.25 * grow) * stretch;
        const radial = ctx.createRadialGradient(blob.x, blob.y, 0, blob.x, blob.y, r);
        radial.addColorStop(0, withAlpha(p.accent, blob.alpha));
        radial.addColorStop(1, withAlpha(p.accent, 0));
        ctx.fillStyle = radial;
        ctx.fillRect(0, 0, W, H);
      }
      const ring = clamp01((t - 0.2) / 0.7);
      for (const r of scene.decor.rings) {
        if (ring <= 0) continue;
        ctx.beginPath();
        ctx.strokeStyle = withAlpha(p.accent, r.alpha);
        ctx.lineWidth = r.line;
        ctx.arc(r.x, r.y, r.r, -Math.PI / 2, -Math.PI / 2 + ring * Math.PI * 2);
        ctx.stroke();
      }
    }
  }
  const d = 0.04 * Math.min(W, H);
  for (const el of scene.elements) {
    const s = elementState(el.anim, t, d);
    if (s.alpha <= 0 || s.reveal <= 0) continue;
    ctx.save();
    ctx.globalAlpha = s.alpha;
    ctx.translate(s.dx, s.dy);
    const { x, y, w, h } = el.box;
    if (s.scale !== 1) {
      ctx.translate(x + w / 2, y + h / 2);
      ctx.scale(s.scale, s.scale);
      ctx.translate(-(x + w / 2), -(y + h / 2));
    }
    if (s.reveal < 1 && el.kind !== "bar") {
      ctx.beginPath();
      if (s.revealFrom === "bottom")
        ctx.rect(x - 1, y + h * (1 - s.reveal), w + 2, h * s.reveal + 1);
      else ctx.rect(x - 1, y - 1, (w + 2) * s.reveal, h + 2);
      ctx.clip();
    }
    drawElement(ctx, el, t, assets, s.reveal);
    ctx.restore();
  }
}
