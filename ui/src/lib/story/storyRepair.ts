// What code decides after the `stories` answer: the clean take of a repeated line replaces a
// weaker one, gaps the creator's own clips can show get those clips, each concept is cut to its
// length by dropping its weakest sentences, and each is measured (segments, length, coverage)
// and turned into the story option the story step shows.
import { thAi } from "../../i18n/thAi";
import type { Ratio, StoryOption, StoryShot, Tone } from "../project/types";
import { formatMss } from "../project/beats";
import { bodyLineScore, chooseDrop, fitTarget } from "../storyfit";
import type { Phrase, PhraseEnding, RetakeGroup } from "../thai";
import { wordSet } from "../visuals/words";
import { baseName, type PictureClip, type Stretch } from "./pictures";
import type { LengthTargets, StoryBeat, StoryConcept, StoryGap } from "./storyShapes";
import { codePointCount, cutToLimit } from "../thai/graphemes";

export interface TakeSwap {
  from: string;
  to: string;
}

export interface Segment {
  clipId: string;
  start: number;
  end: number;
}

export interface Coverage {
  level: "ok" | "warn";
  text: string;
}

/** A concept after the repairs, with its measures. */
export interface RepairedConcept extends StoryConcept {
  clipsUsed: string[];
  segments: Segment[];
  durationSec: number;
  coverage: Coverage;
  usesDroppedTakes: string[];
  takeSwaps: TakeSwap[];
}

export interface RepairContext {
  phrases: ReadonlyMap<string, Phrase>;
  endings: ReadonlyMap<string, PhraseEnding>;
  retakes: readonly RetakeGroup[];
  visuals: ReadonlyMap<string, PictureClip>;
  byTopic: boolean;
  targets: LengthTargets;
  /** All clips of the project (speech and pictures), when known. */
  totalClips?: number;
}

const round1 = (value: number): number => Math.round(value * 10) / 10;

const phraseSec = (phrase: Phrase | undefined): number =>
  phrase ? Math.max(0, phrase.end - phrase.start) : 0;

const bestLength = (clip: PictureClip | undefined): number =>
  clip ? Math.max(0, clip.best.end - clip.best.start) : 0;

const hasMaterial = (beat: StoryBeat): boolean =>
  beat.phraseIds.length > 0 || (beat.visuals ?? []).length > 0;

// ---------------------------------------------------------------------------------------------
// 1. Retake swaps

function swapRetakes(concept: StoryConcept, ctx: RepairContext) {
  const keepOf = new Map<string, string>();
  for (const group of ctx.retakes) for (const id of group.dropIds) keepOf.set(id, group.keepId);
  const used = new Set(concept.beats.flatMap((beat) => beat.phraseIds));
  const usesDroppedTakes: string[] = [];
  const takeSwaps: TakeSwap[] = [];
  const gaps: StoryGap[] = [...concept.gaps];
  const beats: StoryBeat[] = [];
  for (const beat of concept.beats) {
    const ids: string[] = [];
    for (const id of beat.phraseIds) {
      const keep = keepOf.get(id);
      if (keep === undefined || keep === id) {
        ids.push(id);
        continue;
      }
      usesDroppedTakes.push(id);
      if (used.has(keep)) continue;
      used.add(keep);
      ids.push(keep);
      takeSwaps.push({ from: id, to: keep });
    }
    const next = { ...beat, phraseIds: ids };
    if (beat.phraseIds.length > 0 && !hasMaterial(next)) {
      gaps.push({ beat: beat.label, suggestion: thAi.stories.retakeGap });
      continue;
    }
    beats.push(next);
  }
  return { concept: { ...concept, beats, gaps }, usesDroppedTakes, takeSwaps };
}

// ---------------------------------------------------------------------------------------------
// 2. Gap filling

const GAP_STOP_WORDS = new Set([
  "ภาพ",
  "คลิป",
  "ที่",
  "และ",
  "ของ",
  "การ",
  "ให้",
  "ใน",
  "กับ",
  "เป็น",
  "มี",
  "ได้",
  "จะ",
  "ช่วง",
  "นี้",
  "ถ่าย",
  "เพิ่ม",
  "ใช้",
  "หรือ",
  "แทรก",
  "ระยะ",
  "b-roll",
  "broll",
]);

