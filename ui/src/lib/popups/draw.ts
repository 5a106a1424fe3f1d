// The images of keyword pop-ups (one per distinct frame of each hit's motion) and of freeze
// callouts, written into the project folder and turned into edit-list overlays.

import { filesWritePng, jobCancelledError } from "../../bridge";
import {
  popupEmoji,
  popupRuns,
  type AnyCanvas,
  type Ctx2D,
  type PngWriter,
  type PopupState,
} from "../captions";
import { EMOJI_CSS_FAMILY, cssFamily } from "../fonts";
import { prepareFont, type BrandFontFile } from "../fonts/loader";
import { luminance, textOn } from "../style";
import type { PlannedFreeze } from "./freezes";
import { popupY, type PopupHit, type PopupPlace } from "./keywords";
import { canvasOf, roundRect } from "../captions/canvas";

export interface PopupPaint {
  accent: string;
  font: string;
  weight?: number;
  brandFonts?: readonly BrandFontFile[];
  subtitlePosition?: string;
  place: PopupPlace;
  emoji?: "off" | "auto";
}

export interface KeywordOverlay {
  file: string;
  startInOutput: number;
  duration: number;
  kind: "keyword";
}

export interface InlinePreview {
  kind: string;
  url: string;
  start: number;
  duration: number;
  x: number;
  y: number;
  width: number;
  height: number;
}

const BASE: Readonly<Record<PopupHit["look"], number>> = { big: 150, sticker: 112, label: 108 };

/** Draws one frame of a pop-up hit in its state. */
export function drawPopupFrame(
  ctx: Ctx2D,
  frame: { width: number; height: number },
  hit: PopupHit,
  state: PopupState,
  paint: PopupPaint,
): void {
  const { width: W, height: H } = frame;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, W, H);
  const family = cssFamily(paint.font);
  const weight = paint.weight ?? 800;
  let size = (BASE[hit.look] * Math.min(W, H)) / 1080;
  const emoji = popupEmoji(
    {
      text: hit.text,
      word: hit.word,
      ...(hit.emoji !== undefined ? { emoji: hit.emoji } : {}),
      ...(hit.emojiAt ? { emojiAt: hit.emojiAt } : {}),
      ...(hit.aiEmoji ? { aiEmoji: hit.aiEmoji } : {}),
    },
    paint.emoji ?? "off",
  );
  const measure = (px: number) => {
    ctx.font = `${weight} ${px}px ${family}`;
    const text = ctx.measureText(hit.text).width;
    const emojiW = emoji ? 1.25 * 0.72 * px + 0.22 * px : 0;
    const pad = hit.look === "big" ? 0 : px;
    return { text, total: text + emojiW + pad };
  };
  let m = measure(size);
  if (m.total > 0.84 * W) {
    size = Math.max(0.4 * size, (size * 0.84 * W) / m.total);
    m = measure(size);
  }
  const cx = W / 2;
  const cy = popupY(hit.place ?? paint.place, paint.subtitlePosition) * H;
  const light = (luminance(paint.accent) ?? 0) > 0.6;
  ctx.save();
  ctx.globalAlpha = Math.max(0, Math.min(1, state.alpha));
  ctx.translate(cx + (state.dx ?? 0) * size, cy + (state.dy ?? 0) * size);
  ctx.rotate((state.rotate ?? 0) + (hit.look === "sticker" ? (-5 * Math.PI) / 180 : 0));
  ctx.scale(state.scale, state.scale);
  const pillH = 1.5 * size;
  const pillW = m.total;
  ctx.font = `${weight} ${size}px ${family}`;
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  ctx.lineJoin = "round";
  const reveal = state.reveal ?? 1;
  if (hit.look !== "big") {
    ctx.save();
    if (state.reveal !== undefined) {
      ctx.beginPath();
      ctx.rect(-pillW / 2, -pillH, pillW * reveal, 2 * pillH);
      ctx.clip();
    }
    ctx.shadowColor = "rgba(0,0,0,0.35)";
    ctx.shadowBlur = 0.2 * size;
    ctx.shadowOffsetY = 0.06 * size;
    ctx.fillStyle = hit.look === "label" ? paint.accent : "#FFFFFF";
    roundRect(
      ctx,
      -pillW / 2,
      -pillH / 2,
      pillW,
      pillH,
      (hit.look === "label" ? 0.24 : 0.3) * size,
    );
    ctx.fill();
    ctx.shadowColor = "transparent";
    if (hit.look === "sticker") {
      ctx.strokeStyle = paint.accent;
      ctx.lineWidth = 0.08 * size;
      ctx.stroke();
    }
    ctx.restore();
  } else if (state.reveal !== undefined) {
    ctx.save();
    ctx.globalAlpha *= 0.55;
    ctx.fillStyle = paint.accent;
    roundRect(
      ctx,
      -m.text / 2 - 0.15 * size,
      -0.31 * size,
      (m.text + 0.3 * size) * reveal,
      0.62 * size,
      0.08 * size,
    );
    ctx.fill();
    ctx.restore();
  }
  const textColor =
    hit.look === "label"
      ? textOn(paint.accent)
      : hit.look === "sticker"
        ? light
          ? "#111111"
          : paint.accent
        : paint.accent;
  let x = -m.total / 2 + (hit.look === "big" ? 0 : size / 2);
  const drawEmoji = () => {
    if (!emoji) return;
    ctx.save();
    ctx.font = `${1.25 * 0.72 * size}px ${EMOJI_CSS_FAMILY}`;
    ctx.fillText(emoji.emoji, x, 0);
    x += 1.25 * 0.72 * size + 0.22 * size;
    ctx.restore();
  };
  if (emoji?.at === "before") drawEmoji();
  if (hit.look === "big") {
    ctx.strokeStyle = (luminance(paint.accent) ?? 0) > 0.85 ? "#111111" : "#FFFFFF";
    ctx.lineWidth = Math.max(2, 0.16 * size) * 2;
    ctx.shadowColor = "rgba(0,0,0,0.4)";
    ctx.shadowBlur = 0.15 * size;
    ctx.strokeText(hit.text, x, 0);
    ctx.shadowColor = "transparent";
  }
  ctx.fillStyle = textColor;
  ctx.fillText(hit.text, x, 0);
  const textX = x;
  x += m.text;
  if (emoji?.at === "after") {
    x += 0.22 * size;
    drawEmoji();
  }
  if (state.line !== undefined && state.line > 0) {
    const y = hit.look === "big" ? 0.66 * size : pillH / 2 + 0.2 * size;
    const length =
      hit.look === "big" ? (m.text + 0.2 * size) * state.line : 0.86 * pillW * state.line;
    const from = hit.look === "big" ? textX - 0.1 * size : -0.43 * pillW;
    ctx.lineCap = "round";
    ctx.strokeStyle = hit.look === "big" ? textOn(paint.accent) : "#FFFFFF";
    ctx.lineWidth = 0.16 * size;
    ctx.beginPath();
    ctx.moveTo(from, y);
    ctx.lineTo(from + length, y);
    ctx.stroke();
    ctx.strokeStyle = paint.accent;
    ctx.lineWidth = 0.1 * size;
    ctx.stroke();
  }
  ctx.restore();
}

