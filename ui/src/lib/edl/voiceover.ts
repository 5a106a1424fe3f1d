// The edit list of a voice-over clip: the scenes' timing from their voice lines, the pictures of
// each scene cut into ranges (repeated or split when they are short), the voice lines, and the
// captions spread over the voice.

import { pxRectOf } from "../finish/rect";
import type {
  Edl,
  Focus,
  OutputSpec,
  PxRect,
  Range,
  RangeFrame,
  VoiceClip,
} from "../../bridge/commands.gen";
import type { CardOverlay } from "../cards";
import type { ImageMotion, SceneVisual } from "../visuals/sources";
import type { Channel, Ratio, VoiceoverBoard } from "../project/types";
import { frameSize } from "../output";
import { keepTerms } from "../review";
import type { CaptionImageOverlay } from "../style";
import { ratioFrame } from "../style";
import {
  buildCues,
  cueOptions,
  cueStyle,
  pickKeywords,
  segmentThai,
  textLength,
  type CueWord,
  type KeywordPop,
  type SubtitleCue,
} from "../thai";
import { thEdit } from "../../i18n/thEdit";
import { buildError } from "./errors";
import { fitToClip, orderOverlays, type Branding } from "./footage";
import { describeEdlProblems, edlTotal, validateEdl } from "./validate";
import { isJsonRecord, type JsonRecord } from "../json/record";

const r3 = (x: number) => Math.round(x * 1000) / 1000;
const num = (v: unknown): number | undefined =>
  typeof v === "number" && Number.isFinite(v) ? v : undefined;

export interface VoScene {
  id: string;
  beat: string;
  text: string;
  highlights: string[];
  visual?: SceneVisual;
  shots?: { visual: SceneVisual; sec?: number }[];
  voice?: { path: string; durationSec?: number; alignment?: unknown; key?: string };
  holdSec?: number;
  selfVoice?: boolean;
  subtitles?: boolean;
}

/** The scenes of a voice-over board, read. */
export function boardScenes(board: VoiceoverBoard): VoScene[] {
  return (board.scenes ?? []).filter(isJsonRecord).map((s, i) => {
    const voice =
      isJsonRecord(s.voice) && typeof s.voice.path === "string" && s.voice.path
        ? s.voice
        : undefined;
    const scene: VoScene = {
      id: typeof s.id === "string" ? s.id : `vo${i + 1}`,
      beat: typeof s.beat === "string" ? s.beat : "",
      text: typeof s.text === "string" ? s.text : "",
      highlights: Array.isArray(s.highlights)
        ? s.highlights.filter((h): h is string => typeof h === "string")
        : [],
    };
    if (isJsonRecord(s.visual)) scene.visual = s.visual as SceneVisual;
    if (Array.isArray(s.shots)) {
      scene.shots = s.shots
        .filter((x): x is JsonRecord => isJsonRecord(x) && isJsonRecord(x.visual))
        .map((x) => ({
          visual: x.visual as SceneVisual,
          ...(num(x.sec) !== undefined ? { sec: num(x.sec)! } : {}),
        }));
    }
    if (voice)
      scene.voice = {
        path: voice.path as string,
        ...(num(voice.durationSec) !== undefined ? { durationSec: num(voice.durationSec)! } : {}),
        ...(voice.alignment !== undefined ? { alignment: voice.alignment } : {}),
        ...(typeof voice.key === "string" ? { key: voice.key } : {}),
      };
    if (num(s.holdSec) !== undefined) scene.holdSec = num(s.holdSec)!;
    if (s.selfVoice === true) scene.selfVoice = true;
    if (s.subtitles === false) scene.subtitles = false;
    return scene;
  });
}

export interface SceneTiming {
  sceneId: string;
  start: number;
  end: number;
  voiceAt: number;
  voiceSec: number;
  estimated: boolean;
}

const LEAD_SEC = 0.15;
const MIN_SCENE_SEC = 1.2;

/** A text's speech length by its characters: max(0.6, c / (12 × max(0.5, speed))). */
export function estimateSpeech(text: string, speed = 1): number {
  const c = [...text].filter((ch) => !/\s/.test(ch)).length;
  return Math.max(0.6, c / (12 * Math.max(0.5, speed)));
}

