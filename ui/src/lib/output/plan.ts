// The output of a clip's render: its main footage, frame size, frame rate, codec and notes; the
// summary and keys stored with a render; footage stabilisation; and the paths of render files.

import { mediaEngineInfoCached, mediaProbe } from "../../bridge/media";
import type { ScenePlan } from "../cut";
import type { Channel, Clip, FootageItem, Project, Ratio, RenderRecord } from "../project/types";
import { thEdit } from "../../i18n/thEdit";
import {
  RESOLUTIONS,
  codecLabel,
  effectiveExportSettings,
  frameSize,
  qualityLabel,
  resolutionLabel,
  snapFps,
  type Codec,
  type ExportSettings,
  type FrameSize,
  type Quality,
  type Resolution,
} from "./settings";
import { isJsonRecord, type JsonRecord } from "../json/record";

export type Fit = "crop-center" | "blur-pad" | "fit";

/** The scene plans of a footage clip's board. */
export function scenePlansOf(clip: Clip): ScenePlan[] {
  const plans = clip.board?.plans;
  if (!Array.isArray(plans)) return [];
  return plans.filter(
    (p): p is ScenePlan =>
      isJsonRecord(p) && typeof p.sceneId === "string" && Array.isArray(p.ranges),
  );
}

/** The fit of a footage clip: the framing of the most planned time (ties: the first scene's). */
export function footageFit(clip: Clip): Fit {
  const time = new Map<string, number>();
  const order: string[] = [];
  for (const plan of scenePlansOf(clip)) {
    const framing = clip.scenes.find((s) => s.id === plan.sceneId)?.framing ?? "face";
    if (!time.has(framing)) order.push(framing);
    time.set(framing, (time.get(framing) ?? 0) + Math.max(0, plan.outEnd - plan.outStart));
  }
  let best: string | undefined;
  for (const framing of order)
    if (best === undefined || time.get(framing)! > time.get(best)!) best = framing;
  return best === "blur" ? "blur-pad" : best === "split" ? "fit" : "crop-center";
}

export interface MainFootage {
  id: string;
  path: string;
  width: number;
  height: number;
  fps?: number;
}

/** The footage item with media and the largest planned time in the clip's board. */
export function mainFootage(clip: Clip, footage: readonly FootageItem[]): MainFootage | undefined {
  const sums = new Map<string, number>();
  for (const plan of scenePlansOf(clip)) {
    for (const range of plan.ranges)
      sums.set(range.source, (sums.get(range.source) ?? 0) + (range.end - range.start));
  }
  let best: FootageItem | undefined;
  let bestSum = 0;
  for (const item of footage) {
    const sum = sums.get(item.id) ?? 0;
    if (item.media?.path && sum > bestSum) {
      best = item;
      bestSum = sum;
    }
  }
  if (!best) return undefined;
  const fps = typeof best.media.fps === "number" && best.media.fps > 0 ? best.media.fps : undefined;
  return {
    id: best.id,
    path: best.media.path,
    width: best.media.width,
    height: best.media.height,
    ...(fps ? { fps } : {}),
  };
}

export interface OutputSpecPlan {
  width: number;
  height: number;
  fps: number;
  quality: Quality;
  codec: Codec;
}

export interface OutputPlan {
  output: OutputSpecPlan;
  fixedFps: boolean;
  notes: string[];
  upscale: { scale: number; native: Resolution | null; warning: boolean } | null;
  frame: FrameSize;
  main?: MainFootage;
  settings: ExportSettings;
  /** Set when HEVC is asked for and whether ffmpeg has it is not known yet: the codec is a guess. */
  codecGuessed?: true;
}

export interface OutputPlanDeps {
  probeFps?: (path: string) => Promise<number | undefined>;
  hasHevc?: () => Promise<boolean | undefined>;
}