const nextTask = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

/**
 * The frames of every hit written as render/{clip}/popups/{w}x{h}/p{hit}_{frame}.png and shown as
 * `keyword` overlays; in inline mode one preview per hit instead of files.
 */
export async function renderPopupFrames(input: {
  projectDir?: string | null;
  clipId: string;
  frame: { width: number; height: number };
  fps?: number;
  hits: readonly PopupHit[];
  paint: PopupPaint;
  isCancelled?: () => boolean;
  inline?: boolean;
  write?: PngWriter;
  canvas?: AnyCanvas;
}): Promise<{ overlays: KeywordOverlay[]; previews: InlinePreview[] }> {
  const { frame, paint } = input;
  await prepareFont(paint.font, paint.weight ?? 800, paint.brandFonts ?? []);
  const canvas = input.canvas ?? canvasOf(frame.width, frame.height);
  const ctx = canvas.getContext("2d") as Ctx2D | null;
  const write = input.write ?? filesWritePng;
  const overlays: KeywordOverlay[] = [];
  const previews: InlinePreview[] = [];
  const folder = `render/${input.clipId}/popups/${frame.width}x${frame.height}`;
  try {
    for (let h = 0; h < input.hits.length; h++) {
      if (input.isCancelled?.()) throw jobCancelledError();
      const hit = input.hits[h]!;
      const runs = popupRuns(hit.motion, hit.t, hit.end - hit.t, input.fps ?? 30);
      if (input.inline) {
        const settled = runs.find((r) => r.state.alpha >= 1) ?? runs[runs.length - 1];
        if (!settled || !ctx) continue;
        drawPopupFrame(ctx, frame, hit, settled.state, paint);
        previews.push({
          kind: "keyword",
          url: "toDataURL" in canvas ? canvas.toDataURL("image/png") : "",
          start: hit.t,
          duration: Math.round((hit.end - hit.t) * 1000) / 1000,
          x: 0,
          y: 0,
          width: frame.width,
          height: frame.height,
        });
        continue;
      }
      for (let k = 0; k < runs.length; k++) {
        const run = runs[k]!;
        const relPath = `${folder}/p${String(h).padStart(2, "0")}_${String(k).padStart(3, "0")}.png`;
        if (ctx) drawPopupFrame(ctx, frame, hit, run.state, paint);
        if (input.projectDir && "toDataURL" in canvas)
          await write(input.projectDir, relPath, canvas.toDataURL("image/png"));
        overlays.push({
          file: relPath,
          startInOutput: run.start,
          duration: Math.round((run.end - run.start) * 1000) / 1000,
          kind: "keyword",
        });
        if ((k + 1) % 8 === 0) await nextTask();
      }
    }
  } finally {
    if (!input.canvas) {
      canvas.width = 0;
      canvas.height = 0;
    }
  }
  return { overlays, previews };
}