/** When each scene plays and where its voice line starts. */
export function boardTimings(board: VoiceoverBoard, speed = 1): SceneTiming[] {
  const scenes = boardScenes(board);
  const gap = Math.max(0, num(board.gapSec) ?? 0.25);
  const tail = Math.max(0, num(board.tailSec) ?? 0.6);
  let o = 0;
  return scenes.map((s, i) => {
    const hold = s.holdSec && s.holdSec > 0 ? s.holdSec : 0;
    let timing: SceneTiming;
    if (s.selfVoice) {
      const h = hold || (s.text.trim() ? estimateSpeech(s.text, speed) : MIN_SCENE_SEC);
      const length = Math.max(h, MIN_SCENE_SEC);
      timing = {
        sceneId: s.id,
        start: r3(o),
        end: r3(o + length),
        voiceAt: r3(o),
        voiceSec: r3(length),
        estimated: !hold,
      };
    } else {
      const empty = !s.text.trim();
      const voiceLength = s.voice?.durationSec;
      const estimated = !empty && !(voiceLength && voiceLength > 0);
      const d = empty ? 0 : estimated ? estimateSpeech(s.text, speed) : voiceLength!;
      const voiceAt = o + (i === 0 ? LEAD_SEC : 0);
      const after = i === scenes.length - 1 ? tail : empty ? 0 : gap;
      const end = Math.max(voiceAt + d + after, o + hold, o + MIN_SCENE_SEC);
      timing = {
        sceneId: s.id,
        start: r3(o),
        end: r3(end),
        voiceAt: r3(voiceAt),
        voiceSec: r3(d),
        estimated,
      };
    }
    o = timing.end;
    return timing;
  });
}

/** A voice-over board seen as a storyboard: one plan per scene over the pseudo-source `vo`. */
export function boardView(board: VoiceoverBoard, timings: readonly SceneTiming[]) {
  const scenes = boardScenes(board);
  return timings.map((t) => {
    const scene = scenes.find((s) => s.id === t.sceneId);
    return {
      sceneId: t.sceneId,
      beat: scene?.beat ?? "",
      ranges: [{ source: "vo", start: t.start, end: t.end }],
      outStart: t.start,
      outEnd: t.end,
      highlights: scene?.highlights ?? [],
      brollSlots: [],
    };
  });
}

export interface ResolvedVisual {
  file: string;
  kind: "video" | "image";
  durationSec?: number;
  startSec?: number;
  focus?: Focus;
  zoom?: number;
  motion?: ImageMotion | null;
  own?: boolean;
  selfSound?: boolean;
  crop?: PxRect;
  frame?: RangeFrame;
  shots?: {
    file: string;
    kind: "video" | "image";
    durationSec?: number;
    startSec?: number;
    motion?: ImageMotion | null;
    own?: boolean;
    sec: number;
  }[];
}

const DEFAULT_MOTIONS: readonly ImageMotion[] = ["zoom-in", "pan-right", "zoom-out", "pan-left"];

/** The motion of a still that comes with none: the scene's place in the clip cycles four. */
export const fallbackMotion = (index: number): ImageMotion => DEFAULT_MOTIONS[index % 4]!;

function visualFile(v: SceneVisual): string | undefined {
  return (
    (typeof v.relPath === "string" && v.relPath) ||
    (typeof v.path === "string" && v.path) ||
    undefined
  );
}

/**
 * The picture of each voice-over scene: a rendered card's video, else its fallback still; a
 * picture or clip as chosen (a screen recording cropped to its page when asked); nothing found:
 * the fallback still, else the scene is missing.
 */
