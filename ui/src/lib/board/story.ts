// The story step's own rules: choosing stories and their sizes, the footer's count, the shot
// tiles of a story card, the suggested clip length from the footage, and the highlight search's
// choice of count and length with its checks against the longest recording.
import type {
  FootageItem,
  Highlight,
  Project,
  Ratio,
  StoryOption,
  StoryShot,
} from "../project/types";
import { thBoard } from "../../i18n/thBoard";
import { isJsonRecord } from "../json/record";
import { ellipsize } from "../thai/graphemes";

export const STORY_RATIOS: readonly Ratio[] = ["9:16", "1:1", "4:5", "16:9"];

/** Selecting a story without sizes gives it the brief's size; a second press clears it. */
export function toggleStory(option: StoryOption, briefRatio: Ratio): StoryOption {
  if (option.selected) return { ...option, selected: false };
  return {
    ...option,
    selected: true,
    ratios: option.ratios.length === 0 ? [briefRatio] : option.ratios,
  };
}

/** A size toggled on a story; the story stays chosen while any size remains or when it was. */
export function toggleStoryRatio(option: StoryOption, ratio: Ratio): StoryOption {
  const ratios = option.ratios.includes(ratio)
    ? option.ratios.filter((r) => r !== ratio)
    : STORY_RATIOS.filter((r) => r === ratio || option.ratios.includes(r));
  return { ...option, ratios, selected: ratios.length > 0 || option.selected };
}

/** The footer: stories chosen with at least one size, and the outputs they make. */
export function storyCount(options: readonly StoryOption[]): { stories: number; outputs: number } {
  const chosen = options.filter((o) => o.selected && o.ratios.length > 0);
  return { stories: chosen.length, outputs: chosen.reduce((n, o) => n + o.ratios.length, 0) };
}

/** Up to 8 tiles; more than 8 shots show the first 7 and a tile counting the rest. */
export function shotTiles(shots: readonly StoryShot[]): { tiles: StoryShot[]; more: number } {
  if (shots.length <= 8) return { tiles: [...shots], more: 0 };
  return { tiles: shots.slice(0, 7), more: shots.length - 7 };
}

/** The transcribed speech and picture clips of the footage, when every clip is settled. */
export interface LengthSuggestion {
  speechSec: number;
  suggested: number;
  capacity: number;
}

const SETTLED = new Set(["done", "no-audio", "error"]);

/**
 * The suggested clip length: only when no clip still waits for or runs its transcription and
 * every transcribed or silent clip has its kind; without speech, none. The first of 90, 60, 30
 * and 15 that is at most 80 % of the speech (else 15); the capacity is the speech plus 3 s per
 * picture clip.
 */
export function suggestLength(footage: readonly FootageItem[]): LengthSuggestion | null {
  const items = footage.filter((f) => !!f.media);
  if (items.length === 0) return null;
  if (items.some((f) => !SETTLED.has(f.transcriptStatus))) return null;
  const settled = items.filter(
    (f) => f.transcriptStatus === "done" || f.transcriptStatus === "no-audio",
  );
  if (settled.some((f) => !f.visual)) return null;
  const speech = settled.filter((f) => f.visual?.kind === "speech");
  const pictures = settled.filter((f) => f.visual?.kind === "visual").length;
  const speechSec = speech.reduce((sum, f) => sum + (f.visual?.speechSec ?? 0), 0);
  if (speechSec <= 0) return null;
  const suggested = [90, 60, 30, 15].find((n) => n <= speechSec * 0.8) ?? 15;
  return { speechSec, suggested, capacity: speechSec + 3 * pictures };
}

const NEW_PROJECT_TITLE = "โปรเจกต์ใหม่";

/** The brief's topic and note as one text, the way the creator edits them. */
export function briefText(brief: Pick<Project["brief"], "topic" | "note">): string {
  return [brief.topic, brief.note].filter(Boolean).join("\n");
}

/**
 * The project after the brief's text was edited: the whole text becomes the topic and the note
 * is emptied (an override note that only repeated it goes too); while the title is still the new
 * project's or the old topic's first line, it follows the new first line.
 */
export function withBriefText(project: Project, text: string): Project {
  const firstLine = (project.brief.topic.split("\n")[0] ?? "").trim();
  const follows = project.title === NEW_PROJECT_TITLE || project.title === firstLine;
  const override = { ...project.override };
  if (override.note !== undefined && override.note === project.brief.note) delete override.note;
  const nextFirst =
    text
      .split("\n")
      .find((line) => line.trim() !== "")
      ?.trim() ?? "";
  return {
    ...project,
    brief: { ...project.brief, topic: text, note: "" },
    override,
    ...(follows && nextFirst ? { title: nextFirst } : {}),
  };
}

/** The collapsed brief line's topic: the first line, at most 40 characters with "…". */
export function briefHeadline(project: Pick<Project, "brief">): string | null {
  const first = (project.brief.topic ?? "").split("\n")[0]?.trim() ?? "";
  if (!first) return null;
  return ellipsize(first, 40, 40);
}

// ---------------------------------------------------------------------------------------------
// Highlight search

export type HighlightLength = "short" | "mid" | "long" | "xl" | "custom";

