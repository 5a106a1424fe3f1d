// The pure rules of voice-over clips: splitting a pasted script into scenes word for word, which
// lines still need a voice, the voice length check against the clip's target, and new clip
// records.
import { pageError } from "../bridge/errors";
import { thVoiceover as T } from "../i18n/thVoiceover";
import { boardTimings } from "../lib/edl/voiceover";
import { channelContext } from "../lib/ai/context";
import { effectiveSettings } from "../lib/ai/effective";
import type {
  Channel,
  Clip,
  FootageItem,
  Project,
  VoiceoverBoard,
  VoiceoverScene,
} from "../lib/project/types";
import type { MontageLine } from "../lib/story/montage";
import { pictureClipOf } from "../lib/story/pictures";
import { segmentThai, textLength } from "../lib/thai";
import { voiceoverBeats, type VoiceoverRequest } from "../lib/writing/voiceover";
import { isJsonRecord, type JsonRecord } from "../lib/json/record";
import { ellipsize } from "../lib/thai/graphemes";

const r3 = (x: number) => Math.round(x * 1000) / 1000;

// ---------------------------------------------------------------------------------------------
// Splitting a pasted script

const BULLET = /^[-•*·▪●◦–—]\s*/u;
const LIST_NUMBER = /^\d+[.)]/u;
const BULLET_CHARS = /[-•*·▪●◦–—]/gu;
const MIN_PIECE = 14;
const MAX_PIECE = 110;

/** Cuts a long sentence at word boundaries; the last space wins when it lies past 40 %. */
function splitLong(sentence: string, words: (text: string) => string[]): string[] {
  const out: string[] = [];
  let rest = sentence;
  while (textLength(rest) > MAX_PIECE) {
    const tokens = words(rest);
    let piece = "";
    let used = 0;
    for (const token of tokens) {
      if (piece !== "" && textLength(piece + token) > MAX_PIECE) break;
      piece += token;
      used += 1;
    }
    if (used === 0 || used === tokens.length) break;
    const space = piece.lastIndexOf(" ");
    const cut = space > 0.4 * piece.length ? space : piece.length;
    out.push(piece.slice(0, cut).trim());
    rest = (piece.slice(cut) + tokens.slice(used).join("")).trim();
  }
  if (rest.trim() !== "") out.push(rest.trim());
  return out;
}

/** Joins short sentences until each reaches the minimum; a short tail joins the last one. */
function joinShort(parts: readonly string[]): string[] {
  const out: string[] = [];
  let current = "";
  for (const part of parts) {
    current = current ? `${current} ${part}` : part;
    if (textLength(current) >= MIN_PIECE) {
      out.push(current);
      current = "";
    }
  }
  if (current) {
    if (out.length > 0) out[out.length - 1] = `${out[out.length - 1]} ${current}`;
    else out.push(current);
  }
  return out;
}

function paragraphsOf(text: string): string[] {
  const paragraphs: string[] = [];
  let current = "";
  const flush = () => {
    if (current.trim()) paragraphs.push(current.trim());
    current = "";
  };
  for (const raw of text.split(/\r?\n/u)) {
    const line = raw.trim();
    if (line === "") {
      flush();
      continue;
    }
    if (BULLET.test(line) || LIST_NUMBER.test(line)) {
      flush();
      const item = line.replace(BULLET, "").trim();
      if (item) paragraphs.push(item);
      continue;
    }
    current = current ? `${current} ${line}` : line;
    if (textLength(current) >= MIN_PIECE) flush();
  }
  flush();
  return paragraphs;
}

const compact = (text: string): string =>
  text.normalize("NFC").replace(/\s+/gu, "").replace(BULLET_CHARS, "");

export interface SplitOptions {
  /** The word segmentation of long sentences (Thai words by default). */
  words?: (text: string) => string[];
}

/**
 * A pasted script as narration pieces, every word kept: paragraphs, then sentences of at least 14
 * characters, long ones cut at words. Pieces that would not give back the script's own letters
 * stop the flow before anything else happens.
 */
export function splitScript(text: string, options: SplitOptions = {}): string[] {
  const pieces = scriptPieces(text, options);
  if (pieces.length === 0) throw pageError("invalid_request", T.split.empty);
  if (mismatchAt(text, pieces) !== null) throw pageError("internal", T.split.mismatch);
  return pieces;
}

