// The deterministic rules of the story step: highlight segments as story options (and how a new
// highlight search merges with the kept ones), the project's story mode, a pasted script as
// beats, and a change of the brief's length.
import { thAi } from "../../i18n/thAi";
import { estimateSpeech } from "../edl/voiceover";
import { briefTargetSec, fitBeatsToTarget, readLengthSec } from "../length";
import { formatMss, scriptForBeats } from "../project/beats";
import type {
  Beat,
  Brief,
  FootageItem,
  Highlight,
  LengthPreset,
  Project,
  Ratio,
  ScriptLine,
  StoryMode,
  StoryOption,
  Tone,
} from "../project/types";
import { cutToLimit, type Phrase } from "../thai";
import { baseName } from "./pictures";

// ---------------------------------------------------------------------------------------------
// Highlights

export interface ScoreLabel {
  text: string;
  tone: Tone;
}

export function scoreLabel(score: number): ScoreLabel {
  if (score >= 80) return { text: thAi.highlights.great, tone: "green" };
  if (score >= 65) return { text: thAi.highlights.good, tone: "blue" };
  return { text: thAi.highlights.fair, tone: "plain" };
}

/** The marks of a highlight; older records scored hook, story and payoff. */
export function highlightMarks(highlight: Highlight): {
  stop?: number;
  content?: number;
  engage?: number;
} {
  const record = highlight as Highlight & { hook?: number; story?: number; payoff?: number };
  const number = (value: unknown): number | undefined =>
    typeof value === "number" && Number.isFinite(value) ? value : undefined;
  const stop = number(record.stop) ?? number(record.hook);
  const story = number(record.story);
  const payoff = number(record.payoff);
  const content =
    number(record.content) ??
    (story !== undefined && payoff !== undefined ? Math.round((story + payoff) / 2) : undefined);
  const engage = number(record.engage);
  return {
    ...(stop !== undefined ? { stop } : {}),
    ...(content !== undefined ? { content } : {}),
    ...(engage !== undefined ? { engage } : {}),
  };
}

/** The phrases of a highlight's window, in order. */
export function highlightPhrases(highlight: Highlight, phrases: readonly Phrase[]): Phrase[] {
  const ofSource = phrases.filter((phrase) => phrase.sourceId === highlight.sourceId);
  const first = ofSource.findIndex((phrase) => phrase.id === highlight.firstPhraseId);
  const last = ofSource.findIndex((phrase) => phrase.id === highlight.lastPhraseId);
  if (first === -1 || last === -1 || last < first) return [];
  return ofSource.slice(first, last + 1);
}

const HIGHLIGHT_TONES: readonly Tone[] = ["cyan", "blue", "purple", "green", "orange"];

/**
 * The story options of the selected highlights: one per highlight whose source has a
 * transcript and whose window keeps at least one phrase.
 */
export function highlightOptions(
  highlights: readonly Highlight[],
  phrasesBySource: ReadonlyMap<string, readonly Phrase[]>,
  footage: readonly FootageItem[],
  options: { ratio: Ratio; previous?: readonly StoryOption[] },
): StoryOption[] {
  const items = new Map(footage.map((item) => [item.id, item]));
  const previous = new Map((options.previous ?? []).map((option) => [option.id, option]));
  const out: StoryOption[] = [];
  for (const highlight of highlights) {
    if (!highlight.selected) continue;
    const phrases = phrasesBySource.get(highlight.sourceId);
    if (!phrases) continue;
    const window = highlightPhrases(highlight, phrases);
    if (window.length === 0) continue;
    const item = items.get(highlight.sourceId);
    const name = baseName(item?.name ?? highlight.sourceId);
    const first = window[0]!;
    const last = window[window.length - 1]!;
    const id = `hl-${highlight.id}-${first.id}-${last.id}`.replace(/[^A-Za-z0-9_-]/g, "_");
    const title = highlight.title?.trim() || name;
    const start = highlight.start;
    const end = highlight.end;
    const note = [highlight.hookLine, highlight.reason]
      .filter((text) => text && text.trim() !== "")
      .join(" · ");
    const concept = {
      id,
      title,
      beats: [
        {
          label: title,
          kind: "point",
          phraseIds: window.map((phrase) => phrase.id),
          ...(note ? { note } : {}),
        },
      ],
      gaps: [],
      clipsUsed: [highlight.sourceId],
      window: { sourceId: highlight.sourceId, start, end },
    };
    const earlier = previous.get(id);
    out.push({
      id,
      kind: `${thAi.highlights.kindPrefix}${Math.round(highlight.score)}`,
      tone: HIGHLIGHT_TONES[out.length % HIGHLIGHT_TONES.length]!,
      durationSec: Math.round(end - start),
      title,
      shortTitle: cutToLimit(title, 18),
      shots: [
        {
          label: `${name} ${formatMss(start)}`,
          ...(item?.media?.poster ? { poster: item.media.poster } : {}),
        },
      ],
      coverage: {
        level: "ok",
        text: thAi.highlights.coverage(name, formatMss(start), formatMss(end)),
      },
      outline: concept.beats.map((beat) => ({ k: beat.label, v: beat.note ?? "" })),
      selected: true,
      ratios: earlier && earlier.ratios.length > 0 ? earlier.ratios : [options.ratio],
      concept,
    });
  }
  return out;
}