export function resolveVisuals(
  scenes: readonly VoScene[],
  fallbackStills: Readonly<Record<string, string | undefined>>,
  cardFiles: Readonly<Record<string, { path: string; durationSec: number } | undefined>>,
  options: { crop?: boolean; frames?: Readonly<Record<string, RangeFrame | undefined>> } = {},
): { visuals: Record<string, ResolvedVisual>; missing: string[] } {
  const visuals: Record<string, ResolvedVisual> = {};
  const missing: string[] = [];
  scenes.forEach((scene, i) => {
    const still = fallbackStills[scene.id];
    const fallback = (): void => {
      if (still) visuals[scene.id] = { file: still, kind: "image", motion: fallbackMotion(i) };
      else missing.push(scene.id);
    };
    const v = scene.visual;
    if (!v) return fallback();
    if (v.kind === "card") {
      const card = cardFiles[(v.key as string) ?? scene.id] ?? cardFiles[scene.id];
      if (card)
        visuals[scene.id] = {
          file: card.path,
          kind: "video",
          durationSec: card.durationSec,
          startSec: 0,
        };
      else fallback();
      return;
    }
    const file = visualFile(v);
    if (!file) return fallback();
    const kind = v.kind === "image" ? "image" : "video";
    const out: ResolvedVisual = { file, kind };
    if (num(v.durationSec) !== undefined) out.durationSec = num(v.durationSec)!;
    if (num(v.startSec) !== undefined) out.startSec = num(v.startSec)!;
    if (isJsonRecord(v.focus) && num(v.focus.x) !== undefined && num(v.focus.y) !== undefined)
      out.focus = { x: num(v.focus.x)!, y: num(v.focus.y)! };
    if (num(v.zoom) !== undefined) out.zoom = num(v.zoom)!;
    if (v.source === "own") out.own = true;
    if (v.selfSound === true || scene.selfVoice) out.selfSound = kind === "video";
    const still_ = v.still === true;
    if (kind === "image") out.motion = still_ ? null : (v.motion ?? DEFAULT_MOTIONS[i % 4]!);
    else if (v.motion) out.motion = v.motion;
    const screen = pxRectOf(v.screen);
    if (kind === "video" && v.source === "screen" && screen && options.crop) {
      out.crop = {
        x: Math.round(screen.x),
        y: Math.round(screen.y),
        w: Math.round(screen.w),
        h: Math.round(screen.h),
      };
      if (out.focus && num(v.width) && num(v.height)) {
        out.focus = {
          x: Math.min(1, Math.max(0, (out.focus.x * (v.width as number) - screen.x) / screen.w)),
          y: Math.min(1, Math.max(0, (out.focus.y * (v.height as number) - screen.y) / screen.h)),
        };
      }
    }
    const frame = options.frames?.[scene.id];
    if (frame) out.frame = frame;
    const shots = scene.shots ?? [];
    if (shots.length > 1 && visualFile(shots[0]!.visual) === file) {
      out.shots = shots
        .map((s) => {
          const f = visualFile(s.visual);
          if (!f) return undefined;
          const k: "video" | "image" = s.visual.kind === "image" ? "image" : "video";
          return {
            file: f,
            kind: k,
            ...(num(s.visual.durationSec) !== undefined
              ? { durationSec: num(s.visual.durationSec)! }
              : {}),
            ...(num(s.visual.startSec) !== undefined ? { startSec: num(s.visual.startSec)! } : {}),
            ...(s.visual.motion ? { motion: s.visual.motion } : {}),
            ...(s.visual.source === "own" ? { own: true } : {}),
            sec: s.sec ?? 0,
          };
        })
        .filter((s): s is NonNullable<typeof s> => !!s);
    }
    visuals[scene.id] = out;
  });
  return { visuals, missing };
}

export interface PictureRange {
  start: number;
  end: number;
  motion?: ImageMotion | null;
}

/**
 * How one picture fills S seconds: an image once; a video from its chosen start (begun a little
 * earlier when only a little is short), else from near its middle, repeated in equal pieces when
 * it is shorter than the slot.
 */