/**
 * Where the pieces stop giving back the script's letters: the 1-based position in the script's
 * letters (spaces and bullets left out), or null when every letter is there.
 */
export function mismatchAt(text: string, pieces: readonly string[]): number | null {
  const want = [...compact(text)];
  const got = [...compact(pieces.join(""))];
  for (let i = 0; i < Math.max(want.length, got.length); i++) {
    if (want[i] !== got[i]) return i + 1;
  }
  return null;
}

/** The pieces of a script, unchecked. */
export function scriptPieces(text: string, options: SplitOptions = {}): string[] {
  const words = options.words ?? ((t: string) => segmentThai(t));
  const pieces: string[] = [];
  for (const paragraph of paragraphsOf(text)) {
    const sentences = paragraph
      .split(/(?<=[.!?…。！？])\s+|\s{2,}/u)
      .map((s) => s.trim())
      .filter(Boolean);
    for (const sentence of joinShort(sentences)) pieces.push(...splitLong(sentence, words));
  }
  return pieces;
}

const UNIT =
  /\d[\d,.]*\s*(?:%|เปอร์เซ็นต์|บาท|เท่า|ล้าน|พัน|หมื่น|แสน|คน|ครั้ง|นาที|ชั่วโมง|วัน|ปี|x\b)|[$฿]\s*\d/iu;
