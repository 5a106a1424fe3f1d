// Cuts the page suggests by itself on what the viewer hears: hesitation sounds, stutters and
// sounds without words; and retakes (a line said again, a false start, "เอาใหม่", a run of words
// said twice). No suggestion may leave a scene with nothing heard.
import {
  dropIsWordSafe,
  findStutters,
  type CutRange,
  type ManualCut,
  type TranscriptMap,
} from "../cut";
import {
  DEFAULT_FILLERS,
  findWordFillers,
  graphemes,
  isLaughter,
  isRedoMarker,
  isThaiNumberWord,
  joinWords,
  segmentThai,
  tokenize,
  type Phrase,
  type RetakeGroup,
} from "../thai";
import type { Word } from "../project/types";
import { thReview } from "../../i18n/thReview";
import { inRanges, mid } from "./plans";
import type { ReviewMap } from "./reviewMap";

const S = thReview.suggest;
const QUOTE_CHARS = 18;
const SIMILAR_SHARE = 0.6;

const wordKey = (sourceId: string, index: number) => `${sourceId}:${index}`;

/**
 * Heard transcript words of the scenes that are not cold opens (every word of a heard display
 * word), by "{sourceId}:{index}", with the number of their scene.
 */
function heardWords(map: ReviewMap): Map<string, number> {
  const heard = new Map<string, number>();
  for (const scene of map.scenes) {
    if (scene.coldOpenOf !== undefined) continue;
    for (const line of scene.lines) {
      for (const word of line.words) {
        if (!word.heard) continue;
        for (let i = word.from; i <= word.to; i++)
          heard.set(wordKey(word.sourceId, i), scene.number);
      }
    }
  }
  return heard;
}

function isSpokenWord(w: Word): boolean {
  return (w.type === undefined || w.type === "word") && w.text.trim() !== "";
}

/** Accepts cuts one by one while every scene keeps at least one heard word. */
class SceneGuard {
  readonly #left = new Map<number, number>();
  readonly #heard: Map<string, number>;
  skipped = 0;

  constructor(heard: Map<string, number>) {
    this.#heard = heard;
    for (const scene of heard.values()) this.#left.set(scene, (this.#left.get(scene) ?? 0) + 1);
  }