export function pictureRanges(
  v: { kind: "video" | "image"; durationSec?: number; startSec?: number },
  requested: number,
): PictureRange[] {
  const S = Math.max(0.1, requested);
  if (v.kind === "image") return [{ start: 0, end: r3(S) }];
  const start = v.startSec ?? 0;
  const U = v.durationSec !== undefined ? v.durationSec - start : Infinity;
  const pieces = (from: number, usable: number): PictureRange[] => {
    const n = Math.ceil(S / usable - 1e-9);
    const each = r3(S / n);
    return Array.from({ length: n }, (_, i) => {
      const len = i === n - 1 ? r3(S - each * (n - 1)) : each;
      return { start: r3(from), end: r3(from + len) };
    });
  };
  if (v.startSec !== undefined && U > 0.04) {
    if (U >= S) return [{ start: r3(start), end: r3(start + S) }];
    const short = S - U;
    if (short <= Math.min(start, 0.5)) return [{ start: r3(start - short), end: r3(start + U) }];
    return pieces(start, U);
  }
  const full = v.durationSec ?? Infinity;
  if (full >= S) {
    const e = Number.isFinite(full) ? Math.min(0.3, (full - S) / 2) : 0;
    return [{ start: r3(e), end: r3(e + S) }];
  }
  return pieces(0, full);
}

/**
 * The shots of a montage scene in turn: every shot once, more rounds (each offset by its own
 * length) while the scene needs more, the rest dropped, the last cut to the remaining time and a
 * last piece under 0.5 s given to the one before.
 */
export function montageEntries(
  shots: readonly { durationSec?: number; sec: number }[],
  length: number,
  pace?: number | "auto",
): { shot: number; offset: number; sec: number }[] {
  const P = pace === undefined || pace === "auto" ? 5 : Math.min(5, pace + 0.5);
  const lengthOf = (i: number) =>
    Math.min(P, shots[i]!.sec > 0 ? shots[i]!.sec : (shots[i]!.durationSec ?? P));
  const entries: { shot: number; offset: number; sec: number }[] = shots.map((_, i) => ({
    shot: i,
    offset: 0,
    sec: lengthOf(i),
  }));
  let rounds = 0;
  const filled = () => entries.reduce((s, e) => s + e.sec, 0);
  while (
    filled() < length - Math.max(0, P - (entries[entries.length - 1]?.sec ?? 0)) &&
    rounds < 50
  ) {
    rounds += 1;
    shots.forEach((_, i) =>
      entries.push({ shot: i, offset: rounds * lengthOf(i), sec: lengthOf(i) }),
    );
  }
  while (entries.length > 1 && filled() - entries[entries.length - 1]!.sec >= length) entries.pop();
  const before = filled() - entries[entries.length - 1]!.sec;
  const last = entries[entries.length - 1]!;
  last.sec = r3(length - before);
  if (last.sec < 0.5 && entries.length > 1) {
    entries.pop();
    entries[entries.length - 1]!.sec = r3(entries[entries.length - 1]!.sec + last.sec);
  }
  return entries;
}

export interface VoiceoverInput {
  board: VoiceoverBoard;
  ratio: Ratio | string;
  visuals: Readonly<Record<string, ResolvedVisual | undefined>>;
  ambience?: number;
  cards?: readonly CardOverlay[];
  captions?: readonly CaptionImageOverlay[];
  branding?: Branding;
  output?: Partial<OutputSpec>;
  fps?: number;
  speed?: number;
  /** The montage's role and pace (`directions` unmutes own clips in scenes without text). */
  montage?: { role?: "narration" | "directions"; pace?: number | "auto" };
  /**
   * The key a voice of the voice set now has for a text: a scene's voice under another key was
   * made for another text (or other settings) and is never put under its line.
   */
  voiceKey?: (text: string) => string;
}

