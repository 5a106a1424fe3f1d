// Picture clips: which footage is speech and which is only pictures, the steady stretch of a
// clip worth showing, a guessed description when the AI has not looked yet, and the catalogue
// lines that tell the AI what each picture clip shows.
import { thAi } from "../../i18n/thAi";
import type { FootageItem, Word } from "../project/types";
import { sanitizePromptList, sanitizePromptText } from "../ai/sanitize";
import { tokenize } from "../thai";
import { cutToLimit } from "../thai/graphemes";

export const SHOTS = ["close-up", "wide", "hands", "product", "person", "screen", "other"] as const;
export type Shot = (typeof SHOTS)[number];

export interface Stretch {
  start: number;
  end: number;
}

/** A picture clip as the AI sees it. */
export interface PictureClip {
  id: string;
  name: string;
  durationSec: number;
  best: Stretch;
  description: string;
  tags: string[];
  shot: Shot;
  /** `low` when the description is only a guess from the file name and motion. */
  confidence: "high" | "low";
}

const round2 = (value: number): number => Math.round(value * 100) / 100;

// ---------------------------------------------------------------------------------------------
// Speech or pictures

export interface SpeechFacts {
  kind: "speech" | "visual";
  speechSec: number;
  words: number;
}

/**
 * The number of spoken words of a transcript: the letter or digit segments of its spoken words'
 * text. Every count of a clip's words the page shows is this one.
 */
export function spokenWordCount(words: readonly Word[]): number {
  const text = words
    .filter((word) => (word.type ?? "word") === "word")
    .map((word) => word.text)
    .join(" ");
  return tokenize(text).filter((token) => token.kind !== "space" && token.kind !== "punct").length;
}

/**
 * The speech facts of a clip from its transcript: spoken seconds (the union of the words, gaps
 * under 0.25 s merged), the number of spoken words, and the kind that follows from them.
 */
export function speechFacts(words: readonly Word[], clipSec: number): SpeechFacts {
  const spans = words
    .filter((word) => (word.type ?? "word") === "word" && word.end > word.start)
    .map((word) => ({ start: word.start, end: word.end }))
    .sort((a, b) => a.start - b.start);
  let speech = 0;
  let current: Stretch | undefined;
  for (const span of spans) {
    if (current && span.start - current.end < 0.25) {
      current.end = Math.max(current.end, span.end);
      continue;
    }
    if (current) speech += current.end - current.start;
    current = { ...span };
  }
  if (current) speech += current.end - current.start;
  const count = spokenWordCount(words);
  const speechSec = round2(speech);
  const isSpeech = speechSec >= 3 && count >= 6 && (speechSec >= 0.2 * clipSec || speechSec >= 8);
  return { kind: isSpeech ? "speech" : "visual", speechSec, words: count };
}

/** The footage's kind counts as a short Thai summary. */
export function footageKindSummary(
  items: readonly Pick<FootageItem, "visual">[],
  unchecked = 0,
): string {
  const speech = items.filter((item) => item.visual?.kind === "speech").length;
  const pictures = items.filter((item) => item.visual?.kind === "visual").length;
  const t = thAi.pictures;
  return [
    t.clips(items.length),
    t.speech(speech),
    t.pictures(pictures),
    ...(unchecked > 0 ? [t.unchecked(unchecked)] : []),
  ].join(" · ");
}

// ---------------------------------------------------------------------------------------------
// The stretch worth showing

/** The whole clip less min(0.3 s, 5 % of it) at each end. */
export function defaultBest(clipSec: number): Stretch {
  const length = Math.max(0, clipSec);
  const margin = round2(Math.min(0.3, 0.05 * length));
  return { start: margin, end: round2(length - margin) };
}

export interface MotionSample {
  t: number;
  motion: number;
  blur?: number;
}

function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}

/**
 * The steady stretch of a clip from its visual-scan samples: shaking or blurred samples are
 * skipped from both ends. Too short a stretch, or too few samples, falls back to the default.
 */
export function bestFromSamples(samples: readonly MotionSample[], clipSec: number): Stretch {
  const fallback = defaultBest(clipSec);
  const inside = samples
    .filter((sample) => sample.t >= 0 && sample.t <= clipSec)
    .sort((a, b) => a.t - b.t);
  if (inside.length < 3) return fallback;
  const motionLimit = Math.max(2.5 * median(inside.slice(1).map((s) => s.motion)), 18);
  const blurs = inside.flatMap((s) => (typeof s.blur === "number" ? [s.blur] : []));
  const blurLimit = blurs.length >= 3 ? 1.35 * median(blurs) : Infinity;
  const bad = inside.map((sample, index) => {
    // The first sample has no frame before it to compare with; it takes the second's motion.
    const motion = index === 0 ? inside[1]!.motion : sample.motion;
    return motion > motionLimit || (typeof sample.blur === "number" && sample.blur > blurLimit);
  });
  const first = bad.indexOf(false);
  const last = bad.lastIndexOf(false);
  if (first === -1) return fallback;
  const start = Math.max(fallback.start, inside[first]!.t);
  const end = Math.min(fallback.end, inside[last]!.t + 0.25);
  if (end - start < Math.min(1.5, clipSec / 2)) return fallback;
  return { start: round2(start), end: round2(end) };
}

export type MotionClass = "unknown" | "still" | "moving" | "fast";

export function motionClass(samples: readonly MotionSample[]): MotionClass {
  if (samples.length < 3) return "unknown";
  const m = median(samples.map((sample) => sample.motion));
  return m < 3 ? "still" : m < 12 ? "moving" : "fast";
}