export const HIGHLIGHT_PRESETS: Readonly<
  Record<Exclude<HighlightLength, "custom">, { min: number; max: number }>
> = {
  short: { min: 15, max: 30 },
  mid: { min: 30, max: 60 },
  long: { min: 60, max: 180 },
  xl: { min: 180, max: 600 },
};

export const HIGHLIGHT_COUNTS = [3, 5, 8, 10] as const;
export const MAX_HIGHLIGHTS = 30;
export const MAX_CUSTOM_SEC = 1200;

export interface HighlightChoice {
  count: number | "auto";
  length: HighlightLength;
  minSec?: number;
  maxSec?: number;
}

/** The default: 5 segments and the preset matching the channel's clip length. */
export function defaultHighlightChoice(
  channelLengthSec: number | null | undefined,
): HighlightChoice {
  const n = channelLengthSec ?? 0;
  const length: HighlightLength =
    !n || n <= 0 ? "mid" : n <= 30 ? "short" : n <= 60 ? "mid" : n <= 180 ? "long" : "xl";
  return { count: 5, length };
}

/** A stored choice read back, or null when there is none that makes sense. */
export function readHighlightChoice(value: unknown): HighlightChoice | null {
  if (!isJsonRecord(value)) return null;
  const v = value;
  const count =
    v.count === "auto"
      ? "auto"
      : typeof v.count === "number" && v.count >= 1 && v.count <= MAX_HIGHLIGHTS
        ? Math.round(v.count)
        : null;
  const length = typeof v.length === "string" && v.length in { ...HIGHLIGHT_PRESETS, custom: 1 };
  if (count === null || !length) return null;
  const choice: HighlightChoice = { count, length: v.length as HighlightLength };
  if (typeof v.minSec === "number") choice.minSec = v.minSec;
  if (typeof v.maxSec === "number") choice.maxSec = v.maxSec;
  return choice;
}

/** A duration as "N วิ", "N นาที" or "N นาที M วิ" (whole seconds). */
export function durationText(seconds: number): string {
  const s = Math.max(0, Math.round(seconds));
  const m = Math.floor(s / 60);
  const r = s % 60;
  if (m === 0) return `${r} วิ`;
  return r === 0 ? `${m} นาที` : `${m} นาที ${r} วิ`;
}

/** A range: "a–b วิ" under a minute, "a–b นาที" in whole minutes, else two durations. */
export function rangeText(min: number, max: number): string {
  const a = Math.round(min);
  const b = Math.round(max);
  if (b < 60) return `${a}–${b} วิ`;
  if (a % 60 === 0 && b % 60 === 0) return `${a / 60}–${b / 60} นาที`;
  return `${durationText(a)} – ${durationText(b)}`;
}

export type RangeCheck = { ok: true; min: number; max: number } | { ok: false; message: string };

/**
 * The length range a choice asks for, checked against the longest transcribed source (`longest`
 * seconds; 0 or less when unknown): a range the longest source cannot hold is refused; one
 * reaching past it ends at the source's whole seconds.
 */
export function highlightRange(choice: HighlightChoice, longest: number): RangeCheck {
  const T = thBoard.highlights;
  let min: number;
  let max: number;
  if (choice.length === "custom") {
    min = Number(choice.minSec);
    max = Number(choice.maxSec);
    if (!Number.isFinite(min) || !Number.isFinite(max)) return { ok: false, message: T.notNumbers };
    if (min < 5) return { ok: false, message: T.minTooShort };
    if (max <= min) return { ok: false, message: T.maxNotAbove };
    if (max > MAX_CUSTOM_SEC) return { ok: false, message: T.maxTooLong };
    if (longest > 0 && min > longest) {
      return { ok: false, message: T.longestShorterAsked(durationText(longest)) };
    }
  } else {
    ({ min, max } = HIGHLIGHT_PRESETS[choice.length]);
    if (longest > 0 && min > longest) {
      return { ok: false, message: T.longestShorterPreset(durationText(longest)) };
    }
  }
  if (longest > 0 && longest >= min && longest < max) {
    max = Math.max(min + 1, Math.floor(longest));
  }
  return { ok: true, min, max };
}

/** A custom count, 1 to 30, or the message saying so. */
export function checkCount(value: string | number): number | string {
  const n = typeof value === "number" ? value : Number(value.trim());
  if (!Number.isInteger(n) || n < 1 || n > MAX_HIGHLIGHTS) return thBoard.highlights.badCount;
  return n;
}

/** Highlights in score order (best first). */
export function rankedHighlights(highlights: readonly Highlight[]): Highlight[] {
  return [...highlights].sort((a, b) => (b.score ?? 0) - (a.score ?? 0));
}

/** The phrase that moving one edge by one phrase lands on, or null when the move is not offered. */
export function movedEdge(
  phraseIds: readonly string[],
  first: string,
  last: string,
  edge: "start" | "end",
  step: -1 | 1,
): string | null {
  const a = phraseIds.indexOf(first);
  const b = phraseIds.indexOf(last);
  if (a < 0 || b < 0) return null;
  const at = (edge === "start" ? a : b) + step;
  if (at < 0 || at >= phraseIds.length) return null;
  if (edge === "start" ? at > b : at < a) return null;
  return phraseIds[at]!;
}
