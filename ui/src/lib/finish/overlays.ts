// The brand images of a clip's render: the hook (a cover template drawn once, or the plain hook's
// animation frames), the logo (or the channel's initials when it cannot be opened) and the bumper
// cards, written under render/{clip}/brand/{w}x{h} and turned into edit-list overlays.

import { filesWritePng } from "../../bridge";
import type { Bumper, Overlay } from "../../bridge/commands.gen";
import type { Ctx2D, PngWriter } from "../captions";
import { graphemeBounds } from "../captions";
import { loadImage, type LoadedImage } from "../cards";
import { renderTitleImage } from "../cover";
import { DEFAULT_FONT, cssFamily } from "../fonts";
import { prepareFont, type BrandFontFile } from "../fonts/loader";
import { mixColour, splitAccentRuns } from "../style";
import { CLOSING_MARK, OPENING_MARK, segmentThai } from "../thai";
import { thEdit } from "../../i18n/thEdit";
import type { BumperCard, BumperPlan, HookPlan, LogoSettings } from "./plan";
import { canvasOf, roundRect } from "../captions/canvas";

const r3 = (x: number) => Math.round(x * 1000) / 1000;

export interface HookFrame {
  start: number;
  end: number;
  scale: number;
  alpha: number;
  /** Characters drawn at all. */
  visible: number;
  /** Characters drawn fully; the rest of the visible ones at `tail`. */
  solid: number;
  tail: number;
}

/**
 * Pieces of a hook text: graphemes, or Thai words with the blank kept with the word before. A
 * closing mark or ๆ (written spaced or not) goes with the word before it and an opening mark with
 * the word after, so none pops in alone or begins a line.
 */
export function hookPieces(text: string, byGrapheme: boolean): string[] {
  if (byGrapheme) {
    const b = graphemeBounds(text);
    return b.slice(1).map((end, i) => text.slice(b[i], end));
  }
  const out: string[] = [];
  let opening = false;
  for (const part of text.split(/(\s+)/)) {
    if (!part) continue;
    if (/^\s+$/.test(part)) {
      if (out.length) out[out.length - 1] += part;
      else out.push(part);
      continue;
    }
    for (const word of segmentThai(part)) {
      const last = out.length - 1;
      if (last >= 0 && (opening || (CLOSING_MARK.test(word) && out[last]!.trim() !== ""))) {
        out[last] += word;
      } else out.push(word);
      opening = OPENING_MARK.test(word);
    }
  }
  return out;
}

/**
 * The animation frames of a plain hook: `zoom` scales the text in; `type` reveals graphemes,
 * `pop` (and any other effect) Thai words, the newest fading in. Equal frames are merged and the
 * last shows the full text until the hook's end.
 */
export function hookFrames(text: string, effect: string, length: number, fps: number): HookFrame[] {
  const step = 1 / Math.max(1, fps);
  const total = text.length;
  const frames: HookFrame[] = [];
  const push = (f: HookFrame) => {
    const last = frames[frames.length - 1];
    if (
      last &&
      last.scale === f.scale &&
      last.alpha === f.alpha &&
      last.visible === f.visible &&
      last.solid === f.solid &&
      last.tail === f.tail
    ) {
      last.end = f.end;
    } else frames.push(f);
  };
  const full = { scale: 1, alpha: 1, visible: total, solid: total, tail: 1 };
  if (effect === "zoom") {
    const d = Math.min(0.35, length / 3);
    for (let t = 0; t < d - 1e-9; t += step) {
      const p = Math.min(1, (t + step / 2) / d);
      push({
        start: r3(t),
        end: r3(Math.min(d, t + step)),
        scale: r3(0.8 + 0.2 * (1 - (1 - p) ** 3)),
        alpha: r3(Math.min(1, 1.6 * p)),
        visible: total,
        solid: total,
        tail: 1,
      });
    }
    push({ start: r3(d), end: r3(length), ...full });
    return frames;
  }
  const pieces = hookPieces(text, effect === "type");
  const n = Math.max(1, pieces.length);
  const s = Math.min(effect === "type" ? 1 : 1.2, 0.45 * length) / n;
  const fade = effect === "pop" ? Math.min(0.12, Math.max(step, s)) : 0;
  const reveal = Math.min(1.6, (n - 1) * s + fade, length);
  const ends: number[] = [];
  let at = 0;
  for (const p of pieces) ends.push((at += p.length));
  for (let t = 0; t < reveal - 1e-9; t += step) {
    const mid = t + step / 2;
    const shown = Math.min(n, Math.floor(mid / s) + 1);
    const newestStart = (shown - 1) * s;
    const tail = fade > 0 ? Math.min(1, (mid - newestStart) / fade) : 1;
    const visible = ends[shown - 1]!;
    const solid = tail >= 1 ? visible : (ends[shown - 2] ?? 0);
    push({
      start: r3(t),
      end: r3(Math.min(reveal, t + step)),
      scale: 1,
      alpha: 1,
      visible,
      solid,
      tail: r3(tail),
    });
  }
  push({ start: r3(Math.min(reveal, length)), end: r3(length), ...full });
  return frames.filter((f) => f.end > f.start);
}