// ---------------------------------------------------------------------------------------------
// Guessed descriptions

const CAMERA_NAME = /^(?:(?:IMG|DSC|DJI|PXL|MVI|GOPR|VID|MOV|C)[_-]?\d{3,}|\d{6,})\w*$/i;

const SHOT_PATTERNS: readonly { pattern: RegExp; tag: string; shot?: Shot }[] = [
  { pattern: /close|macro|detail|ใกล้/i, tag: "ภาพใกล้", shot: "close-up" },
  { pattern: /wide|pano|establish|กว้าง/i, tag: "ภาพกว้าง", shot: "wide" },
  { pattern: /hand|มือ/i, tag: "มือ", shot: "hands" },
  { pattern: /product|item|สินค้า|ชิ้นงาน/i, tag: "สินค้า", shot: "product" },
  { pattern: /screen|record|จอ/i, tag: "หน้าจอ", shot: "screen" },
  { pattern: /b-?roll|cutaway/i, tag: "B-roll" },
];

/** The file name without its folder and extension. */
export function baseName(name: string): string {
  const file = name.split(/[\\/]/).pop() ?? name;
  const dot = file.lastIndexOf(".");
  return dot > 0 ? file.slice(0, dot) : file;
}

/** A description guessed from the file name, the length and the motion (no AI yet). */
export function guessDescription(
  name: string,
  clipSec: number,
  samples: readonly MotionSample[] = [],
): Pick<PictureClip, "description" | "tags" | "shot" | "confidence"> {
  const base = baseName(name);
  const named = base !== "" && !CAMERA_NAME.test(base);
  const motion = motionClass(samples);
  const motionText = motion === "unknown" ? undefined : thAi.pictures.motion[motion];
  const parts = [
    named ? thAi.pictures.namedClip(base.replace(/[_-]+/g, " ").trim()) : thAi.pictures.unnamedClip,
    thAi.pictures.seconds(Math.round(clipSec)),
    ...(motionText ? [motionText] : []),
  ];
  const tags: string[] = [thAi.pictures.pictureTag];
  let shot: Shot = "other";
  for (const { pattern, tag, shot: patternShot } of SHOT_PATTERNS) {
    if (!named || !pattern.test(base)) continue;
    tags.push(tag);
    if (patternShot && shot === "other") shot = patternShot;
  }
  if (motionText) tags.push(motionText);
  return { description: parts.join(" · "), tags, shot, confidence: "low" };
}

/** A speech clip offered as a picture: the creator talking, with the start of what they say. */
export function speakerPicture(speech: string): Pick<PictureClip, "description" | "tags" | "shot"> {
  const start = cutToLimit(speech.replace(/\s+/g, " ").trim(), 60);
  return {
    description: `${thAi.pictures.speaker} "${start}"`,
    tags: [thAi.pictures.speakerTag],
    shot: "person",
  };
}

/** The picture clip of a footage item (its stored look, else a guess). */
export function pictureClipOf(item: FootageItem, samples?: readonly MotionSample[]): PictureClip {
  const durationSec = Math.max(0, item.media?.durationSec ?? 0);
  const visual = item.visual;
  const best =
    visual?.best && visual.best.end > visual.best.start
      ? visual.best
      : samples
        ? bestFromSamples(samples, durationSec)
        : defaultBest(durationSec);
  const described = typeof visual?.description === "string" && visual.description.trim() !== "";
  const guess = described ? undefined : guessDescription(item.name, durationSec, samples);
  return {
    id: item.id,
    name: item.name,
    durationSec,
    best,
    description: described ? visual!.description!.trim() : guess!.description,
    tags: described ? [...(visual?.tags ?? [])] : guess!.tags,
    shot: (SHOTS as readonly string[]).includes(visual?.shot ?? "")
      ? (visual!.shot as Shot)
      : (guess?.shot ?? "other"),
    confidence: described ? (visual?.confidence ?? "high") : "low",
  };
}

/**
 * Where the n-th use (from 0) of a clip for a line of `lineSec` seconds falls: lines cut the
 * best stretch into slots, and later uses take later slots.
 */
export function nthUse(best: Stretch, n: number, lineSec: number): Stretch {
  const bestLength = Math.max(0, best.end - best.start);
  const length = Math.max(0.5, Math.min(lineSec, bestLength));
  const slots = Math.max(1, Math.floor(bestLength / length));
  const slot = n % slots;
  const start = best.start + slot * length;
  return { start: round2(start), end: round2(Math.min(best.end, start + length)) };
}

const oneDecimal = (value: number): string => (Math.round(value * 10) / 10).toFixed(1);

/**
 * One catalogue line: "[V id] name · 8.0s · best 0.3–7.7s · shot · description · tags: …". The
 * name, description and tags are the creator's (or come from their files): data, sanitised.
 */
export function catalogueLine(clip: PictureClip): string {
  const tags = sanitizePromptList(clip.tags, 30, 8);
  const parts = [
    `${oneDecimal(clip.durationSec)}s`,
    `best ${oneDecimal(clip.best.start)}–${oneDecimal(clip.best.end)}s`,
    clip.shot,
    `${sanitizePromptText(clip.description, 200)}${clip.confidence === "low" ? " (guessed from the file, not seen)" : ""}`,
    ...(tags.length > 0 ? [`tags: ${tags.join(", ")}`] : []),
  ];
  return `[V ${sanitizePromptText(clip.id, 64)}] ${sanitizePromptText(clip.name, 80)} · ${parts.join(" · ")}`;
}