const RESHOOT_WORDS = ["ถ่ายเพิ่ม", "ถ่ายใหม่", "reshoot"];

function gapWords(text: string): Set<string> {
  const words = wordSet(text);
  for (const word of [...words]) if (GAP_STOP_WORDS.has(word)) words.delete(word);
  return words;
}

function bestUnusedClip(text: string, unused: readonly PictureClip[]): PictureClip | undefined {
  const wanted = gapWords(text);
  let best: { clip: PictureClip; shared: number } | undefined;
  for (const clip of unused) {
    const words = gapWords([clip.name, clip.description, ...clip.tags].join(" "));
    let shared = 0;
    for (const word of words) if (wanted.has(word)) shared += 1;
    if (shared > 0 && (!best || shared > best.shared)) best = { clip, shared };
  }
  return best?.clip;
}

function fillGaps(concept: StoryConcept, ctx: RepairContext): StoryConcept {
  const beats = concept.beats.map((beat) => ({ ...beat }));
  const gaps: StoryGap[] = [];
  const used = new Set(beats.flatMap((beat) => (beat.visuals ?? []).map((v) => v.clipId)));
  for (const gap of concept.gaps) {
    if (gap.optional) {
      gaps.push(gap);
      continue;
    }
    const beat = beats.find((b) => b.label === gap.beat && hasMaterial(b));
    if (beat && (gap.fill === "text" || gap.fill === "voiceover")) {
      beat.note =
        beat.note && beat.note.trim() !== "" ? `${beat.note} · ${gap.suggestion}` : gap.suggestion;
      continue;
    }
    const reshoot =
      gap.fill === "reshoot" ||
      RESHOOT_WORDS.some((word) => gap.suggestion.toLowerCase().includes(word));
    const takesClip =
      gap.fill === undefined || gap.fill === "stock" || gap.fill === "own" || reshoot;
    if (takesClip) {
      const unused = [...ctx.visuals.values()].filter((clip) => !used.has(clip.id));
      const clip = bestUnusedClip(`${gap.beat} ${gap.suggestion}`, unused);
      if (clip) {
        used.add(clip.id);
        const target = beats.find((b) => b.label === gap.beat);
        if (target) {
          const mode = target.phraseIds.length > 0 ? "cutaway" : "main";
          target.visuals = [...(target.visuals ?? []), { clipId: clip.id, mode }];
        } else {
          const added: StoryBeat = {
            label: gap.beat,
            kind: "point",
            phraseIds: [],
            visuals: [{ clipId: clip.id, mode: "main" }],
            note: `${thAi.stories.ownClipNote}${clip.description}`,
          };
          const last = beats[beats.length - 1];
          if (last && last.kind === "closer") beats.splice(beats.length - 1, 0, added);
          else beats.push(added);
        }
        continue;
      }
      if (reshoot) {
        const prefix = thAi.stories.optionalReshoot;
        gaps.push({
          ...gap,
          optional: true,
          suggestion: gap.suggestion.startsWith(prefix)
            ? gap.suggestion
            : `${prefix}${gap.suggestion}`,
        });
        continue;
      }
    }
    gaps.push(gap);
  }
  return { ...concept, beats, gaps };
}

// ---------------------------------------------------------------------------------------------
// 3 and 4. The concept's length target, and trimming to it

/** The length a concept is cut to, from its kind (or its place among the concepts). */
export function conceptTarget(
  kind: string,
  index: number,
  ctx: Pick<RepairContext, "byTopic" | "targets">,
): number {
  const { follow, short, story } = ctx.targets;
  if (ctx.byTopic) return follow;
  const k = kind.toLowerCase();
  if (["สั้น", "กระชับ", "short", "punchy"].some((word) => k.includes(word))) return short;
  if (["เล่าเรื่อง", "story"].some((word) => k.includes(word))) return story;
  if (["สคริปต์", "script", "ตามแผน"].some((word) => k.includes(word))) return follow;
  return [follow, short, story][index % 3]!;
}

function beatSec(beat: StoryBeat, ctx: RepairContext): number {
  const speech = beat.phraseIds.reduce((sum, id) => sum + phraseSec(ctx.phrases.get(id)), 0);
  if (beat.phraseIds.length > 0) return speech;
  return (beat.visuals ?? []).reduce(
    (sum, visual) => sum + Math.min(3, bestLength(ctx.visuals.get(visual.clipId))),
    0,
  );
}