function breakHook(ctx: Ctx2D, text: string, width: number): string[] {
  const words = hookPieces(text, false);
  const lines: string[] = [];
  let line = "";
  for (const w of words) {
    if (line && ctx.measureText((line + w).trimEnd()).width > width) {
      lines.push(line.trimEnd());
      line = w.trimStart();
    } else line += w;
  }
  if (line.trim()) lines.push(line.trimEnd());
  return lines;
}

/**
 * Draws one frame of a plain hook over a transparent frame, laid out for `frame`; a canvas
 * `scale` times the frame gets the same lines, scaled.
 */
export function drawHookFrame(
  ctx: Ctx2D,
  frame: { width: number; height: number },
  hook: HookPlan,
  f: HookFrame,
  weight = 700,
  scale = 1,
): void {
  const { width: W, height: H } = frame;
  const u = Math.min(W, H) / 270;
  ctx.setTransform(scale, 0, 0, scale, 0, 0);
  ctx.clearRect(0, 0, W, H);
  if (hook.dim) {
    const g = ctx.createLinearGradient(0, 0, 0, H / 2);
    g.addColorStop(0, "rgba(0,0,0,0.35)");
    g.addColorStop(1, "rgba(0,0,0,0)");
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, W, H / 2);
  }
  const family = cssFamily(hook.font);
  let size = Math.round(28 * u);
  let lines: string[] = [];
  for (;;) {
    ctx.font = `${weight} ${size}px ${family}`;
    lines = breakHook(ctx, hook.text, W - 28 * u);
    const fits = lines.length <= 3 && lines.every((l) => ctx.measureText(l).width <= W - 28 * u);
    if (fits || size <= 14 * u) break;
    size = Math.max(Math.round(14 * u), Math.round(size * 0.9));
  }
  const lineHeight = Math.round(1.15 * size);
  const top = Math.round(70 * u);
  const blockH = lineHeight * lines.length;
  ctx.save();
  ctx.globalAlpha = f.alpha;
  ctx.translate(W / 2, top + blockH / 2);
  ctx.scale(f.scale, f.scale);
  ctx.translate(-W / 2, -(top + blockH / 2));
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  ctx.shadowColor = "rgba(0,0,0,0.9)";
  // Shadow offsets are not scaled by the transform.
  ctx.shadowOffsetY = Math.max(1, Math.round(2 * u)) * scale;
  let drawn = 0;
  lines.forEach((line, i) => {
    const y = top + i * lineHeight + lineHeight / 2;
    let x = W / 2 - ctx.measureText(line).width / 2;
    for (const run of splitAccentRuns(line, hook.accentWord ? [hook.accentWord] : [])) {
      // One user-perceived character at a time, the unit the pieces reveal: a code point on
      // its own would draw a family as three faces and a flag as two letters.
      for (const cluster of hookPieces(run.text, true)) {
        if (drawn >= f.visible) return;
        ctx.globalAlpha = f.alpha * (drawn >= f.solid ? f.tail : 1);
        ctx.fillStyle = run.accent ? hook.accent : "#FFFFFF";
        ctx.fillText(cluster, x, y);
        x += ctx.measureText(cluster).width;
        drawn += cluster.length;
      }
    }
    drawn += 1; // the blank the break stands for
  });
  ctx.restore();
}

function initialsAvatar(
  size: number,
  initials: string,
  colors: [string, string],
): HTMLCanvasElement {
  const c = canvasOf(size, size);
  const ctx = c.getContext("2d");
  if (!ctx) return c;
  const g = ctx.createLinearGradient(0, 0, size, size);
  g.addColorStop(0, colors[0]);
  g.addColorStop(1, colors[1]);
  ctx.fillStyle = g;
  roundRect(ctx, 0, 0, size, size, 0.28 * size);
  ctx.fill();
  ctx.fillStyle = "#FFFFFF";
  ctx.font = `700 ${Math.round(0.38 * size)}px ${cssFamily(DEFAULT_FONT)}`;
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillText(initials, size / 2, size / 2);
  return c;
}

/** Place and size of the logo in a frame. */
export function logoBox(
  frame: { width: number; height: number },
  logo: Pick<LogoSettings, "corner" | "sizePct">,
  aspect: number,
) {
  const w = Math.max(8, Math.round((frame.width * logo.sizePct) / 100));
  const h = Math.round(w / (aspect > 0 ? aspect : 1));
  const margin = Math.round((14 * frame.width) / 270);
  const x = logo.corner.endsWith("l") ? margin : frame.width - margin - w;
  const y = logo.corner.startsWith("t") ? margin : frame.height - margin - h;
  return { x, y, w, h };
}

