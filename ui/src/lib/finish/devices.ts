// Device frames around screen recordings: the recorded page shown in a phone or a browser window
// on the channel's colour, with a step label when one recording runs over several scenes.

import { filesWritePng } from "../../bridge";
import type { PxRect, RangeFrame } from "../../bridge/commands.gen";
import type { Ctx2D, PngWriter } from "../captions";
import { cssFamily } from "../fonts";
import { prepareFont } from "../fonts/loader";
import { mixColour } from "../style";
import { thEdit } from "../../i18n/thEdit";
import { roundRect } from "../captions/canvas";
import type { VoScene } from "../edl/voiceover";
import type { Channel, Clip } from "../project/types";
import type { CaptionLook } from "../style";
import { pxRectOf } from "./rect";
import { isJsonRecord } from "../json/record";

export type FrameChoice = "none" | "auto" | "phone" | "browser";

/** The choices in the order the screens offer them. */
export const FRAME_CHOICES: readonly FrameChoice[] = ["none", "auto", "phone", "browser"];

export function frameChoice(value: unknown): FrameChoice {
  return (FRAME_CHOICES as readonly unknown[]).includes(value) ? (value as FrameChoice) : "none";
}

export interface RecordingScene {
  sceneId: string;
  file: string;
  width: number;
  height: number;
  /** The page's rectangle in the recording, when known. */
  screen?: PxRect;
  /** The recorded page's address. */
  url?: string;
  label?: string;
  mobile?: boolean;
}

/**
 * Where the captions' text sits in the frame, for the device frames to stay clear of: two lines
 * in portrait frames, one otherwise; none for captions in the middle or no captions at all.
 */
export function captionBand(
  look: Pick<CaptionLook, "position" | "sizePx">,
  frame: { width: number; height: number },
  captions: boolean,
): { top: number; bottom: number } | undefined {
  if (!captions || look.position === "middle") return undefined;
  const portrait = frame.height > frame.width;
  const block = Math.round(1.32 * look.sizePx) * (portrait ? 2 : 1);
  const top =
    look.position === "top"
      ? frame.height * (portrait ? 0.14 : 0.08)
      : frame.height * (portrait ? 0.8 : 0.9) - block;
  return { top: Math.round(top), bottom: Math.round(top + block) };
}

/** The screen-recording scenes as the device frames read them. */
export function recordingScenes(scenes: readonly VoScene[]): RecordingScene[] {
  const out: RecordingScene[] = [];
  for (const scene of scenes) {
    const v = scene.visual;
    if (v?.kind !== "video" || v.source !== "screen" || typeof v.path !== "string") continue;
    const data = isJsonRecord(v.data) ? v.data : {};
    const screen = pxRectOf(v.screen);
    out.push({
      sceneId: scene.id,
      file: v.path,
      width: typeof v.width === "number" ? v.width : 0,
      height: typeof v.height === "number" ? v.height : 0,
      ...(screen ? { screen } : {}),
      ...(typeof data.url === "string" ? { url: data.url } : {}),
      label: v.label,
    });
  }
  return out;
}

/** The frame choice of a clip's screen recordings: its own, else the channel's rule. */
export const screenFrameOf = (clip: Clip, channel: Channel): unknown =>
  clip.voiceover?.screenFrame ??
  (channel.rules as Record<string, unknown> | undefined)?.screenFrame;

/** The page's rectangle in a recording: its own, else by the recording's exact size. */
export function recordingScreen(scene: RecordingScene): PxRect | undefined {
  if (scene.screen) return scene.screen;
  if (scene.width === 1920 && scene.height === 1080) return { x: 192, y: 76, w: 1536, h: 864 };
  if (scene.width === 1080 && scene.height === 1920) return { x: 220, y: 180, w: 640, h: 1386 };
  return undefined;
}

/** "ขั้นที่ k / n" for scenes sharing a recording file. */
export function stepLabels(scenes: readonly RecordingScene[]): Map<string, string> {
  const out = new Map<string, string>();
  const byFile = new Map<string, RecordingScene[]>();
  for (const s of scenes) byFile.set(s.file, [...(byFile.get(s.file) ?? []), s]);
  for (const list of byFile.values()) {
    if (list.length < 2) continue;
    list.forEach((s, i) => out.set(s.sceneId, thEdit.finish.step(i + 1, list.length)));
  }
  return out;
}

const even = (x: number) => Math.max(2, Math.round(x / 2) * 2);

export interface DeviceLayout {
  kind: "phone" | "browser";
  body: PxRect;
  screen: PxRect;
  bar: PxRect;
  label?: { x: number; y: number; w: number; h: number; px: number; text: string };
}

/**
 * Where the device and its screen go in a frame, clear of the caption band (`band`: the
 * subtitles' text band in pixels, none for middle captions).
 */