const conceptSec = (beats: readonly StoryBeat[], ctx: RepairContext): number =>
  beats.reduce((sum, beat) => sum + beatSec(beat, ctx), 0);

/** A beat's phrases grouped into sentences (phrases joined while the thought is open). */
function sentences(beat: StoryBeat, ctx: RepairContext): string[][] {
  const groups: string[][] = [];
  let current: string[] = [];
  for (const id of beat.phraseIds) {
    current.push(id);
    if (ctx.endings.get(id) !== "open") {
      groups.push(current);
      current = [];
    }
  }
  if (current.length > 0) groups.push(current);
  return groups;
}

const textOf = (ids: readonly string[], ctx: RepairContext): string =>
  ids.map((id) => ctx.phrases.get(id)?.text ?? "").join(" ");

interface TrimCandidate {
  beat: number;
  /** The phrases to drop; the whole beat when absent. */
  ids?: readonly string[];
  sec: number;
  score: number;
}

const MAX_TRIM_ROUNDS = 500;

/**
 * Cuts a concept to `targetSec` by dropping sentences from middle beats, then whole middle
 * beats, then the first or last sentence; nothing changes while the concept fits.
 */
export function trimConcept(
  beats: readonly StoryBeat[],
  targetSec: number,
  ctx: RepairContext,
): StoryBeat[] {
  const target = fitTarget(targetSec);
  let current = beats.map((beat) => ({ ...beat }));
  let total = conceptSec(current, ctx);
  if (total <= target.upperSec) return current;

  const speaking = () =>
    current.flatMap((beat, index) => (beat.phraseIds.length > 0 ? [index] : []));
  const middle = (): number[] => {
    const withPhrases = speaking();
    if (withPhrases.length < 3) return [];
    const first = withPhrases[0]!;
    const last = withPhrases[withPhrases.length - 1]!;
    return current.flatMap((_, index) => (index > first && index < last ? [index] : []));
  };
  const sentenceCandidate = (beat: number, ids: readonly string[]): TrimCandidate => ({
    beat,
    ids,
    sec: ids.reduce((sum, id) => sum + phraseSec(ctx.phrases.get(id)), 0),
    score: bodyLineScore(textOf(ids, ctx)),
  });
  const passes: (() => TrimCandidate[])[] = [
    () =>
      middle().flatMap((beat) => {
        const groups = sentences(current[beat]!, ctx);
        return groups.length < 2 ? [] : groups.map((ids) => sentenceCandidate(beat, ids));
      }),
    () =>
      middle().map((beat) => ({
        beat,
        sec: beatSec(current[beat]!, ctx),
        score: bodyLineScore(textOf(current[beat]!.phraseIds, ctx)),
      })),
    () => {
      const withPhrases = speaking();
      if (withPhrases.length === 0) return [];
      const first = withPhrases[0]!;
      const last = withPhrases[withPhrases.length - 1]!;
      const out: TrimCandidate[] = [];
      const firstGroups = sentences(current[first]!, ctx);
      if (firstGroups.length > 0) out.push(sentenceCandidate(first, firstGroups[0]!));
      const lastGroups = sentences(current[last]!, ctx);
      if (lastGroups.length > 0 && (last !== first || lastGroups.length > 1)) {
        out.push(sentenceCandidate(last, lastGroups[lastGroups.length - 1]!));
      }
      return out;
    },
  ];
  for (const candidates of passes) {
    for (let round = 0; round < MAX_TRIM_ROUNDS && total > target.upperSec; round += 1) {
      const pick = chooseDrop(candidates(), total, target);
      if (!pick) break;
      if (pick.ids) {
        const drop = new Set(pick.ids);
        const beat = current[pick.beat]!;
        current[pick.beat] = { ...beat, phraseIds: beat.phraseIds.filter((id) => !drop.has(id)) };
      } else {
        current = current.filter((_, index) => index !== pick.beat);
      }
      current = current.filter(hasMaterial);
      total = conceptSec(current, ctx);
    }
  }
  return current;
}

// ---------------------------------------------------------------------------------------------
// 5. Measures

