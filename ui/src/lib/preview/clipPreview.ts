// The arithmetic of the whole-clip preview: where a time falls among the clip's source ranges
// and scene markers, the board's timeline, the dominant framing, the sound-effect hits, the
// music's ducking and fades, and the still-picture motion. Times are seconds rounded to the
// millisecond.
import { thPreview } from "../../i18n/thPreview";
import { pictureRanges, type SceneTiming, type VoScene } from "../edl/voiceover";
import { builtinInfo, isBuiltinSound } from "../sound/catalogue";

export interface PreviewRange {
  /** Footage id. */
  source: string;
  start: number;
  end: number;
}

export interface PreviewMarker {
  id: string;
  label: string;
  start: number;
  end: number;
}

const EDGE = 0.001;
export const ms = (value: number): number => Math.round(value * 1000) / 1000;

function indexAt(spans: readonly { start: number; end: number }[], t: number): number {
  return spans.findIndex((span) => span.start - EDGE <= t && t < span.end - EDGE);
}

/**
 * The range a clip time falls in (ranges in clip time): the first that holds it; past the
 * last range's end the last, before it the first; −1 without ranges.
 */
export function rangeIndexAt(ranges: readonly { start: number; end: number }[], t: number): number {
  if (ranges.length === 0) return -1;
  const found = indexAt(ranges, t);
  if (found >= 0) return found;
  return t >= ranges[ranges.length - 1].end - EDGE ? ranges.length - 1 : 0;
}

/** The marker a clip time falls in, −1 when none. */
export function markerIndexAt(
  markers: readonly { start: number; end: number }[],
  t: number,
): number {
  return indexAt(markers, t);
}

export function fractionOf(t: number, total: number): number {
  if (!(total > 0)) return 0;
  return Math.min(1, Math.max(0, t / total));
}

export function timeOfFraction(fraction: number, total: number): number {
  return ms(Math.min(Math.max(0, total - 0.05), Math.max(0, fraction * total)));
}

export interface TimelineRange extends PreviewRange {
  /** Where the range starts in the clip. */
  offset: number;
}

export interface BoardTimeline {
  ranges: TimelineRange[];
  markers: PreviewMarker[];
  total: number;
}

interface PlanLike {
  sceneId?: string;
  beat?: string;
  ranges?: readonly PreviewRange[];
}

/** The clip's source ranges one after another, with a marker per scene plan. */
export function boardTimeline(
  plans: readonly unknown[],
  scenes: readonly { id: string; kind?: string }[],
): BoardTimeline {
  const kinds = new Map(scenes.map((scene) => [scene.id, scene.kind]));
  const ranges: TimelineRange[] = [];
  const markers: PreviewMarker[] = [];
  let offset = 0;
  for (const raw of plans) {
    const plan = raw as PlanLike;
    if (!plan?.ranges || plan.ranges.length === 0) continue;
    const start = offset;
    for (const range of plan.ranges) {
      ranges.push({ source: range.source, start: range.start, end: range.end, offset: ms(offset) });
      offset += Math.max(0, range.end - range.start);
    }
    const id = plan.sceneId ?? "";
    markers.push({
      id,
      label: kinds.get(id) ?? plan.beat ?? "",
      start: ms(start),
      end: ms(offset),
    });
  }
  return { ranges, markers, total: ms(offset) };
}