const NUMBERED = /(?:ข้อที่|ขั้นตอนที่|ขั้นที่|อันดับ)\s*\d/u;
const QUOTES = /["“”«»「」]/u;
const COMPARE = /\bvs\.?\b|\bversus\b|เทียบกับ|ต่างกับ|ดีกว่า|แย่กว่า|แทนที่จะ|ก่อน.*หลัง/iu;

/** A line that reads like a graphic card: numbers with units, lists, quotes, comparisons. */
export function readsLikeCard(line: string): boolean {
  return (
    UNIT.test(line) ||
    LIST_NUMBER.test(line.trim()) ||
    NUMBERED.test(line) ||
    QUOTES.test(line) ||
    COMPARE.test(line)
  );
}

/** Scenes `p1`, `p2`, … of the pieces: hook first, closer last. */
export function pastedScenes(pieces: readonly string[]): VoiceoverScene[] {
  return pieces.map((text, i) => {
    const beat = i === 0 ? "HOOK" : i === pieces.length - 1 && i > 0 ? "CLOSER" : "POINT";
    return {
      id: `p${i + 1}`,
      beat,
      kind: beat.toLowerCase(),
      text,
      highlights: [],
      query: "",
      visualHint: readsLikeCard(text) ? "card" : "stock",
    };
  });
}

// ---------------------------------------------------------------------------------------------
// Script montages told over the creator's footage

const MONTAGE_STRETCH_SEC = 3;

/**
 * The scenes of a script montage: each line shows its shots in turn, every shot from its start
 * to its end stretched by up to 3 s inside the clip's best window (so a voice a little longer
 * than planned still has picture); a line without narration holds for its target length, else
 * for its shots. Shots of clips no longer in the project are left out, and so is a line left
 * without any.
 */
export function montageScenes(
  lines: readonly MontageLine[],
  footage: readonly FootageItem[],
): VoiceoverScene[] {
  const byId = new Map(footage.map((item) => [item.id, item]));
  const scenes: VoiceoverScene[] = [];
  for (const line of lines) {
    const shots: { visual: JsonRecord; sec: number }[] = [];
    const planned = line.shots.length > 0 ? line.shots : [line];
    for (const shot of planned) {
      const item = byId.get(shot.clipId);
      if (!item?.media?.path || !(shot.end > shot.start)) continue;
      const best = pictureClipOf(item).best;
      const end = Math.max(shot.end, Math.min(shot.end + MONTAGE_STRETCH_SEC, best.end));
      const relPath = typeof item.media.relPath === "string" ? item.media.relPath : item.media.path;
      shots.push({
        visual: {
          source: "own",
          kind: "video",
          path: item.media.path,
          relPath,
          width: item.media.width,
          height: item.media.height,
          startSec: r3(shot.start),
          durationSec: r3(end),
          label: item.name,
          key: `own-${shot.clipId}@${shot.start}`,
          data: { sourceId: shot.clipId, end: r3(end) },
        },
        sec: r3(shot.end - shot.start),
      });
    }
    if (shots.length === 0) continue;
    const spoken = line.text.trim() !== "";
    const hold = line.targetSec > 0 ? line.targetSec : shots.reduce((sum, s) => sum + s.sec, 0);
    scenes.push({
      id: `fv${scenes.length + 1}`,
      beat: line.beat,
      text: line.text,
      highlights: [],
      query: "",
      visualHint: "own",
      visual: shots[0]!.visual,
      ...(shots.length > 1 ? { shots } : {}),
      ...(spoken ? {} : { holdSec: r3(hold) }),
      ...(line.direction ? { direction: line.direction } : {}),
      ...(line.onScreenText ? { onScreenText: line.onScreenText } : {}),
    });
  }
  return scenes;
}

// ---------------------------------------------------------------------------------------------
// Voices

/** The voice file's line id: clip id, "_" and the scene id made safe, at most 48 characters. */
export function voiceLineId(clipId: string, sceneId: string): string {
  return `${clipId}_${sceneId}`.replace(/[^A-Za-z0-9_-]/gu, "_").slice(0, 48);
}

export const sceneText = (scene: JsonRecord): string =>
  typeof scene.text === "string" ? scene.text : "";

/** A scene to be voiced whose voice is missing or was made for other text or settings. */
export function needsVoice(scene: JsonRecord, keyOf: (text: string) => string): boolean {
  if (scene.selfVoice === true) return false;
  const text = sceneText(scene);
  if (!text.trim()) return false;
  const voice = isJsonRecord(scene.voice) ? scene.voice : undefined;
  if (!voice || typeof voice.path !== "string" || !voice.path) return true;
  return voice.key !== keyOf(text);
}

/** The scenes that have a voice, made for another text or other settings than `keyOf`'s. */
export function staleVoiceIds(
  scenes: readonly JsonRecord[],
  keyOf: (text: string) => string,
): string[] {
  return scenes.flatMap((scene) =>
    isJsonRecord(scene.voice) && needsVoice(scene, keyOf) ? [String(scene.id)] : [],
  );
}

// ---------------------------------------------------------------------------------------------
// Voice length check

export interface LengthTarget {
  sec: number;
  auto: boolean;
}

/**
 * The length a voice-over clip aims at: its own trim target, else none for a pasted script or a
 * project whose script leads (the words set the length), else the length setting in effect.
 */
export function voiceLengthTarget(
  project: Project,
  channel: Channel | null,
  clip: Clip,
): LengthTarget | null {
  const trim = clip.tightness?.trim?.targetSec;
  if (typeof trim === "number" && trim > 0) return { sec: trim, auto: false };
  if (clip.pastedScript !== undefined || project.startMode === "pasted-script") return null;
  if (project.startMode === "script") return null;
  const sec = effectiveSettings(channel, project, clip).lengthSec.value;
  return typeof sec === "number" && sec > 0 ? { sec, auto: false } : null;
}

export interface LengthCheck {
  state: "over" | "short" | "fit";
  blocking: boolean;
  estimateSec: number;
  message: string | null;
}

/** The narration's estimated length against the target (within max(3 s, 20 %)). */
export function voiceLengthCheck(
  board: VoiceoverBoard,
  target: LengthTarget | null,
  speed = 1,
): LengthCheck | null {
  const scenes = (board.scenes ?? []).filter(isJsonRecord);
  if (!target || !(target.sec > 0) || !scenes.some((s) => sceneText(s).trim())) return null;
  const estimate = boardTimings(board, speed).at(-1)?.end ?? 0;
  const seconds = Math.round(estimate);
  const tolerance = Math.max(3, 0.2 * target.sec);
  const targetText = target.auto ? T.length.auto(target.sec) : T.length.fixed(target.sec);
  const blocking = estimate > 2 * target.sec;
  if (estimate > target.sec + tolerance) {
    return {
      state: "over",
      blocking,
      estimateSec: estimate,
      message:
        T.length.over(seconds, targetText) +
        (blocking ? T.length.blocking : "") +
        T.length.overAdvice,
    };
  }
  if (!target.auto && estimate < target.sec - tolerance) {
    return {
      state: "short",
      blocking,
      estimateSec: estimate,
      message: T.length.short(seconds, targetText) + T.length.shortAdvice,
    };
  }
  return { state: "fit", blocking, estimateSec: estimate, message: null };
}

// ---------------------------------------------------------------------------------------------
// Clip records

export const emptyVoiceover = (now: number): VoiceoverBoard => ({
  scenes: [],
  gapSec: 0.25,
  tailSec: 0.6,
  warnings: [],
  createdAt: now,
});

let counter = 0;

/** A new voice-over clip: its id from the time and a counter, the first free numbered title. */
export function newVoiceoverClip(
  project: Project,
  options: { id?: string; title?: string; storyOptionId?: string; now?: number } = {},
): Clip {
  const now = options.now ?? Date.now();
  counter += 1;
  const id = options.id ?? `clip-vo-${now.toString(36)}${counter.toString(36)}`;
  let title = options.title?.trim() ?? "";
  if (!title) {
    const used = new Set(project.clips.map((c) => c.title));
    let n = project.clips.length + 1;
    while (used.has(T.clipTitle(n))) n += 1;
    title = T.clipTitle(n);
  }
  return {
    id,
    storyOptionId: options.storyOptionId ?? "voiceover",
    title,
    ratios: [project.brief.ratio],
    scenes: [],
    voiceover: emptyVoiceover(now),
  };
}

/** The title of a one-click video: the first 38 characters and "…" past 40. */
export function quickTitle(text: string): string {
  const flat = text.replace(/\s+/gu, " ").trim();
  return ellipsize(flat, 40, 38);
}

/** "N BPM · ตัดทุก k จังหวะ", or the even grid's words without a tempo. */
export function beatLine(bpm: number, beatsPerShot: number): string {
  return bpm > 0 ? T.beats.tempo(Math.round(bpm), beatsPerShot) : T.beats.even;
}

// ---------------------------------------------------------------------------------------------
// What a rewrite changed

export interface DiffRun {
  kind: "same" | "removed" | "added";
  text: string;
}

/**
 * The words two texts share and where they differ: the longest common run of their tokens
 * (Thai words, spaces and everything else as they lie), as runs of kept, removed and added
 * text in reading order.
 */
export function wordDiff(
  before: string,
  after: string,
  words: (text: string) => string[] = (t) => segmentThai(t),
): DiffRun[] {
  const a = words(before);
  const b = words(after);
  const n = a.length;
  const m = b.length;
  // lcs[i][j]: the common length of a[i..] and b[j..], one row of m + 1 per token of a.
  const lcs = new Uint32Array((n + 1) * (m + 1));
  const at = (i: number, j: number) => i * (m + 1) + j;
  for (let i = n - 1; i >= 0; i--) {
    for (let j = m - 1; j >= 0; j--) {
      lcs[at(i, j)] =
        a[i] === b[j]
          ? lcs[at(i + 1, j + 1)]! + 1
          : Math.max(lcs[at(i + 1, j)]!, lcs[at(i, j + 1)]!);
    }
  }
  const runs: DiffRun[] = [];
  const push = (kind: DiffRun["kind"], text: string) => {
    const last = runs.at(-1);
    if (last?.kind === kind) last.text += text;
    else runs.push({ kind, text });
  };
  let i = 0;
  let j = 0;
  while (i < n && j < m) {
    if (a[i] === b[j]) {
      push("same", a[i]!);
      i += 1;
      j += 1;
    } else if (lcs[at(i + 1, j)]! >= lcs[at(i, j + 1)]!) push("removed", a[i++]!);
    else push("added", b[j++]!);
  }
  while (i < n) push("removed", a[i++]!);
  while (j < m) push("added", b[j++]!);
  return runs;
}

// ---------------------------------------------------------------------------------------------
// The AI's narration lines of a script

/**
 * What the AI is given to cut the script into narration lines: the script's beats (or one given
 * text), the clip's channel, the title and topic, the picture sources the project offers and the
 * channel's banned words. The storyboard prices the same request.
 */
export function voiceoverPlanRequest(
  project: Project,
  channel: Channel | null,
  clip: Clip | undefined,
  script?: string,
): VoiceoverRequest {
  const beats = script
    ? [{ beatId: "script", label: "POINT", kind: "point", text: script }]
    : voiceoverBeats(project.beats, project.script);
  return {
    context: channelContext(channel, project, clip, { brief: true, brand: true }),
    beats,
    title: project.title,
    topic: project.brief.topic,
    visualSources: [
      "stock",
      "card",
      ...(project.footage.some((f) => f.visual?.kind === "visual") ? ["own"] : []),
    ],
    bannedTerms: effectiveSettings(channel, project, clip)
      .bannedWords.value.split(/[,\n]/u)
      .map((w) => w.trim())
      .filter(Boolean),
  };
}