/** Draws a bumper card full frame. */
export function drawBumperCard(
  ctx: Ctx2D,
  frame: { width: number; height: number },
  card: BumperCard,
  brand: string,
  font: string,
  initials: string,
): void {
  const { width: W, height: H } = frame;
  const g = ctx.createLinearGradient(0.37 * W, 0, 0.63 * W, H);
  g.addColorStop(0, brand);
  g.addColorStop(1, mixColour(brand, "#000000", 0.45));
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, W, H);
  const c = Math.min(W, (H * 9) / 16);
  const gap = 0.08 * ((c * 16) / 9 - 0.2 * c);
  const family = cssFamily(font);
  const blocks: { h: number; draw: (y: number) => void }[] = [];
  const cx = W / 2;
  const pill = (text: string, px: number) => {
    blocks.push({
      h: 1.9 * px,
      draw: (y) => {
        ctx.font = `700 ${px}px ${family}`;
        const w = ctx.measureText(text).width + 2 * px;
        ctx.fillStyle = "#FFFFFF";
        roundRect(ctx, cx - w / 2, y, w, 1.9 * px, 0.95 * px);
        ctx.fill();
        ctx.fillStyle = brand;
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.fillText(text, cx, y + 0.95 * px);
      },
    });
  };
  if (["subscribe", "channel-title", "topic-title"].includes(card.template)) {
    const d = 0.26 * c;
    blocks.push({
      h: d,
      draw: (y) => {
        ctx.fillStyle = "#FFFFFF";
        ctx.beginPath();
        ctx.arc(cx, y + d / 2, d / 2, 0, Math.PI * 2);
        ctx.fill();
        ctx.fillStyle = brand;
        ctx.font = `700 ${Math.round(0.09 * c)}px ${cssFamily(DEFAULT_FONT)}`;
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.fillText(initials, cx, y + d / 2);
      },
    });
  }
  const titlePx = Math.round(0.088 * c);
  ctx.font = `700 ${titlePx}px ${family}`;
  const titleLines = breakHook(ctx, card.title, 0.8 * c);
  blocks.push({
    h: titleLines.length * 1.25 * titlePx,
    draw: (y) => {
      ctx.font = `700 ${titlePx}px ${family}`;
      ctx.fillStyle = "#FFFFFF";
      ctx.textAlign = "center";
      ctx.textBaseline = "middle";
      titleLines.forEach((l, i) => ctx.fillText(l, cx, y + (i + 0.5) * 1.25 * titlePx));
    },
  });
  if (card.template === "subscribe") pill(thEdit.finish.follow, Math.round(0.06 * c));
  if (card.template === "website")
    pill(card.subtitle || thEdit.finish.website, Math.round(0.055 * c));
  if (card.template === "next-clip") pill(thEdit.finish.nextClip, Math.round(0.055 * c));
  if (card.template !== "website" && card.subtitle) {
    const px = Math.round(0.05 * c);
    blocks.push({
      h: 1.25 * px,
      draw: (y) => {
        ctx.save();
        ctx.globalAlpha = 0.85;
        ctx.font = `400 ${px}px ${family}`;
        ctx.fillStyle = "#FFFFFF";
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.fillText(card.subtitle, cx, y + 0.625 * px);
        ctx.restore();
      },
    });
  }
  const total = blocks.reduce((s, b) => s + b.h, 0) + gap * (blocks.length - 1);
  let y = (H - total) / 2;
  for (const b of blocks) {
    b.draw(y);
    y += b.h + gap;
  }
}

export interface BrandOverlaysInput {
  projectDir?: string | null;
  clipId: string;
  frame: { width: number; height: number };
  /**
   * The frame the hook's lines are laid out in when the images are drawn smaller than the
   * render's (a preview): the render's frame, so the preview breaks the lines where it does.
   */
  layoutFrame?: { width: number; height: number };
  fps?: number;
  totalSec: number;
  hook: HookPlan | null;
  logo?: LogoSettings;
  initials: string;
  avatarColor: [string, string];
  intro: BumperPlan;
  outro: BumperPlan;
  brandColor: string;
  cardFont: string;
  brandFonts?: readonly BrandFontFile[];
  inline?: boolean;
  write?: PngWriter;
}

export interface BrandOverlays {
  overlays: Overlay[];
  warnings: string[];
  intro?: Bumper;
  outro?: Bumper;
  previews: {
    kind: string;
    url: string;
    start: number;
    duration: number;
    x: number;
    y: number;
    width: number;
    height: number;
  }[];
}