const defaultDeps: Required<OutputPlanDeps> = {
  probeFps: (path) =>
    mediaProbe(path).then(
      (info) => (info.fps > 0 ? info.fps : undefined),
      () => undefined,
    ),
  hasHevc: () =>
    mediaEngineInfoCached().then(
      (info) => info.hasLibx265,
      () => undefined,
    ),
};

function scaleFor(frame: FrameSize, footage: { width: number; height: number }, fit: Fit): number {
  const sx = frame.width / footage.width;
  const sy = frame.height / footage.height;
  return fit === "crop-center" ? Math.max(sx, sy) : Math.min(sx, sy);
}

/** The frame a clip's render at a ratio is drawn in: the ratio at the effective resolution. */
export function outputFrame(
  channel: Channel | undefined,
  clip: Clip,
  ratio: Ratio | string,
): FrameSize {
  return frameSize(ratio, effectiveExportSettings(channel?.style?.export, clip.export).resolution);
}

/**
 * The output of a clip's render at a ratio: the effective settings, the frame of the ratio and
 * resolution, the frame rate (the main footage's snapped for `source`, probed when unknown),
 * HEVC only when ffmpeg has it, and a note when the footage has to be enlarged.
 */
export async function outputPlan(
  project: Project,
  channel: Channel | undefined,
  clip: Clip,
  ratio: Ratio | string,
  deps: OutputPlanDeps = {},
): Promise<OutputPlan> {
  const d = { ...defaultDeps, ...deps };
  const settings = effectiveExportSettings(channel?.style?.export, clip.export);
  const notes: string[] = [];
  const main = mainFootage(clip, project.footage);
  if (main && settings.fps === "source" && main.fps === undefined) {
    const probed = await d.probeFps(main.path);
    if (probed) main.fps = probed;
  }
  const hasHevc = await d.hasHevc();
  const hevc = hasHevc ?? true;
  const frame = outputFrame(channel, clip, ratio);
  let fps: number;
  if (settings.fps !== "source") fps = settings.fps;
  else if (main?.fps) fps = snapFps(main.fps);
  else {
    fps = 30;
    notes.push(thEdit.output.unknownFps);
  }
  let codec = settings.codec;
  if (codec === "hevc" && !hevc) {
    codec = "h264";
    notes.push(thEdit.output.noHevc);
  }
  let upscale: OutputPlan["upscale"] = null;
  if (main && main.width > 0 && main.height > 0) {
    const fit = clip.board ? footageFit(clip) : "crop-center";
    const scale = scaleFor(frame, main, fit);
    const native =
      [...RESOLUTIONS].reverse().find((r) => scaleFor(frameSize(ratio, r), main, fit) <= 1.05) ??
      null;
    const warning = scale > 1.05;
    if (warning) {
      notes.push(
        thEdit.output.upscale(
          main.width,
          main.height,
          native ? resolutionLabel(native) : thEdit.output.below720,
          resolutionLabel(settings.resolution),
          scale.toFixed(1),
        ),
      );
    }
    upscale = { scale: Math.round(scale * 100) / 100, native, warning };
  }
  return {
    output: { width: frame.width, height: frame.height, fps, quality: settings.quality, codec },
    fixedFps: settings.fps !== "source",
    notes,
    upscale,
    frame,
    ...(main ? { main } : {}),
    settings,
    ...(settings.codec === "hevc" && hasHevc === undefined ? { codecGuessed: true as const } : {}),
  };
}

const fpsText = (fps: number) =>
  Math.abs(fps - Math.round(fps)) < 0.01 ? String(Math.round(fps)) : fps.toFixed(2);