  accept(sourceId: string, first: number, last: number): boolean {
    const taken = new Map<number, number>();
    for (let i = first; i <= last; i++) {
      const scene = this.#heard.get(wordKey(sourceId, i));
      if (scene !== undefined) taken.set(scene, (taken.get(scene) ?? 0) + 1);
    }
    for (const [scene, n] of taken) {
      if ((this.#left.get(scene) ?? 0) - n <= 0) {
        this.skipped += 1;
        return false;
      }
    }
    for (const [scene, n] of taken) this.#left.set(scene, this.#left.get(scene)! - n);
    for (let i = first; i <= last; i++) this.#heard.delete(wordKey(sourceId, i));
    return true;
  }
}

function allHeard(
  heard: Map<string, number>,
  words: readonly Word[],
  sourceId: string,
  first: number,
  last: number,
): boolean {
  let any = false;
  for (let i = first; i <= last; i++) {
    if (!isSpokenWord(words[i]!)) continue;
    if (!heard.has(wordKey(sourceId, i))) return false;
    any = true;
  }
  return any;
}

export interface FillerSuggestOptions {
  /** The channel's filler words; the shared list when absent. */
  fillerWords?: readonly string[];
}

/** Hesitation sounds, stutters and (with plans) sounds without words that are heard. */
export function suggestFillerCuts(
  map: ReviewMap,
  transcripts: TranscriptMap,
  plans?: readonly { ranges: readonly CutRange[] }[] | null,
  options: FillerSuggestOptions = {},
): ManualCut[] {
  const heard = heardWords(map);
  const sources = new Set([...heard.keys()].map((key) => key.slice(0, key.lastIndexOf(":"))));
  const found: ManualCut[] = [];
  const fillers =
    options.fillerWords && options.fillerWords.length > 0 ? options.fillerWords : DEFAULT_FILLERS;

  for (const sourceId of sources) {
    const words = transcripts[sourceId]?.words ?? [];
    const detections: { first: number; last: number; stutter: boolean }[] = [
      ...findStutters(words, "stutter").map((s) => ({
        first: s.firstWord,
        last: s.lastWord,
        stutter: true,
      })),
      ...findWordFillers(words, { fillers })
        .filter((m) => m.full)
        .map((m) => ({ first: m.firstWord, last: m.lastWord, stutter: false })),
    ];
    for (const d of detections) {
      if (!allHeard(heard, words, sourceId, d.first, d.last)) continue;
      if (!dropIsWordSafe(words, d.first, d.last)) continue;
      if (
        found.some((c) => c.sourceId === sourceId && c.firstWord <= d.last && c.lastWord >= d.first)
      ) {
        continue;
      }
      found.push({
        sourceId,
        firstWord: d.first,
        lastWord: d.last,
        text: joinWords(words, d.first, d.last),
        by: "filler",
        reason: d.stutter ? S.stutter : S.filler,
      });
    }
  }

  if (plans && plans.length > 0) {
    const ranges = plans.flatMap((p) => p.ranges);
    for (const scene of map.scenes) {
      if (scene.coldOpenOf !== undefined) continue;
      for (const line of scene.lines) {
        const spoken = line.words.filter((w) => w.heard);
        const words = transcripts[line.sourceId]?.words ?? [];
        for (let k = 0; k + 1 < spoken.length; k++) {
          const before = spoken[k]!;
          const after = spoken[k + 1]!;
          for (let i = before.to + 1; i < after.from; i++) {
            const w = words[i]!;
            if (w.type !== "audio_event" || isLaughter(w.text)) continue;
            if (!(w.end > w.start) || !inRanges(ranges, line.sourceId, mid(w))) continue;
            const overlaps = found.some((c) => {
              if (c.sourceId !== line.sourceId) return false;
              const a = c.sound?.start ?? words[c.firstWord]?.start ?? 0;
              const b = c.sound?.end ?? words[c.lastWord]?.end ?? 0;
              return a < w.end && b > w.start;
            });
            if (overlaps) continue;
            found.push({
              sourceId: line.sourceId,
              firstWord: after.from,
              lastWord: before.to,
              text: thReview.noWordsSound,
              by: "filler",
              reason: S.deadAir,
              sound: { start: w.start, end: w.end },
            });
          }
        }
      }
    }
  }

  const guard = new SceneGuard(heard);
  return sortCuts(found).filter((c) =>
    c.sound ? true : guard.accept(c.sourceId, c.firstWord, c.lastWord),
  );
}

function sortCuts(cuts: readonly ManualCut[]): ManualCut[] {
  return [...cuts].sort(
    (a, b) =>
      (a.sourceId < b.sourceId ? -1 : a.sourceId > b.sourceId ? 1 : 0) || a.firstWord - b.firstWord,
  );
}

/** "AI ลบ n จุดแล้ว · คำติดปาก f · พูดซ้ำ r", or that nothing was found. */
export function summarizeFillerCuts(found: readonly ManualCut[]): string {
  if (found.length === 0) return S.none;
  const repeats = found.filter((c) => c.reason === S.stutter).length;
  const fillers = found.length - repeats;
  return (
    S.found(found.length) +
    (fillers > 0 ? S.fillers(fillers) : "") +
    (repeats > 0 ? S.repeats(repeats) : "")
  );
}

/** The hint shown when nothing was found and a transcript came from Whisper, else null. */
export function whisperFillerHint(
  transcripts: Readonly<Record<string, { model?: string } | undefined>>,
): string | null {
  const whisper = Object.values(transcripts).some((t) => /whisper/i.test(t?.model ?? ""));
  return whisper ? S.whisperHint : null;
}

// ---------------------------------------------------------------------------------------------
// Retakes

/** The text cut to 18 characters (graphemes: a Thai letter keeps its marks) with "…". */
function shorten(text: string): string {
  const chars = graphemes(text.replace(/\s+/g, " ").trim());
  return chars.length > QUOTE_CHARS ? `${chars.slice(0, QUOTE_CHARS).join("")}…` : chars.join("");
}

function quoteOf(text: string): string {
  return `“${shorten(text)}”`;
}

/** The words of a take, Thai cut into words, Latin lower-cased. */
function takeWords(text: string): string[] {
  return tokenize(text)
    .filter((t) => t.kind !== "space" && t.kind !== "punct")
    .flatMap((t) => (t.kind === "thai" ? segmentThai(t.text) : [t.text.toLowerCase()]));
}

const DIGITS: Record<string, string> = {
  "๐": "0",
  "๑": "1",
  "๒": "2",
  "๓": "3",
  "๔": "4",
  "๕": "5",
  "๖": "6",
  "๗": "7",
  "๘": "8",
  "๙": "9",
};

function numbersOf(words: readonly string[]): string[] {
  return words
    .filter((w) => /\p{N}/u.test(w) || isThaiNumberWord(w) || w === "แรก")
    .map((w) => (w === "แรก" ? "1" : w.replace(/[๐-๙]/g, (d) => DIGITS[d]!)));
}

/** The other take says the same: its numbers all occur in the kept one, and 60 % of its words. */
export function similarTake(other: string, kept: string): boolean {
  const a = takeWords(other);
  const b = takeWords(kept);
  if (a.length === 0) return false;
  const keptNumbers = new Set(numbersOf(b));
  if (numbersOf(a).some((n) => !keptNumbers.has(n))) return false;
  const keptWords = new Set(b);
  const shared = a.filter((w) => keptWords.has(w)).length;
  return shared / a.length >= SIMILAR_SHARE;
}

export interface RetakeResult {
  drops: ManualCut[];
  /** Suggestions left out because they would empty a scene. */
  skipped: number;
}

interface HeardPhrase {
  phrase: Phrase;
  scene: number;
  first: number;
  last: number;
}

/** Lines said more than once, false starts, "เอาใหม่" and runs of words said twice. */
export function suggestRetakes(
  map: ReviewMap,
  phrases: readonly Phrase[],
  transcripts: TranscriptMap,
  takeHints: readonly RetakeGroup[],
): RetakeResult {
  const heard = heardWords(map);
  const several = map.scenes.length > 1;
  const quote = (hp: HeardPhrase) =>
    quoteOf(hp.phrase.text) + (several ? thReview.retakes.inScene(hp.scene) : "");

  const heardPhrases = new Map<string, HeardPhrase>();
  for (const phrase of phrases) {
    let first = -1;
    let last = -1;
    let scene = 0;
    for (let i = phrase.firstWord; i <= phrase.lastWord; i++) {
      const n = heard.get(wordKey(phrase.sourceId, i));
      if (n === undefined) continue;
      if (first < 0) first = i;
      last = i;
      scene = n;
    }
    if (first >= 0) heardPhrases.set(phrase.id, { phrase, scene, first, last });
  }

  const candidates: { hp: HeardPhrase; reason: string }[] = [];
  const chosen = new Set<string>();
  const add = (hp: HeardPhrase, reason: string) => {
    if (chosen.has(hp.phrase.id)) return;
    chosen.add(hp.phrase.id);
    candidates.push({ hp, reason });
  };

  for (const group of takeHints) {
    const takes = group.phraseIds.flatMap((id) => {
      const hp = heardPhrases.get(id);
      return hp ? [hp] : [];
    });
    if (takes.length < 2) continue;
    const info = new Map(group.takes.map((t) => [t.id, t] as const));
    const score = (id: string) => {
      const t = info.get(id);
      return (t?.complete === false ? 2 : 0) + ((t?.stumbles.length ?? 0) > 0 ? 1 : 0);
    };
    const tie = (id: string) => {
      const t = info.get(id);
      return (t?.fillers ?? 0) + 2 * (t?.stumbles.length ?? 0);
    };
    const kept =
      takes.find((t) => t.phrase.id === group.keepId) ??
      [...takes].sort(
        (a, b) => score(a.phrase.id) - score(b.phrase.id) || tie(a.phrase.id) - tie(b.phrase.id),
      )[0]!;
    for (const take of takes) {
      if (take === kept || !similarTake(take.phrase.text, kept.phrase.text)) continue;
      add(take, thReview.retakes.take(quote(kept)));
    }
  }

  const ordered = [...heardPhrases.values()];
  for (let k = 0; k < ordered.length; k++) {
    const hp = ordered[k]!;
    if (isRedoMarker(hp.phrase.text)) {
      add(hp, thReview.retakes.redo);
      continue;
    }
    const next = ordered[k + 1];
    if (!next || next.phrase.sourceId !== hp.phrase.sourceId) continue;
    const a = takeWords(hp.phrase.text);
    const b = takeWords(next.phrase.text);
    const restarts = a.length > 0 && b.length >= a.length && a[0] === b[0];
    if (restarts && similarTake(hp.phrase.text, next.phrase.text)) {
      add(hp, thReview.retakes.restart(quote(next)));
    }
  }

  const drops: ManualCut[] = candidates.map(({ hp, reason }) => ({
    sourceId: hp.phrase.sourceId,
    firstWord: hp.first,
    lastWord: hp.last,
    text: joinWords(transcripts[hp.phrase.sourceId]?.words ?? [], hp.first, hp.last),
    by: "retake",
    reason,
  }));

  const sources = new Set(ordered.map((hp) => hp.phrase.sourceId));
  for (const sourceId of sources) {
    const words = transcripts[sourceId]?.words ?? [];
    for (const run of findStutters(words, "restart")) {
      if (!allHeard(heard, words, sourceId, run.firstWord, run.repeatLast)) continue;
      const overlaps = drops.some(
        (d) =>
          d.sourceId === sourceId && d.firstWord <= run.repeatLast && d.lastWord >= run.firstWord,
      );
      if (overlaps) continue;
      const short = shorten(joinWords(words, run.repeatFirst, run.repeatLast));
      drops.push({
        sourceId,
        firstWord: run.firstWord,
        lastWord: run.lastWord,
        text: joinWords(words, run.firstWord, run.lastWord),
        by: "retake",
        reason: thReview.retakes.repeat(short),
      });
    }
  }

  const guard = new SceneGuard(heard);
  const accepted = sortCuts(drops).filter((d) => guard.accept(d.sourceId, d.firstWord, d.lastWord));
  return { drops: accepted, skipped: guard.skipped };
}