/** The hook, logo and bumper images of a clip's render, written and turned into overlays. */
export async function renderBrandOverlays(input: BrandOverlaysInput): Promise<BrandOverlays> {
  const { frame } = input;
  const layoutFrame = input.layoutFrame ?? frame;
  const folder = `render/${input.clipId}/brand/${frame.width}x${frame.height}`;
  const write = input.write ?? filesWritePng;
  const out: BrandOverlays = { overlays: [], warnings: [], previews: [] };
  const save = async (
    canvas: HTMLCanvasElement,
    name: string,
    overlay: Omit<Overlay, "file">,
    x = 0,
    y = 0,
  ) => {
    const rel = `${folder}/${name}`;
    const url = canvas.toDataURL("image/png");
    if (input.inline) {
      out.previews.push({
        kind: overlay.kind,
        url,
        start: overlay.startInOutput,
        duration: overlay.duration,
        x,
        y,
        width: canvas.width,
        height: canvas.height,
      });
    } else if (input.projectDir) await write(input.projectDir, rel, url);
    out.overlays.push({ file: rel, ...overlay });
    return rel;
  };
  const hook = input.hook;
  if (hook && input.totalSec > 0.5) {
    const length = r3(Math.min(hook.durationSec, input.totalSec));
    if (hook.cover) {
      const lines =
        hook.text !== [hook.cover.lines.line1, hook.cover.lines.line2].filter(Boolean).join(" ") &&
        !hook.cover.lines.line1
          ? { ...hook.cover.lines, line1: hook.text, line2: "" }
          : hook.cover.lines;
      const drawn = await renderTitleImage({
        template: hook.cover.template,
        frame: layoutFrame,
        lines,
        channelName: hook.cover.channelName,
        ...(input.brandFonts ? { brandFonts: input.brandFonts } : {}),
      });
      let canvas = drawn;
      if (layoutFrame !== frame) {
        canvas = canvasOf(frame.width, frame.height);
        canvas.getContext("2d")?.drawImage(drawn, 0, 0, frame.width, frame.height);
      }
      await save(canvas, "hook_cover.png", { startInOutput: 0, duration: length, kind: "hook" });
    } else {
      await prepareFont(hook.font, 700, input.brandFonts ?? []);
      const canvas = canvasOf(frame.width, frame.height);
      const ctx = canvas.getContext("2d");
      const frames = hookFrames(hook.text, hook.effect, length, input.fps ?? 30);
      for (let i = 0; i < frames.length; i++) {
        const f = frames[i]!;
        if (ctx) drawHookFrame(ctx, layoutFrame, hook, f, 700, frame.width / layoutFrame.width);
        await save(canvas, `hook_${String(i).padStart(3, "0")}.png`, {
          startInOutput: f.start,
          duration: r3(f.end - f.start),
          kind: "hook",
        });
      }
    }
  }
  if (input.logo) {
    const source = input.logo.path ?? input.logo.src;
    let image: LoadedImage | HTMLCanvasElement | undefined = await loadImage(source);
    let aspect = 1;
    if (image) aspect = image.width / Math.max(1, image.height);
    else out.warnings.push(thEdit.finish.logoUnreadable);
    const box = logoBox(frame, input.logo, aspect);
    if (!image) image = initialsAvatar(box.w, input.initials, input.avatarColor);
    const canvas = canvasOf(box.w, box.h);
    const ctx = canvas.getContext("2d");
    if (ctx) {
      ctx.globalAlpha = Math.min(1, Math.max(0, input.logo.opacity / 100));
      ctx.drawImage(image, 0, 0, box.w, box.h);
    }
    await save(
      canvas,
      "logo.png",
      { startInOutput: 0, duration: r3(input.totalSec), kind: "logo", x: box.x, y: box.y },
      box.x,
      box.y,
    );
  }
  for (const slot of ["intro", "outro"] as const) {
    const plan = input[slot];
    if (!plan) continue;
    if (plan.kind === "clip") out[slot] = { file: plan.file };
    else if (plan.kind === "missing")
      out.warnings.push(
        thEdit.finish.missingBumper(slot === "intro" ? "Intro" : "Outro", plan.file),
      );
    else {
      await prepareFont(input.cardFont, 700, input.brandFonts ?? []);
      const canvas = canvasOf(frame.width, frame.height);
      const ctx = canvas.getContext("2d");
      if (ctx)
        drawBumperCard(ctx, frame, plan.card, input.brandColor, input.cardFont, input.initials);
      const rel = `${folder}/${slot}.png`;
      const url = canvas.toDataURL("image/png");
      if (input.inline)
        out.previews.push({
          kind: slot,
          url,
          start: 0,
          duration: plan.card.durationSec,
          x: 0,
          y: 0,
          width: frame.width,
          height: frame.height,
        });
      else if (input.projectDir) await write(input.projectDir, rel, url);
      out[slot] = { file: rel, duration: plan.card.durationSec };
    }
  }
  return out;
}