/** Draws a freeze's callout: an arrow to its point and a tilted badge with its text. */
export function drawFreezeCallout(
  ctx: Ctx2D,
  frame: { width: number; height: number },
  freeze: { text?: string; arrow?: { x: number; y: number } },
  accent: string,
  font: string,
): void {
  const { width: W, height: H } = frame;
  const S = Math.min(W, H);
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, W, H);
  let tail = { x: W / 2, y: 0.3 * H };
  if (freeze.arrow) {
    const tip = { x: freeze.arrow.x * W, y: freeze.arrow.y * H };
    let dx = tip.x - W / 2;
    let dy = tip.y - H / 2;
    const d = Math.hypot(dx, dy);
    if (d < 0.12 * S) {
      dx = 0;
      dy = 1;
    } else {
      dx /= d;
      dy /= d;
    }
    const length = 0.24 * S;
    const gap = 0.02 * S;
    const start = { x: tip.x - dx * (length + gap), y: tip.y - dy * (length + gap) };
    const end = { x: tip.x - dx * gap, y: tip.y - dy * gap };
    const head = 0.07 * S;
    for (const [color, width] of [
      ["rgba(17,17,17,0.8)", 0.03 * S],
      ["#FFFFFF", 0.018 * S],
    ] as const) {
      ctx.strokeStyle = color;
      ctx.fillStyle = color;
      ctx.lineWidth = width;
      ctx.lineCap = "round";
      ctx.beginPath();
      ctx.moveTo(start.x, start.y);
      ctx.lineTo(end.x, end.y);
      ctx.stroke();
      const angle = Math.atan2(dy, dx);
      ctx.beginPath();
      ctx.moveTo(end.x, end.y);
      ctx.lineTo(end.x - head * Math.cos(angle - 0.45), end.y - head * Math.sin(angle - 0.45));
      ctx.lineTo(end.x - head * Math.cos(angle + 0.45), end.y - head * Math.sin(angle + 0.45));
      ctx.closePath();
      ctx.fill();
    }
    tail = { x: start.x - dx * 0.06 * S, y: start.y - dy * 0.06 * S };
  }
  if (!freeze.text) return;
  let size = Math.round((96 * S) / 1080);
  ctx.font = `800 ${size}px ${cssFamily(font)}`;
  let w = ctx.measureText(freeze.text).width;
  if (w + size > 0.84 * W) {
    size = Math.max(0.45 * size, (size * 0.84 * W) / (w + size));
    ctx.font = `800 ${size}px ${cssFamily(font)}`;
    w = ctx.measureText(freeze.text).width;
  }
  const bw = w + size;
  const bh = 1.5 * size;
  const margin = 0.05 * W;
  const x = Math.min(W - margin - bw / 2, Math.max(margin + bw / 2, tail.x));
  const y = Math.min(0.78 * H - bh / 2, Math.max(0.05 * H + bh / 2, tail.y));
  ctx.save();
  ctx.translate(x, y);
  ctx.rotate((-4 * Math.PI) / 180);
  ctx.fillStyle = accent;
  roundRect(ctx, -bw / 2, -bh / 2, bw, bh, 0.25 * size);
  ctx.fill();
  ctx.strokeStyle = "#FFFFFF";
  ctx.lineWidth = 0.08 * size;
  ctx.stroke();
  ctx.fillStyle = textOn(accent);
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillText(freeze.text, 0, 0);
  ctx.restore();
}

/** Callout images of the freezes that have text or an arrow: freeze id → image path. */
export async function renderFreezeCallouts(input: {
  projectDir?: string | null;
  clipId: string;
  frame: { width: number; height: number };
  freezes: readonly PlannedFreeze[];
  accent: string;
  font: string;
  brandFonts?: readonly BrandFontFile[];
  inline?: boolean;
  write?: PngWriter;
}): Promise<{ files: Record<string, string>; previews: InlinePreview[] }> {
  await prepareFont(input.font, 800, input.brandFonts ?? []);
  const files: Record<string, string> = {};
  const previews: InlinePreview[] = [];
  const write = input.write ?? filesWritePng;
  const canvas = canvasOf(input.frame.width, input.frame.height);
  const ctx = canvas.getContext("2d");
  let index = 0;
  try {
    for (const planned of input.freezes) {
      const f = planned.freeze;
      if (!f.text && !f.arrow) continue;
      const rel = `render/${input.clipId}/freeze/${input.frame.width}x${input.frame.height}/f${String(index++).padStart(2, "0")}.png`;
      if (ctx) drawFreezeCallout(ctx, input.frame, f, input.accent, input.font);
      if (input.inline) {
        previews.push({
          kind: "freeze",
          url: canvas.toDataURL("image/png"),
          start: planned.at ?? 0,
          duration: planned.duration ?? 1,
          x: 0,
          y: 0,
          width: input.frame.width,
          height: input.frame.height,
        });
        continue;
      }
      if (input.projectDir) await write(input.projectDir, rel, canvas.toDataURL("image/png"));
      files[f.id] = rel;
    }
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
  return { files, previews };
}