export function deviceLayout(
  frame: { width: number; height: number },
  kind: "phone" | "browser",
  aspect: number,
  band: { top: number; bottom: number } | undefined,
  label?: string,
  measure: (text: string, px: number) => number = (t, px) => t.length * 0.6 * px,
): DeviceLayout {
  const { width: W, height: H } = frame;
  const o = Math.min(W, H);
  const m = Math.round(0.045 * o);
  const gap = Math.round(0.022 * o);
  let top = m;
  let bottom = H - m;
  let labelAtBottom = false;
  if (band) {
    if (band.top >= H / 2) bottom = Math.min(bottom, band.top - gap);
    else {
      top = Math.max(top, band.bottom + gap);
      labelAtBottom = true;
    }
  }
  const px = Math.round(0.034 * o);
  const labelH = label ? Math.round(1.9 * px) : 0;
  const availH = bottom - top - (label ? labelH + gap : 0);
  const availW = W - 2 * m;
  let body: PxRect;
  let screen: PxRect;
  let bar: PxRect;
  if (kind === "phone") {
    const sw = even(Math.min(availW / 1.068, availH / (1 / aspect + 0.168)));
    const bezel = even(Math.max(4, 0.034 * sw));
    const status = even(Math.max(12, 0.1 * sw));
    const sh = even(sw / aspect);
    const bw = sw + 2 * bezel;
    const bh = sh + status + 2 * bezel;
    const bx = even((W - bw) / 2);
    const by = even(top + (labelAtBottom ? 0 : labelH + (label ? gap : 0)) + (availH - bh) / 2);
    body = { x: bx, y: by, w: bw, h: bh };
    bar = { x: bx + bezel, y: by + bezel, w: sw, h: status };
    screen = { x: bx + bezel, y: by + bezel + status, w: sw, h: sh };
  } else {
    const barH = even(Math.max(20, 0.032 * W));
    const sw = even(Math.min(availW, (availH - barH) * aspect));
    const sh = even(sw / aspect);
    const bx = even((W - sw) / 2);
    const by = even(
      top + (labelAtBottom ? 0 : labelH + (label ? gap : 0)) + (availH - sh - barH) / 2,
    );
    body = { x: bx, y: by, w: sw, h: sh + barH };
    bar = { x: bx, y: by, w: sw, h: barH };
    screen = { x: bx, y: by + barH, w: sw, h: sh };
  }
  const out: DeviceLayout = { kind, body, screen, bar };
  if (label) {
    const w = measure(label, px) + 2 * px;
    out.label = {
      x: (W - w) / 2,
      y: labelAtBottom ? body.y + body.h + gap : body.y - gap - labelH,
      w,
      h: labelH,
      px,
      text: label,
    };
  }
  return out;
}

/** Draws a device frame; the screen stays transparent for the recording under it. */
export function drawDeviceFrame(
  ctx: Ctx2D,
  frame: { width: number; height: number },
  layout: DeviceLayout,
  color: string,
  font: string,
  host: string,
): void {
  const { width: W, height: H } = frame;
  const g = ctx.createLinearGradient(0, 0, W, H);
  g.addColorStop(0, color);
  g.addColorStop(1, mixColour(color, "#000000", 0.45));
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, W, H);
  const { body, screen, bar } = layout;
  ctx.save();
  ctx.shadowColor = "rgba(0,0,0,0.35)";
  ctx.shadowBlur = 0.04 * Math.min(W, H);
  ctx.shadowOffsetY = 0.01 * Math.min(W, H);
  if (layout.kind === "phone") {
    ctx.fillStyle = "#16191f";
    roundRect(ctx, body.x, body.y, body.w, body.h, 0.12 * screen.w + (body.w - screen.w) / 2);
    ctx.fill();
    ctx.restore();
    ctx.fillStyle = "#FFFFFF";
    ctx.fillRect(bar.x, bar.y, bar.w, bar.h);
    ctx.fillStyle = "#111111";
    ctx.font = `600 ${Math.round(bar.h * 0.45)}px ${cssFamily(font)}`;
    ctx.textBaseline = "middle";
    ctx.fillText("9:41", bar.x + 0.06 * bar.w, bar.y + bar.h / 2);
    roundRect(
      ctx,
      bar.x + bar.w * 0.38,
      bar.y + bar.h * 0.2,
      bar.w * 0.24,
      bar.h * 0.6,
      bar.h * 0.3,
    );
    ctx.fill();
    for (let i = 0; i < 4; i++) {
      const h = bar.h * (0.2 + 0.1 * i);
      ctx.fillRect(
        bar.x + bar.w * 0.78 + i * bar.h * 0.18,
        bar.y + bar.h * 0.7 - h,
        bar.h * 0.1,
        h,
      );
    }
    ctx.strokeStyle = "#111111";
    ctx.lineWidth = Math.max(1, bar.h * 0.05);
    ctx.strokeRect(bar.x + bar.w * 0.88, bar.y + bar.h * 0.35, bar.w * 0.07, bar.h * 0.3);
  } else {
    ctx.fillStyle = "#FFFFFF";
    roundRect(ctx, body.x, body.y, body.w, body.h, Math.max(8, 0.01 * W));
    ctx.fill();
    ctx.restore();
    ctx.fillStyle = "#eef0f3";
    ctx.fillRect(bar.x, bar.y, bar.w, bar.h);
    ["#ff5f57", "#febc2e", "#28c840"].forEach((c, i) => {
      ctx.fillStyle = c;
      ctx.beginPath();
      ctx.arc(bar.x + bar.h * (0.6 + 0.55 * i), bar.y + bar.h / 2, bar.h * 0.16, 0, Math.PI * 2);
      ctx.fill();
    });
    ctx.fillStyle = "#FFFFFF";
    roundRect(
      ctx,
      bar.x + bar.w * 0.25,
      bar.y + bar.h * 0.18,
      bar.w * 0.5,
      bar.h * 0.64,
      bar.h * 0.32,
    );
    ctx.fill();
    ctx.fillStyle = "#444444";
    ctx.font = `500 ${Math.round(bar.h * 0.4)}px ${cssFamily(font)}`;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(host, bar.x + bar.w / 2, bar.y + bar.h / 2);
    ctx.textAlign = "left";
  }
  ctx.clearRect(screen.x, screen.y, screen.w, screen.h);
  if (layout.label) {
    const l = layout.label;
    ctx.fillStyle = "#FFFFFF";
    roundRect(ctx, l.x, l.y, l.w, l.h, l.h / 2);
    ctx.fill();
    ctx.fillStyle = color;
    ctx.font = `700 ${l.px}px ${cssFamily(font)}`;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(l.text, l.x + l.w / 2, l.y + l.h / 2);
    ctx.textAlign = "left";
  }
}