/** The edit list of a voice-over clip, its timings and the scenes whose picture was repeated or split. */
export function assembleVoiceover(input: VoiceoverInput): {
  edl: Edl;
  timings: SceneTiming[];
  looped: string[];
} {
  const scenes = boardScenes(input.board);
  if (scenes.length === 0) throw buildError("invalid_request", thEdit.edl.noScenes);
  const noVoice = scenes.findIndex((s) => s.text.trim() && !s.selfVoice && !s.voice);
  if (noVoice >= 0) throw buildError("invalid_request", thEdit.edl.noVoice(noVoice + 1));
  const { voiceKey } = input;
  const staleVoice = voiceKey
    ? scenes.findIndex(
        (s) => s.text.trim() && !s.selfVoice && s.voice && s.voice.key !== voiceKey(s.text),
      )
    : -1;
  if (staleVoice >= 0) {
    throw buildError("invalid_request", thEdit.edl.staleVoice(staleVoice + 1));
  }
  const noVisual = scenes.findIndex((s) => !input.visuals[s.id]);
  if (noVisual >= 0) throw buildError("invalid_request", thEdit.edl.noVisual(noVisual + 1));
  const timings = boardTimings(input.board, input.speed ?? 1);
  const sources: Record<string, string> = {};
  const ids = new Map<string, string>();
  const sourceOf = (file: string) => {
    let id = ids.get(file);
    if (!id) {
      id = `s${ids.size + 1}`;
      ids.set(file, id);
      sources[id] = file;
    }
    return id;
  };
  const ranges: Range[] = [];
  const looped: string[] = [];
  const ambience = input.ambience ?? 0;
  scenes.forEach((scene, i) => {
    const t = timings[i]!;
    const v = input.visuals[scene.id]!;
    const L = t.end - t.start;
    const mine: Range[] = [];
    const push = (
      file: string,
      kind: "video" | "image",
      durationSec: number | undefined,
      startSec: number | undefined,
      seconds: number,
      motion: ImageMotion | null | undefined,
      own: boolean,
    ) => {
      const pieces = pictureRanges(
        {
          kind,
          ...(durationSec !== undefined ? { durationSec } : {}),
          ...(startSec !== undefined ? { startSec } : {}),
        },
        seconds,
      );
      for (const p of pieces) {
        const r: Range = { source: sourceOf(file), start: p.start, end: p.end, mute: true };
        const m =
          motion === null
            ? undefined
            : (motion ?? (kind === "image" ? DEFAULT_MOTIONS[i % 4] : undefined));
        if (m) r.motion = m;
        if (v.focus) r.focus = { x: r3(v.focus.x), y: r3(v.focus.y) };
        if (v.zoom) r.motionZoom = v.zoom;
        if (kind === "video" && v.crop) r.crop = v.crop;
        if (kind === "video" && v.frame) r.frame = v.frame;
        if (own && kind === "video") {
          if (v.selfSound) {
            r.mute = false;
            r.gain = 1;
          } else if (input.montage?.role === "directions" && !scene.text.trim()) {
            r.mute = false;
            r.gain = 1;
          } else if (ambience > 0) {
            r.mute = false;
            r.gain = Math.min(1, ambience);
          }
        } else if (v.selfSound && kind === "video") {
          r.mute = false;
          r.gain = 1;
        }
        mine.push(r);
      }
    };
    if (v.shots && v.shots.length > 1) {
      for (const e of montageEntries(v.shots, L, input.montage?.pace)) {
        const shot = v.shots[e.shot]!;
        const fits =
          shot.durationSec === undefined ||
          (shot.startSec ?? 0) + e.offset + e.sec <= shot.durationSec;
        const start = (shot.startSec ?? 0) + (fits ? e.offset : 0);
        push(
          shot.file,
          shot.kind,
          shot.durationSec,
          shot.kind === "video" ? start : undefined,
          e.sec,
          shot.motion,
          shot.own === true,
        );
      }
    } else push(v.file, v.kind, v.durationSec, v.startSec, L, v.motion, v.own === true);
    if (mine.length > 1) looped.push(scene.id);
    ranges.push(...mine);
  });
  const frame = ["9:16", "1:1", "4:5", "16:9"].includes(input.ratio)
    ? ratioFrame(input.ratio)
    : frameSize(input.ratio);
  const output: OutputSpec = {
    width: frame.width,
    height: frame.height,
    fps: input.fps ?? 30,
    fit: "crop-center",
  };
  if (input.branding?.grade) output.grade = input.branding.grade;
  if (input.branding?.color) output.color = input.branding.color;
  const edl: Edl = {
    version: 1,
    sources,
    ranges,
    output: { ...output, ...input.output },
    audio: { fadeMs: 30, loudnorm: true },
  };
  const total = edlTotal(edl);
  edl.overlays = orderOverlays(
    [],
    [...(input.cards ?? []), ...(input.branding?.overlays ?? []), ...(input.captions ?? [])],
    total,
  );
  const voice: VoiceClip[] = [];
  scenes.forEach((s, i) => {
    const t = timings[i]!;
    if (s.text.trim() && s.voice && !s.selfVoice && t.voiceAt < total)
      voice.push({ file: s.voice.path, at: t.voiceAt });
  });
  if (voice.length) edl.voice = voice;
  if (input.branding?.intro) edl.intro = input.branding.intro;
  if (input.branding?.outro) edl.outro = input.branding.outro;
  if (input.branding?.music) {
    edl.music = {
      ...input.branding.music,
      speech: timings
        .filter((t) => t.voiceSec > 0)
        .map((t) => ({ start: t.voiceAt, end: r3(t.voiceAt + t.voiceSec) })),
    };
  }
  Object.assign(edl, fitToClip(input.branding, total));
  const problems = validateEdl(edl);
  if (problems.length) throw buildError("invalid_edl", describeEdlProblems(problems));
  return { edl, timings, looped };
}