/** The framing shown longest over the markers; the first scene's until another is longer. */
export function dominantFraming(
  scenes: readonly { id: string; framing?: string }[],
  markers: readonly PreviewMarker[],
): string {
  const framingOf = new Map(scenes.map((scene) => [scene.id, scene.framing]));
  const sums = new Map<string, number>();
  for (const marker of markers) {
    const framing = framingOf.get(marker.id);
    if (!framing) continue;
    sums.set(framing, (sums.get(framing) ?? 0) + (marker.end - marker.start));
  }
  let best = scenes[0]?.framing ?? "face";
  let bestSum = sums.get(best) ?? 0;
  for (const [framing, sum] of sums) {
    if (sum > bestSum) {
      best = framing;
      bestSum = sum;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------------------------
// Sound effects and music

export interface SfxRecord {
  file?: string;
  sound?: string;
  maxSec?: number;
  at: readonly number[];
  gain: number;
  gains?: readonly (number | null | undefined)[];
}

export type SfxRef =
  | { kind: "bundled"; id: string; name: string; durationSec?: number }
  | { kind: "file"; path: string; name: string; durationSec?: number }
  | { kind: "builtin"; sound: string };

export interface SfxHit {
  id: string;
  t: number;
  ref: SfxRef;
  gain: number;
  durationSec?: number;
}

const clamp01 = (value: number) => Math.min(1, Math.max(0, value));

export function sfxHits(records: readonly SfxRecord[]): SfxHit[] {
  const hits: SfxHit[] = [];
  records.forEach((record, recordIndex) => {
    let ref: SfxRef;
    let durationSec: number | undefined = record.maxSec;
    if (record.file?.startsWith("bundled:")) {
      const id = record.file.slice("bundled:".length);
      ref = { kind: "bundled", id, name: id };
      if (record.maxSec !== undefined) ref.durationSec = record.maxSec;
    } else if (record.file) {
      ref = { kind: "file", path: record.file, name: record.file.split(/[\\/]/).pop() || "sound" };
      if (record.maxSec !== undefined) ref.durationSec = record.maxSec;
    } else if (isBuiltinSound(record.sound)) {
      ref = { kind: "builtin", sound: record.sound };
      durationSec = builtinInfo(record.sound).lengthSec;
    } else {
      return;
    }
    record.at.forEach((t, timeIndex) => {
      const own = record.gains?.[timeIndex];
      const hit: SfxHit = {
        id: `${recordIndex}:${timeIndex}`,
        t,
        ref,
        gain: clamp01(typeof own === "number" ? own : record.gain),
      };
      if (durationSec !== undefined) hit.durationSec = durationSec;
      hits.push(hit);
    });
  });
  return hits.sort((a, b) => a.t - b.t);
}

export interface Span {
  start: number;
  end: number;
}

/** Speech segments sorted, empty ones dropped, those less than 1.15 s apart joined. */
export function mergeSpeech(segments: readonly Span[]): Span[] {
  const sorted = segments.filter((s) => s.end > s.start).sort((a, b) => a.start - b.start);
  const merged: Span[] = [];
  for (const segment of sorted) {
    const last = merged[merged.length - 1];
    if (last && segment.start - last.end < 1.15) last.end = Math.max(last.end, segment.end);
    else merged.push({ ...segment });
  }
  return merged;
}

export interface MusicTrack {
  gain: number;
  duckGain?: number;
  fadeInMs?: number;
  fadeOutMs?: number;
  /** Merged speech segments of the clip. */
  speech: readonly Span[];
}

/** The music's gain at clip time t of a clip of length total. */
export function musicGainAt(music: MusicTrack, t: number, total: number): number {
  if (t < 0 || t > total) return 0;
  let gain = music.gain;
  if (music.duckGain !== undefined && music.duckGain < music.gain) {
    let amount = 0;
    for (const segment of music.speech) {
      if (segment.start - t > 0.25) break;
      if (t >= segment.start && t <= segment.end) amount = Math.max(amount, 1);
      else if (t < segment.start) amount = Math.max(amount, 1 - (segment.start - t) / 0.25);
      else if (t - segment.end < 0.6) amount = Math.max(amount, 1 - (t - segment.end) / 0.6);
    }
    gain -= (music.gain - music.duckGain) * amount;
  }
  const fadeIn = (music.fadeInMs ?? 0) / 1000;
  const fadeOut = (music.fadeOutMs ?? 0) / 1000;
  if (fadeIn > 0 && t < fadeIn) gain *= t / fadeIn;
  if (fadeOut > 0 && t > total - fadeOut) gain *= Math.max(0, (total - t) / fadeOut);
  return ms(Math.max(0, gain));
}

/** Where in the song clip time t plays: looped when the song's length is known. */
export function musicPosition(t: number, songSec?: number): number {
  if (songSec !== undefined && songSec > 0) return ((t % songSec) + songSec) % songSec;
  return Math.max(0, t);
}

/** The source time of t seconds into a run of ranges played one after another. */
export function montageTime(ranges: readonly Span[], t: number): number {
  let left = Math.max(0, t);
  for (const range of ranges) {
    const length = range.end - range.start;
    if (left < length) return ms(range.start + left);
    left -= length;
  }
  return ranges.length > 0 ? ranges[ranges.length - 1].end : 0;
}

// ---------------------------------------------------------------------------------------------
// The voice-over montage

export interface MontageSegment {
  sceneId: string;
  /** The scene's place in the clip, from 0. */
  index: number;
  start: number;
  end: number;
  voice?: { path: string; at: number; sec: number };
  visual: MontageVisual;
}

export type MontageVisual =
  | { kind: "none" }
  | { kind: "card" }
  | {
      kind: "image";
      path: string;
      motion?: string;
      zoom?: number;
      focus?: { x: number; y: number };
    }
  | {
      kind: "video";
      path: string;
      /** Stretches of the file, played one after another through the scene. */
      ranges: Span[];
      motion?: string;
      zoom?: number;
      focus?: { x: number; y: number };
      own?: boolean;
      /** The level of the video's own sound, 0 for muted. */
      sound: number;
      /** A screen recording of known size. */
      screen?: { src: { w: number; h: number } };
    };

export interface Montage {
  segments: MontageSegment[];
  markers: PreviewMarker[];
  total: number;
}

const STILL_CYCLE = ["zoom-in", "pan-right", "zoom-out", "pan-left"] as const;

const finite = (v: unknown): number | undefined =>
  typeof v === "number" && Number.isFinite(v) ? v : undefined;

function pointOf(v: unknown): { x: number; y: number } | undefined {
  if (typeof v !== "object" || v === null) return undefined;
  const x = finite((v as { x?: unknown }).x);
  const y = finite((v as { y?: unknown }).y);
  return x !== undefined && y !== undefined ? { x, y } : undefined;
}

/**
 * The voice-over clip as the preview plays it: per timed scene its picture (a card, a still with
 * its motion, video ranges with their sound level, or nothing) and its voice line, one marker
 * "ฉาก n" each; the total is the last segment's end.
 */
export function voiceoverMontage(
  scenes: readonly VoScene[],
  timings: readonly SceneTiming[],
  options: { montage?: { role?: string }; ambience?: number } = {},
): Montage {
  const segments: MontageSegment[] = [];
  const directions = options.montage?.role === "directions";
  const ambience = Math.min(1, options.ambience ?? 0);
  scenes.forEach((scene, index) => {
    const timing = timings.find((t) => t.sceneId === scene.id);
    if (!timing) return;
    const length = Math.max(0, timing.end - timing.start);
    const v = scene.visual;
    const path = v ? (typeof v.path === "string" && v.path) || v.relPath || "" : "";
    const still = v?.still === true;
    const zoom = finite(v?.zoom);
    const focus = pointOf(v?.focus);
    const framing = { ...(zoom !== undefined ? { zoom } : {}), ...(focus ? { focus } : {}) };
    let visual: MontageVisual = { kind: "none" };
    if (v?.kind === "card") visual = { kind: "card" };
    else if (v?.kind === "image" && path) {
      const motion = v.motion ?? (still ? undefined : STILL_CYCLE[index % 4]);
      visual = { kind: "image", path, ...(motion ? { motion } : {}), ...framing };
    } else if (v && path) {
      const own = v.source === "own" || v.source === "local";
      const sound = scene.selfVoice
        ? 1
        : own
          ? directions && !scene.text.trim()
            ? 1
            : ambience > 0
              ? ambience
              : 0
          : 0;
      const w = finite(v.width);
      const h = finite(v.height);
      const ranges = pictureRanges(
        {
          kind: "video",
          ...(finite(v.durationSec) !== undefined ? { durationSec: finite(v.durationSec)! } : {}),
          ...(finite(v.startSec) !== undefined ? { startSec: finite(v.startSec)! } : {}),
        },
        length,
      ).map((r) => ({ start: r.start, end: r.end }));
      visual = {
        kind: "video",
        path,
        ranges,
        ...(v.motion && !still ? { motion: v.motion } : {}),
        ...framing,
        ...(own ? { own: true } : {}),
        sound,
        ...(v.source === "screen" && w && h ? { screen: { src: { w, h } } } : {}),
      };
    }
    const segment: MontageSegment = {
      sceneId: scene.id,
      index,
      start: timing.start,
      end: timing.end,
      visual,
    };
    if (scene.voice && scene.text.trim() && !scene.selfVoice && timing.voiceSec > 0)
      segment.voice = { path: scene.voice.path, at: timing.voiceAt, sec: timing.voiceSec };
    segments.push(segment);
  });
  return {
    segments,
    markers: segments.map((s) => ({
      id: s.sceneId,
      label: thPreview.scene(s.index + 1),
      start: s.start,
      end: s.end,
    })),
    total: segments.length ? segments[segments.length - 1]!.end : 0,
  };
}

// ---------------------------------------------------------------------------------------------
// Still pictures

export interface StillTransform {
  scale: number;
  x: number;
  y: number;
  /** CSS transform-origin, in percent. */
  origin: string;
}

/** The motion of a still picture at progress p (0–1); null for no motion. */
export function stillMotion(
  motion: string | undefined,
  p: number,
  zoomGiven?: number,
  focus?: { x?: number; y?: number },
): StillTransform | null {
  const progress = clamp01(p);
  const zoom = Math.min(8, Math.max(1, zoomGiven ?? 1.12));
  const curve = (q: number) => (zoom > 2 ? zoom ** q : 1 + (zoom - 1) * q);
  const fx = clamp01(focus?.x ?? 0.5) * 100;
  const fy = clamp01(focus?.y ?? 0.5) * 100;
  const focusOrigin = `${ms(fx)}% ${ms(fy)}%`;
  const u = 50 * (1 - 1 / zoom);
  const pan = (x: number, y: number): StillTransform => ({
    scale: zoom,
    x: ms(x * u * (1 - 2 * progress)),
    y: ms(y * u * (1 - 2 * progress)),
    origin: "50% 50%",
  });
  switch (motion) {
    case undefined:
    case "":
      return zoomGiven !== undefined && zoomGiven > 1
        ? { scale: zoom, x: 0, y: 0, origin: focusOrigin }
        : null;
    case "zoom-in":
      return { scale: curve(progress), x: 0, y: 0, origin: focusOrigin };
    case "zoom-out":
      return { scale: curve(1 - progress), x: 0, y: 0, origin: focusOrigin };
    case "pan-right":
      return pan(1, 0);
    case "pan-left":
      return pan(-1, 0);
    case "pan-down":
      return pan(0, 1);
    case "pan-up":
      return pan(0, -1);
    default:
      return null;
  }
}