const overlapShare = (a: Highlight, b: Highlight): number => {
  if (a.sourceId !== b.sourceId) return 0;
  const overlap = Math.min(a.end, b.end) - Math.max(a.start, b.start);
  const shorter = Math.min(a.end - a.start, b.end - b.start);
  return overlap > 0 && shorter > 0 ? overlap / shorter : 0;
};

/**
 * A new highlight search merged with the old list: selected highlights that already made clips
 * stay; new ones overlapping a kept one by 40 % of the shorter go; the new ones take ids of the
 * new batch, and the first three are selected only when nothing was kept.
 */
export function mergeHighlights(
  old: readonly Highlight[],
  fresh: readonly Highlight[],
  options: { batch: string; withClips: ReadonlySet<string> },
): Highlight[] {
  const kept = old.filter((highlight) => highlight.selected && options.withClips.has(highlight.id));
  const added = fresh
    .filter((candidate) => !kept.some((keep) => overlapShare(candidate, keep) >= 0.4))
    .map((candidate, index) => ({
      ...candidate,
      id: `${options.batch}-${index + 1}`,
      selected: kept.length === 0 && index < 3,
    }));
  return [...kept, ...added];
}

// ---------------------------------------------------------------------------------------------
// Story mode

/** Mostly pictures: more picture clips than speech clips among those whose kind is known. */
export function footageIsMostlyPictures(footage: readonly Pick<FootageItem, "visual">[]): boolean {
  const pictures = footage.filter((item) => item.visual?.kind === "visual").length;
  const speech = footage.filter((item) => item.visual?.kind === "speech").length;
  return pictures > speech;
}

export function projectStoryMode(project: Pick<Project, "storyMode" | "footage">): StoryMode {
  if (project.storyMode) return project.storyMode;
  return footageIsMostlyPictures(project.footage) ? "footage-vo" : "speech";
}

/** The story mode an option belongs to; undefined (every mode) when it has no concept. */
export function optionStoryMode(option: StoryOption): StoryMode | undefined {
  const concept = option.concept;
  if (!concept) return undefined;
  if (concept.footageVo !== undefined) return "footage-vo";
  if (concept.beatCut !== undefined || concept.music !== undefined) return "music";
  return "speech";
}

export function optionsOfMode(options: readonly StoryOption[], mode: StoryMode): StoryOption[] {
  return options.filter((option) => {
    const of = optionStoryMode(option);
    return of === undefined || of === mode;
  });
}

// ---------------------------------------------------------------------------------------------
// A pasted script

/** Paragraphs of a pasted text (blank-line separated; its lines when there is one paragraph). */
export function pastedParagraphs(text: string): string[] {
  const normalised = text.replace(/^\uFEFF/, "").replace(/\r\n?/g, "\n");
  const paragraphs = normalised
    .split(/\n\s*\n/)
    .map((part) => part.trim())
    .filter(Boolean);
  if (paragraphs.length > 1) return paragraphs;
  return normalised
    .split("\n")
    .map((line) => line.trim())
    .filter(Boolean);
}

/** The beats and script lines of a pasted script; the text itself is kept as it was pasted. */
export function pastedScriptToBeats(
  text: string,
  now = Date.now(),
): { beats: Beat[]; script: ScriptLine[]; pastedScript: string } {
  const paragraphs = pastedParagraphs(text);
  const n = paragraphs.length;
  const stamp = now.toString(36);
  const beats: Beat[] = paragraphs.map((paragraph, i) => ({
    id: `b-${stamp}-${i + 1}`,
    kind: i === 0 && n > 1 ? "hook" : i === n - 1 && n > 2 ? "closer" : "point",
    label: thAi.pasted.label(i + 1),
    durationSec: Math.max(1, Math.round(estimateSpeech(paragraph))),
  }));
  const script = scriptForBeats(beats).map((line, i) => ({ ...line, text: paragraphs[i]! }));
  return { beats, script, pastedScript: text };
}

// ---------------------------------------------------------------------------------------------
// Lengths

/**
 * The project after the brief's length changed: the preset and custom seconds are stored, the
 * override's length becomes the target (or `auto`) and the beats are refitted to it.
 */
export function setBriefLength(
  project: Project,
  preset: LengthPreset,
  customLengthSec?: number,
): Project {
  const brief: Brief = {
    ...project.brief,
    lengthPreset: preset,
    ...(customLengthSec !== undefined ? { customLengthSec } : {}),
  };
  const target = briefTargetSec(brief);
  return {
    ...project,
    brief,
    override: { ...project.override, lengthSec: target ?? "auto" },
    beats: target !== null ? fitBeatsToTarget(project.beats, target) : project.beats,
  };
}

/**
 * The beats a script is written for: a whole-clip length named in the instruction wins;
 * otherwise beats that do not fit the brief's target are refitted to it first.
 */
export function beatsForScript(
  beats: readonly Beat[],
  brief: Pick<Brief, "lengthPreset" | "customLengthSec">,
  instruction = "",
): Beat[] {
  const asked = instruction.trim() !== "" ? readLengthSec(instruction, "whole") : null;
  if (asked !== null) return fitBeatsToTarget(beats, asked);
  const target = briefTargetSec(brief);
  if (target === null) return [...beats];
  const total = beats.reduce((sum, beat) => sum + beat.durationSec, 0);
  return Math.round(total) === Math.round(target) ? [...beats] : fitBeatsToTarget(beats, target);
}
