// Words a plan leaves out of one source: hesitation sounds, stutters, the AI smoothing drops and
// the creator's own cuts, minus what the creator restored.

import { findWordFillers } from "../thai";
import type { Word } from "../project/types";
import { cutKeyOf } from "./levels";
import { findStutters } from "./stutters";
import type { CutOptions } from "./types";

export type DropKind = "filler" | "stutter" | "smooth" | "manual";

export interface WordDrop {
  key: string;
  kind: DropKind;
  firstWord: number;
  lastWord: number;
  reason?: string;
  by?: string;
}

export interface SoundCut {
  start: number;
  end: number;
}

export interface SourceDrops {
  drops: WordDrop[];
  /** 1 at the index of every dropped word. */
  dropped: Uint8Array;
  /** Manual cuts of sounds between words, by source time. */
  soundCuts: SoundCut[];
}

/** Cutting less than this much speech leaves a click rather than a cut. */
const MIN_DROP_SEC = 0.12;
const ZERO_LENGTH_SEC = 0.001;

/**
 * True when cutting the words is safe: together they last at least 0.12 s and no more than half
 * of them are zero-length (times the transcriber guessed).
 */
export function dropIsWordSafe(words: readonly Word[], first: number, last: number): boolean {
  let total = 0;
  let count = 0;
  let zero = 0;
  for (let i = Math.max(0, first); i <= last && i < words.length; i++) {
    const w = words[i]!;
    if (w.type === "spacing" || !Number.isFinite(w.start) || !Number.isFinite(w.end)) continue;
    const len = Math.max(0, w.end - w.start);
    total += len;
    count++;
    if (len <= ZERO_LENGTH_SEC) zero++;
  }
  if (count === 0) return false;
  return total >= MIN_DROP_SEC && zero <= count / 2;
}

type Detection = Pick<WordDrop, "key" | "kind" | "firstWord" | "lastWord">;

/** The automatic filler and stutter cuts of a source, restored ones included. */
export function detectCuts(
  sourceId: string,
  words: readonly Word[],
  options: Pick<CutOptions, "removeFillers" | "fillerWords" | "stutters">,
): Detection[] {
  const out: Detection[] = [];
  for (const s of findStutters(words, options.stutters)) {
    out.push({
      key: cutKeyOf(sourceId, s.firstWord, s.lastWord),
      kind: "stutter",
      firstWord: s.firstWord,
      lastWord: s.lastWord,
    });
  }
  if (options.removeFillers) {
    for (const m of findWordFillers(words, { fillers: options.fillerWords })) {
      if (!m.full) continue;
      out.push({
        key: cutKeyOf(sourceId, m.firstWord, m.lastWord),
        kind: "filler",
        firstWord: m.firstWord,
        lastWord: m.lastWord,
      });
    }
  }
  return out;
}

/** What the options drop from one source. */
export function sourceDrops(
  sourceId: string,
  words: readonly Word[],
  options: CutOptions,
): SourceDrops {
  const keep = new Set(options.keep);
  const drops: WordDrop[] = [];
  const soundCuts: SoundCut[] = [];
  for (const d of detectCuts(sourceId, words, options)) if (!keep.has(d.key)) drops.push(d);
  for (const d of options.smoothDrops) {
    if (d.sourceId !== sourceId) continue;
    const key = cutKeyOf(sourceId, d.firstWord, d.lastWord);
    if (keep.has(key)) continue;
    const drop: WordDrop = { key, kind: "smooth", firstWord: d.firstWord, lastWord: d.lastWord };
    if (d.reason) drop.reason = d.reason;
    drops.push(drop);
  }
  for (const c of options.manual) {
    if (c.sourceId !== sourceId) continue;
    if (c.sound) {
      if (Number.isFinite(c.sound.start) && c.sound.end > c.sound.start) {
        soundCuts.push({ start: c.sound.start, end: c.sound.end });
      }
      continue;
    }
    const drop: WordDrop = {
      key: cutKeyOf(sourceId, c.firstWord, c.lastWord),
      kind: "manual",
      firstWord: c.firstWord,
      lastWord: c.lastWord,
      by: c.by ?? "me",
    };
    if (c.reason) drop.reason = c.reason;
    drops.push(drop);
  }

  const dropped = new Uint8Array(words.length);
  const made: WordDrop[] = [];
  for (const d of drops) {
    if (d.firstWord > d.lastWord) continue;
    if (options.wordSafe && !dropIsWordSafe(words, d.firstWord, d.lastWord)) continue;
    made.push(d);
    for (let i = Math.max(0, d.firstWord); i <= d.lastWord && i < words.length; i++) dropped[i] = 1;
  }
  soundCuts.sort((a, b) => a.start - b.start);
  return { drops: made, dropped, soundCuts };
}