/** A voice line's character timings, from whichever spelling the voice record stored. */
interface CharTimings {
  chars: string[];
  starts: number[];
  ends?: number[];
}

function readAlignment(value: unknown): CharTimings | undefined {
  if (!isJsonRecord(value)) return undefined;
  const chars = (value.characters ?? value.chars) as unknown;
  const starts = (value.character_start_times_seconds ??
    value.starts ??
    value.characterStartTimesSeconds) as unknown;
  const ends = (value.character_end_times_seconds ??
    value.ends ??
    value.characterEndTimesSeconds) as unknown;
  if (!Array.isArray(chars) || !Array.isArray(starts) || chars.length !== starts.length)
    return undefined;
  return {
    chars: chars.map(String),
    starts: starts.map(Number),
    ...(Array.isArray(ends) ? { ends: ends.map(Number) } : {}),
  };
}

interface TextWord {
  text: string;
  from: number;
  to: number;
  pause: number;
  space: boolean;
}

function textWords(text: string): TextWord[] {
  const out: TextWord[] = [];
  let at = 0;
  for (const piece of text.split(/(\s+)/)) {
    if (!piece) continue;
    if (/^\s+$/.test(piece)) {
      if (out.length) {
        out[out.length - 1]!.space = true;
        out[out.length - 1]!.pause = Math.max(out[out.length - 1]!.pause, 1.2);
      }
      at += piece.length;
      continue;
    }
    for (const word of segmentThai(piece)) {
      const w: TextWord = { text: word, from: at, to: at + word.length, pause: 0, space: false };
      if (/[.!?…]$/.test(word)) w.pause = 2.5;
      else if (/\p{P}$/u.test(word)) w.pause = 1.2;
      out.push(w);
      at += word.length;
    }
  }
  return out;
}

/** A voiced scene's words timed by the voice's alignment, else spread over the voice. */
export function sceneWords(text: string, voiceSec: number, alignment?: unknown): CueWord[] {
  const words = textWords(text);
  if (words.length === 0 || !(voiceSec > 0)) return [];
  const aligned = readAlignment(alignment);
  if (aligned && aligned.chars.join("") === text) {
    return words.map((w) => {
      const start = Math.min(voiceSec, aligned.starts[w.from] ?? 0);
      const lastEnd = aligned.ends?.[w.to - 1] ?? aligned.starts[w.to - 1] ?? start;
      return {
        text: w.text,
        start: r3(start),
        end: r3(Math.min(voiceSec, Math.max(start + 0.02, lastEnd))),
      };
    });
  }
  const lead = Math.min(0.06, 0.05 * voiceSec);
  const tail = Math.min(0.12, 0.08 * voiceSec);
  const weights = words.map((w) => textLength(w.text) + w.pause);
  const total = weights.reduce((a, b) => a + b, 0) || 1;
  const span = voiceSec - lead - tail;
  let at = lead;
  return words.map((w, i) => {
    const share = (span * weights[i]!) / total;
    const speak = (span * textLength(w.text)) / total;
    const out = { text: w.text, start: r3(at), end: r3(at + Math.max(0.02, speak)) };
    at += share;
    return out;
  });
}

