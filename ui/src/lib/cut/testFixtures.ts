// Small word-timed transcripts and energy scans for the cut engine's tests.

import type { Word } from "../project/types";
import type { SourceTranscript, SpeechEnergy } from "./types";

/** A word: text, start, end (and a type for sounds and blanks). */
export function w(text: string, start: number, end: number, type?: Word["type"]): Word {
  const word: Word = { text, start, end };
  if (type) word.type = type;
  return word;
}

export function transcript(
  words: Word[],
  duration: number,
  energy?: SpeechEnergy,
): SourceTranscript {
  const t: SourceTranscript = { language: "th", duration, words };
  if (energy) t.energy = energy;
  return t;
}

/**
 * An energy scan of `duration` seconds at `hopSec`: −20 dB while a word sounds, −60 dB in the
 * pauses, then `set` overrides any stretch [from, to) with its own level.
 */
export function energyFor(
  words: readonly Word[],
  duration: number,
  set: readonly { from: number; to: number; db: number }[] = [],
  hopSec = 0.01,
): SpeechEnergy {
  const n = Math.round(duration / hopSec);
  const db: number[] = [];
  for (let k = 0; k < n; k++) {
    const t = (k + 0.5) * hopSec;
    let level = words.some((x) => x.type !== "spacing" && t >= x.start && t < x.end) ? -20 : -60;
    for (const s of set) if (t >= s.from && t < s.to) level = s.db;
    db.push(level + 100);
  }
  return { hopSec, db };
}

/**
 * Sentences said one after another: each word `wordSec` long with 0.05 s between words and
 * `pauseSec` between sentences (so each sentence is one phrase), starting at `from`.
 */
export function talk(
  sentences: readonly (readonly string[])[],
  { from = 0.5, wordSec = 0.4, pauseSec = 0.8 } = {},
): Word[] {
  const out: Word[] = [];
  let t = from;
  for (const s of sentences) {
    for (const text of s) {
      out.push(w(text, round(t), round(t + wordSec)));
      t += wordSec + 0.05;
    }
    t += pauseSec - 0.05;
  }
  return out;
}

const round = (t: number): number => Math.round(t * 1000) / 1000;