/** "{w}×{h} · {fps} fps · {quality} · {codec}" and the bit rate when known. */
export function renderSummary(
  result: { width: number; height: number; fps?: number; videoCodec?: string; bitRate?: number },
  plan: { fps: number; quality: Quality; codec: Codec },
): string {
  const fps = result.fps && result.fps > 0 ? result.fps : plan.fps;
  const codec: Codec = result.videoCodec
    ? /hevc|265/i.test(result.videoCodec)
      ? "hevc"
      : "h264"
    : plan.codec;
  const parts = [
    `${result.width}×${result.height}`,
    `${fpsText(fps)} fps`,
    qualityLabel(plan.quality),
    codec === "hevc" ? "HEVC" : codecLabel("h264"),
  ];
  let text = parts.join(" · ");
  if (result.bitRate && result.bitRate > 0) text += ` · ${(result.bitRate / 1e6).toFixed(1)} Mbps`;
  return text;
}

/** "{w}x{h}@{fps}/{quality}/{codec}", the rate to the millisecond. */
export function renderSettingsKey(o: OutputSpecPlan): string {
  return `${o.width}x${o.height}@${Math.round(o.fps * 1000) / 1000}/${o.quality}/${o.codec}`;
}

/**
 * The settings key a render made now would store, or null while part of it is a guess: a
 * `source` rate whose footage rate is unknown, or HEVC before ffmpeg has said whether it has it.
 * A guess compared with a stored key would call a render out of date that is not.
 */
export function currentSettingsKey(plan: OutputPlan): string | null {
  if (plan.settings.fps === "source" && !plan.main?.fps) return null;
  if (plan.codecGuessed) return null;
  return renderSettingsKey(plan.output);
}

/** JSON with sorted keys, absent fields left out and numbers to 6 decimals (−0 as 0). */
export function stableKeyJson(value: unknown): string {
  if (value === undefined) return "null";
  if (typeof value === "number") {
    if (!Number.isFinite(value)) return "null";
    const r = Math.round(value * 1e6) / 1e6;
    return JSON.stringify(Object.is(r, -0) ? 0 : r);
  }
  if (value === null || typeof value !== "object") return JSON.stringify(value) ?? "null";
  if (Array.isArray(value))
    return `[${value.map((v) => stableKeyJson(v === undefined ? null : v)).join(",")}]`;
  const obj = value as JsonRecord;
  const keys = Object.keys(obj)
    .filter((k) => obj[k] !== undefined)
    .sort();
  return `{${keys.map((k) => `${JSON.stringify(k)}:${stableKeyJson(obj[k])}`).join(",")}}`;
}

/** "k2-" and two 32-bit hashes of a text, each as 8 hex digits. */
export function keyHash(text: string): string {
  let a = 2166136261;
  let b = 16777619;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    a = Math.imul(a ^ c, 16777619) >>> 0;
    b = Math.imul(b ^ c, 1540483477) >>> 0;
  }
  return `k2-${a.toString(16).padStart(8, "0")}${b.toString(16).padStart(8, "0")}`;
}

// What a render never reads: the clip's results and records, its story link and pasted script,
// the channel's saved cover designs and its defaults for new projects. Changing them (an export,
// a cover saved, a score) leaves the picture and the sound as they were.
const CLIP_FIELDS_OUT = [
  "renders",
  "versions",
  "renderVersion",
  "revisedFrom",
  "postCaption",
  "postReview",
  "posts",
  "dubs",
  "storyOptionId",
  "pastedScript",
];
const STYLE_FIELDS_OUT = ["coverTemplates", "defaultRatio", "defaultLengthSec"];
/** The parts of the clip's cover the opening draws (its title lines); the rest is the cover's. */
const COVER_FIELDS_IN = ["line1", "line2", "line3", "nameTag", "accent"];

/** Nothing but white space: no text, or texts that are all blank. */
const blankText = (value: unknown): boolean =>
  value === undefined ||
  value === null ||
  (typeof value === "string" && !value.trim()) ||
  (Array.isArray(value) && value.every((v) => typeof v === "string" && !v.trim()));

export interface RenderKeyContext {
  ratio: string;
  output?: unknown;
  swaps?: unknown[];
  channel: Channel;
  project: Project;
  clip: Clip;
}