function hostOf(scene: RecordingScene): string {
  const fromUrl = scene.url ? /^[a-z]+:\/\/([^/]+)/i.exec(scene.url)?.[1] : undefined;
  if (fromUrl) return fromUrl;
  const label = scene.label ? /อัดหน้าจอ\s+(\S+)/.exec(scene.label)?.[1] : undefined;
  return label ?? "";
}

/** The frames of qualifying scenes, written as render/{clip}/frames/{W}x{H}/{scene}.png. */
export async function renderDeviceFrames(input: {
  projectDir?: string | null;
  clipId: string;
  frame: { width: number; height: number };
  scenes: readonly RecordingScene[];
  choice: unknown;
  color: string;
  font: string;
  captions?: { top: number; bottom: number };
  write?: PngWriter;
  /** For a preview: each frame's image is answered as a data URL, and nothing is written. */
  inline?: boolean;
}): Promise<Record<string, RangeFrame>> {
  const choice = frameChoice(input.choice);
  const out: Record<string, RangeFrame> = {};
  if (choice === "none" || typeof document === "undefined") return out;
  const labels = stepLabels(input.scenes);
  const write = input.write ?? filesWritePng;
  const { width: W, height: H } = input.frame;
  // Step labels are measured for the layout: a face still loading would size them in the
  // fallback and draw them in the real one. The bar's clock and address are drawn in the face
  // too, so a frame never depends on whether the page had happened to load it.
  if (input.scenes.length > 0) {
    await Promise.all([
      prepareFont(input.font, 500),
      prepareFont(input.font, 600),
      ...(labels.size > 0 ? [prepareFont(input.font, 700)] : []),
    ]);
  }
  for (const scene of input.scenes) {
    const rect = recordingScreen(scene);
    if (!rect) continue;
    const kind =
      choice === "auto"
        ? (scene.mobile ?? scene.height > scene.width)
          ? "phone"
          : "browser"
        : choice;
    const canvas = document.createElement("canvas");
    canvas.width = W;
    canvas.height = H;
    const ctx = canvas.getContext("2d");
    if (!ctx) return out;
    const measure = (text: string, px: number) => {
      ctx.font = `700 ${px}px ${cssFamily(input.font)}`;
      return ctx.measureText(text).width;
    };
    const layout = deviceLayout(
      input.frame,
      kind,
      rect.w / rect.h,
      input.captions,
      labels.get(scene.sceneId),
      measure,
    );
    drawDeviceFrame(ctx, input.frame, layout, input.color, input.font, hostOf(scene));
    const rel = `render/${input.clipId}/frames/${W}x${H}/${scene.sceneId.replace(/[^A-Za-z0-9_-]/g, "_")}.png`;
    if (input.inline) {
      out[scene.sceneId] = { image: canvas.toDataURL("image/png"), screen: layout.screen };
      continue;
    }
    if (input.projectDir) await write(input.projectDir, rel, canvas.toDataURL("image/png"));
    out[scene.sceneId] = { image: rel, screen: layout.screen };
  }
  return out;
}
