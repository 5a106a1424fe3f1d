// One source prepared for cutting: its words with their timed neighbours, what the options drop
// from it and its decoded energy scan. Built once per source and plan.

import type { Word } from "../project/types";
import { sourceDrops, type SourceDrops } from "./drops";
import { energyTrack, type EnergyTrack } from "./energy";
import type { CutOptions, TranscriptMap } from "./types";

export interface CutSource {
  sourceId: string;
  words: readonly Word[];
  /** Length of the source; Infinity when the transcript does not say. */
  duration: number;
  drops: SourceDrops;
  energy: EnergyTrack | null;
  /** Index of the nearest timed word before / after each word, −1 when none. */
  prevTimed: Int32Array;
  nextTimed: Int32Array;
}

/** Not a blank and with finite times. */
export function isTimed(w: Word): boolean {
  return w.type !== "spacing" && Number.isFinite(w.start) && Number.isFinite(w.end);
}

/** A word whose times can be trusted to cut on. */
export function isSafeWord(w: Word): boolean {
  return w.end - w.start >= 0.02;
}

export function prepareSource(
  sourceId: string,
  transcript: { words: readonly Word[]; duration?: number; energy?: unknown },
  options: CutOptions,
): CutSource {
  const words = transcript.words;
  const n = words.length;
  const prevTimed = new Int32Array(n).fill(-1);
  const nextTimed = new Int32Array(n).fill(-1);
  let last = -1;
  for (let i = 0; i < n; i++) {
    prevTimed[i] = last;
    if (isTimed(words[i]!)) last = i;
  }
  last = -1;
  for (let i = n - 1; i >= 0; i--) {
    nextTimed[i] = last;
    if (isTimed(words[i]!)) last = i;
  }
  const d = Number(transcript.duration);
  return {
    sourceId,
    words,
    duration: Number.isFinite(d) && d > 0 ? d : Infinity,
    drops: sourceDrops(sourceId, words, options),
    energy: energyTrack(transcript.energy as Parameters<typeof energyTrack>[0]),
    prevTimed,
    nextTimed,
  };
}

/** Prepares each source on first use. */
export function sourceCache(
  transcripts: TranscriptMap,
  options: CutOptions,
): (sourceId: string) => CutSource | null {
  const made = new Map<string, CutSource | null>();
  return (sourceId) => {
    if (made.has(sourceId)) return made.get(sourceId)!;
    const t = transcripts[sourceId];
    const src = t && Array.isArray(t.words) ? prepareSource(sourceId, t, options) : null;
    made.set(sourceId, src);
    return src;
  };
}