export function conceptSegments(beats: readonly StoryBeat[], ctx: RepairContext): Segment[] {
  const segments: Segment[] = [];
  for (const beat of beats) {
    for (const id of beat.phraseIds) {
      const phrase = ctx.phrases.get(id);
      if (!phrase) continue;
      const last = segments[segments.length - 1];
      const gap = last ? phrase.start - last.end : Infinity;
      if (last && last.clipId === phrase.sourceId && gap <= 1.5 && gap >= -0.05) {
        last.end = Math.max(last.end, phrase.end);
      } else {
        segments.push({ clipId: phrase.sourceId, start: phrase.start, end: phrase.end });
      }
    }
    for (const visual of beat.visuals ?? []) {
      const clip = ctx.visuals.get(visual.clipId);
      if (clip) segments.push({ clipId: clip.id, start: clip.best.start, end: clip.best.end });
    }
  }
  return segments;
}

function clipsUsed(beats: readonly StoryBeat[], ctx: RepairContext): string[] {
  const ids: string[] = [];
  const add = (id: string | undefined) => {
    if (id !== undefined && !ids.includes(id)) ids.push(id);
  };
  for (const beat of beats) {
    for (const id of beat.phraseIds) add(ctx.phrases.get(id)?.sourceId);
    for (const visual of beat.visuals ?? []) add(visual.clipId);
  }
  return ids;
}

function coverageOf(concept: StoryConcept, used: number, ctx: RepairContext): Coverage {
  const t = thAi.stories;
  const withMaterial = concept.beats.filter(hasMaterial).length;
  const beatsText = t.coverageBeats(withMaterial, concept.beats.length);
  const required = concept.gaps.filter((gap) => !gap.optional);
  if (withMaterial === concept.beats.length && required.length === 0) {
    return {
      level: "ok",
      text: ctx.totalClips !== undefined ? t.coverageClips(used, ctx.totalClips) : beatsText,
    };
  }
  return { level: "warn", text: `${beatsText} · ${required[0]?.suggestion ?? t.coverageRest}` };
}

/** Every repair and measure of one concept, in order. */
export function repairConcept(
  concept: StoryConcept,
  index: number,
  ctx: RepairContext,
): RepairedConcept {
  const swapped = swapRetakes(concept, ctx);
  const filled = fillGaps(swapped.concept, ctx);
  const beats = trimConcept(filled.beats, conceptTarget(filled.kind, index, ctx), ctx).filter(
    hasMaterial,
  );
  const repaired: StoryConcept = { ...filled, beats };
  const used = clipsUsed(beats, ctx);
  return {
    ...repaired,
    clipsUsed: used,
    segments: conceptSegments(beats, ctx),
    durationSec: round1(conceptSec(beats, ctx)),
    coverage: coverageOf(repaired, used.length, ctx),
    usesDroppedTakes: swapped.usesDroppedTakes,
    takeSwaps: swapped.takeSwaps,
  };
}

// ---------------------------------------------------------------------------------------------
// Notes that name phrases by id