/** The key of what a render shows; a render whose stored key equals it is current. */
export function computeRenderKey(ctx: RenderKeyContext): string {
  const clip: JsonRecord = { ...ctx.clip };
  for (const key of CLIP_FIELDS_OUT) delete clip[key];
  // A scene's chat and its review state are the storyboard's conversation, not its picture.
  clip.scenes = ctx.clip.scenes.map((s) => {
    const scene: JsonRecord = { ...s, chat: [] };
    delete scene.status;
    return scene;
  });
  if (isJsonRecord(ctx.clip.cover)) {
    const cover = ctx.clip.cover as JsonRecord;
    // A cover the designer only laid out (its fit kept, no line written) draws nothing: the
    // opening falls back to the hook as if there were none.
    const drawn = COVER_FIELDS_IN.some((key) => !blankText(cover[key]));
    if (drawn) clip.cover = Object.fromEntries(COVER_FIELDS_IN.map((key) => [key, cover[key]]));
    else delete clip.cover;
  }
  const { channel } = ctx;
  const style: JsonRecord = { ...channel.style };
  for (const key of STYLE_FIELDS_OUT) delete style[key];
  return keyHash(
    stableKeyJson({
      v: 1,
      ratio: ctx.ratio,
      output: ctx.output ?? null,
      swaps: ctx.swaps ? [...ctx.swaps] : [],
      channel: {
        name: channel.name,
        initials: channel.initials,
        color: channel.color,
        style,
        audio: channel.audio ?? null,
        rules: channel.rules,
      },
      settings: { override: ctx.project.override, topUp: ctx.clip.topUp ?? null },
      clip,
    }),
  );
}

export type StabilizeMode = "off" | "auto" | "on";

export interface StabilizeAnalysis {
  mode?: StabilizeMode;
  apply: boolean;
  shake: number;
  zoom: number;
  full: boolean;
}

const IMAGE_EXT = /\.(jpe?g|png|webp|heic|heif|gif|bmp|tiff?)$/i;

function analysisOf(item: FootageItem): StabilizeAnalysis | undefined {
  const x = item.stab;
  if (!isJsonRecord(x)) return undefined;
  if (typeof x.apply !== "boolean" || typeof x.full !== "boolean") return undefined;
  return {
    apply: x.apply,
    shake: typeof x.shake === "number" ? x.shake : 0,
    zoom: typeof x.zoom === "number" ? x.zoom : 1,
    full: x.full,
  };
}

/** The item's mode: off for pictures and items without media; else its own, the channel's, off. */
export function stabilizeMode(item: FootageItem, channelRule?: unknown): StabilizeMode {
  if (!item.media?.path || IMAGE_EXT.test(item.media.path)) return "off";
  const own = item.stabilize;
  const modes: StabilizeMode[] = ["off", "auto", "on"];
  if (modes.includes(own as StabilizeMode)) return own as StabilizeMode;
  if (modes.includes(channelRule as StabilizeMode)) return channelRule as StabilizeMode;
  return "off";
}

export function stabilizeNeedsAnalysis(item: FootageItem, channelRule?: unknown): boolean {
  const mode = stabilizeMode(item, channelRule);
  if (mode === "off" || item.sourceState === "missing" || item.sourceState === "changed")
    return false;
  const a = analysisOf(item);
  return !a || (mode === "on" && !a.full);
}

export function stabilizeApplies(item: FootageItem, channelRule?: unknown): boolean {
  const mode = stabilizeMode(item, channelRule);
  const a = analysisOf(item);
  if (mode === "off" || !a?.full) return false;
  return mode === "on" || a.apply;
}

/** The status line of an item's stabilisation, or nothing. */
export function stabilizeStatus(item: FootageItem, channelRule?: unknown): string | undefined {
  const a = analysisOf(item);
  if (stabilizeMode(item, channelRule) === "off" || !a) return undefined;
  return stabilizeApplies(item, channelRule)
    ? thEdit.output.stabilized(a.zoom.toFixed(2))
    : thEdit.output.steady;
}