export interface VoiceoverCaptions {
  cues: SubtitleCue[];
  pops: KeywordPop[];
  words: CueWord[];
  timings: SceneTiming[];
}

/**
 * The captions of a voice-over clip: each voiced scene's words on the output timeline, grouped into
 * chunks at blanks that fit the style, cut into cues without length breaks; pop words from the
 * scenes' highlights after the hook; nothing in scenes whose subtitles are off.
 */
export function voiceoverCaptions(
  board: VoiceoverBoard,
  channel: Channel,
  ratio: string,
  captionsOn = true,
  speed = 1,
): VoiceoverCaptions {
  const timings = boardTimings(board, speed);
  if (!captionsOn) return { cues: [], pops: [], words: [], timings };
  const scenes = boardScenes(board);
  const subtitle = channel.style.subtitle;
  const frame = ["9:16", "1:1", "4:5", "16:9"].includes(ratio)
    ? ratioFrame(ratio)
    : frameSize(ratio);
  const style = cueStyle({
    lineBreak: subtitle.lineBreak,
    frameWidth: frame.width,
    frameHeight: frame.height,
    size: subtitle.size,
    singleLine: subtitle.singleLine === true || subtitle.lineBreak === "word",
  });
  const limit = Math.min(style.maxLineChars * style.maxLines, 1.5 * style.targetChars);
  const groups: CueWord[][] = [];
  const allWords: CueWord[] = [];
  const groupScene: string[] = [];
  scenes.forEach((scene, i) => {
    const t = timings[i]!;
    if (!scene.text.trim() || !(t.voiceSec > 0)) return;
    const words = sceneWords(scene.text, t.voiceSec, scene.voice?.alignment).map((w) => ({
      ...w,
      start: r3(t.voiceAt + w.start),
      end: r3(t.voiceAt + w.end),
    }));
    allWords.push(...words);
    const spaced = textWords(scene.text);
    let chunk: CueWord[] = [];
    let chars = 0;
    words.forEach((w, k) => {
      chunk.push(w);
      chars += textLength(w.text);
      const boundary = spaced[k]?.space === true || k === words.length - 1;
      const next = words[k + 1];
      if (boundary && (!next || chars + textLength(next.text) > limit)) {
        groups.push(chunk);
        groupScene.push(scene.id);
        chunk = [];
        chars = 0;
      }
    });
    if (chunk.length) {
      groups.push(chunk);
      groupScene.push(scene.id);
    }
    const last = groups.length - 1;
    if (last > 0 && groupScene[last - 1] === scene.id) {
      const tailChars = groups[last]!.reduce((n, w) => n + textLength(w.text), 0);
      const prevChars = groups[last - 1]!.reduce((n, w) => n + textLength(w.text), 0);
      if (tailChars < style.minChars && tailChars + prevChars <= limit) {
        groups[last - 1]!.push(...groups[last]!);
        groups.pop();
        groupScene.pop();
      }
    }
  });
  const options = {
    ...cueOptions({ verbatim: true, keepTerms: keepTerms(channel) }),
    style,
    fillers: [],
    repeats: "keep" as const,
    breaks: false,
  };
  let cues = buildCues(groups, options);
  const highlights = scenes.flatMap((s) => s.highlights);
  const hookSec =
    highlights.length === 0 && /hook/i.test(scenes[0]?.beat ?? "") ? (timings[0]?.end ?? 0) : 0;
  let pops = pickKeywords(allWords, {
    ...(highlights.length ? { keywords: highlights, max: highlights.length } : {}),
    avoidBeforeSec: hookSec,
    durationSec: timings.at(-1)?.end ?? 0,
  });
  const off = new Set(scenes.filter((s) => s.subtitles === false).map((s) => s.id));
  if (off.size) {
    const sceneAt = (t: number) => timings.find((x) => t >= x.start && t < x.end)?.sceneId ?? "";
    cues = cues.filter((c) => !off.has(sceneAt(c.start)));
    pops = pops.filter((p) => !off.has(sceneAt(p.start)));
  }
  return { cues, pops, words: allWords, timings };
}