const REF = String.raw`\[?(?:[A-Za-z0-9][\w-]*?)?#\d+(?:\.\d+)?\]?`;
const CONNECTOR = String.raw`\s*(?:\+|,|–|—|-|ถึง|\bto\b)\s*`;
const REF_RUN = new RegExp(`${REF}(?:${CONNECTOR}${REF})*`, "gu");
const ONE_REF = /\[?([A-Za-z0-9][\w-]*?)?#(\d+(?:\.\d+)?)\]?/gu;
const RANGE = /^\s*(?:–|—|-|ถึง|to)\s*$/u;

/** The phrase ids a reference run names, ranges of one source filled in. */
function referencedIds(
  run: string,
  previousSource: string | undefined,
): { ids: string[]; refs: number; source?: string } {
  const ids: string[] = [];
  let source = previousSource;
  let refs = 0;
  let lastEnd = 0;
  let lastNumber: number | undefined;
  for (const match of run.matchAll(ONE_REF)) {
    refs += 1;
    const between = run.slice(lastEnd, match.index);
    lastEnd = match.index! + match[0].length;
    const sameSource = match[1] === undefined || match[1] === source;
    source = match[1] ?? source;
    if (source === undefined) continue;
    const number = match[2]!;
    const whole = /^\d+$/.test(number) ? Number(number) : undefined;
    if (RANGE.test(between) && sameSource && lastNumber !== undefined && whole !== undefined) {
      for (let n = lastNumber + 1; n < whole; n += 1) ids.push(`${source}#${n}`);
    }
    ids.push(`${source}#${number}`);
    lastNumber = whole;
  }
  return { ids, refs, ...(source !== undefined ? { source } : {}) };
}

function cutText(text: string, limit: number): string {
  return codePointCount(text) <= limit ? text : `${cutToLimit(text, limit).trimEnd()}…`;
}

/** A note with every phrase reference replaced by the phrases' own words. */
export function replaceIdReferences(text: string, phrases: ReadonlyMap<string, Phrase>): string {
  let source: string | undefined;
  const replaced = text.replace(REF_RUN, (run) => {
    const found = referencedIds(run, source);
    source = found.source ?? source;
    const texts = found.ids.flatMap((id) => {
      const phrase = phrases.get(id);
      return phrase ? [phrase.text.trim()] : [];
    });
    if (texts.length === 0)
      return found.refs > 1 ? thAi.stories.thesePhrases : thAi.stories.thisPhrase;
    return `“${cutText(texts.join(" "), 28 + 12 * (texts.length - 1))}”`;
  });
  return replaced.replace(/\s+/gu, " ").trim();
}

// ---------------------------------------------------------------------------------------------
// The story option

const OPTION_TONES: readonly Tone[] = ["blue", "purple", "cyan"];

export interface OptionContext {
  phrases: ReadonlyMap<string, Phrase>;
  /** The clip's file name (speech and picture clips), by id. */
  clipName: (clipId: string) => string | undefined;
  poster?: (clipId: string) => string | undefined;
}

/** A shot tile of a story option. */
export type OptionShot = StoryShot;

export function optionShots(concept: RepairedConcept, ctx: OptionContext): OptionShot[] {
  const name = (id: string) => baseName(ctx.clipName(id) ?? id);
  const withPoster = (shot: OptionShot, clipId: string): OptionShot => {
    const poster = ctx.poster?.(clipId);
    return poster ? { ...shot, poster } : shot;
  };
  const shots: OptionShot[] = [];
  if (concept.segments.length === 0) {
    for (const id of concept.clipsUsed) shots.push(withPoster({ label: name(id) }, id));
  } else {
    const perClip = new Map<string, number>();
    for (const segment of concept.segments) {
      perClip.set(segment.clipId, (perClip.get(segment.clipId) ?? 0) + 1);
    }
    for (const segment of concept.segments) {
      const several = (perClip.get(segment.clipId) ?? 0) > 1;
      const t = round1(segment.start + Math.min(0.5, (segment.end - segment.start) / 2));
      shots.push(
        withPoster(
          several
            ? {
                label: `${formatMss(segment.start)}–${formatMss(segment.end)}`,
                hint: name(segment.clipId),
                at: { clipId: segment.clipId, t },
              }
            : { label: name(segment.clipId), at: { clipId: segment.clipId, t } },
          segment.clipId,
        ),
      );
    }
  }
  for (const gap of concept.gaps.filter((g) => !g.optional)) {
    shots.push({
      label: `${thAi.stories.missingShot}${gap.beat}`,
      hint: gap.suggestion,
      missing: true,
    });
  }
  return shots;
}

/** The story option of the concept at `index` among the answer's concepts. */
export function storyOption(
  concept: RepairedConcept,
  index: number,
  ctx: OptionContext,
  ratio: Ratio = "9:16",
): StoryOption {
  return {
    id: concept.id,
    kind: concept.kind,
    tone: OPTION_TONES[index % OPTION_TONES.length]!,
    durationSec: Math.round(concept.durationSec),
    title: concept.title,
    shortTitle: concept.shortTitle,
    shots: optionShots(concept, ctx),
    coverage: concept.coverage,
    outline: concept.beats.map((beat) => ({
      k: beat.label,
      v: beat.note ? replaceIdReferences(beat.note, ctx.phrases) : "",
    })),
    selected: index === 0,
    ratios: index === 0 ? [ratio] : [],
    concept: {
      ...concept,
      beats: concept.beats.map((beat) =>
        beat.note ? { ...beat, note: replaceIdReferences(beat.note, ctx.phrases) } : beat,
      ),
      gaps: concept.gaps.map((gap) => ({
        ...gap,
        suggestion: replaceIdReferences(gap.suggestion, ctx.phrases),
      })),
    },
  };
}

export type { Stretch };