/** {folder}/render/{clip}/{clip}_{ratio}.mp4 (a dub adds "_{language}"), with the folder's separator. */
export function renderOutputPath(
  projectDir: string,
  clipId: string,
  ratio: string,
  dubLanguage?: string,
): string {
  const sep = projectDir.includes("\\") ? "\\" : "/";
  const root = projectDir.replace(/[\\/]+$/, "");
  const name = `${clipId}_${ratio.replace(":", "x")}${dubLanguage ? `_${dubLanguage}` : ""}.mp4`;
  return [root, "render", clipId, name].join(sep);
}

export function dubTrackRelPath(clipId: string, language: string): string {
  return `render/${clipId}/dub_${language}.wav`;
}

export type Orientation = "landscape" | "portrait" | "square";

export function orientationOf(width: number, height: number): Orientation {
  const r = width / height;
  return r > 1.1 ? "landscape" : r < 0.9 ? "portrait" : "square";
}

/** The framing hint of a scene: hidden when the footage already has the clip's orientation. */
export function framingHint(
  footage: { width: number; height: number } | undefined,
  clip: { width: number; height: number },
): { text: string; hidden: boolean } {
  const want = orientationOf(clip.width, clip.height);
  if (!footage || !(footage.width > 0) || !(footage.height > 0))
    return { text: thEdit.output.framing, hidden: false };
  const have = orientationOf(footage.width, footage.height);
  if (have === want)
    return { text: thEdit.output.framingAlready(thEdit.output.orientations[have]), hidden: true };
  return {
    text: thEdit.output.framingFromTo(
      thEdit.output.orientations[have],
      thEdit.output.orientations[want],
    ),
    hidden: false,
  };
}

export interface SourceCheckResult {
  hash: string;
  status: string;
  media?: {
    hash?: string;
    path?: string;
    duration?: number;
    width?: number;
    height?: number;
    fps?: number;
    hasAudio?: boolean;
    poster?: string;
    filmstrip?: string[];
  };
}

/** Footage items with the back end's source checks applied (matched by media hash). */
export function applySourceChecks(
  footage: readonly FootageItem[],
  checks: readonly SourceCheckResult[],
): FootageItem[] {
  return footage.map((item) => {
    const check = checks.find((c) => c.hash === item.media?.hash);
    if (!check) return item;
    const next: FootageItem = {
      ...item,
      sourceState:
        check.status === "missing" ? "missing" : check.status === "changed" ? "changed" : "ok",
    };
    const m = check.media;
    if (m) {
      const media = { ...item.media };
      if (m.hash) media.hash = m.hash;
      if (m.path) media.path = m.path;
      if (typeof m.duration === "number") media.durationSec = m.duration;
      if (typeof m.width === "number") media.width = m.width;
      if (typeof m.height === "number") media.height = m.height;
      if (typeof m.fps === "number" && m.fps > 0) media.fps = Math.round(m.fps * 1000) / 1000;
      if (typeof m.hasAudio === "boolean") media.hasAudio = m.hasAudio;
      if (m.poster) media.poster = m.poster;
      if (m.filmstrip) media.filmstrip = m.filmstrip;
      next.media = media;
    }
    return next;
  });
}

/**
 * A render record marked as made before a change its keys do not hold (the frame drawn around
 * screen recordings): the render step shows it stale until the size is rendered again, which
 * writes a new record without the mark.
 */
export const renderMarkedStale = (record: RenderRecord | undefined): boolean =>
  record?.stale === true;

/** The clip with every live render marked stale. */
export function withRendersStale(clip: Clip): Clip {
  if (!clip.renders) return clip;
  const renders: Clip["renders"] = {};
  for (const [ratio, record] of Object.entries(clip.renders) as [Ratio, RenderRecord][]) {
    if (record) renders[ratio] = { ...record, stale: true };
  }
  return { ...clip, renders };
}
