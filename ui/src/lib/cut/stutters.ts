// Stutters: a unit of speech said again at once ("ผม ผม", "we need we need to"). The first copy
// is the one cut; the repeat is what the speaker meant to say.

import { tokenize } from "../thai";
import type { Word } from "../project/types";
import type { StutterMode } from "./types";

export interface Stutter {
  /** The first copy (the one dropped), word indexes inclusive. */
  firstWord: number;
  lastWord: number;
  /** The repeat that stays. */
  repeatFirst: number;
  repeatLast: number;
  /** The repeated letters. */
  unit: string;
}

interface ModeRule {
  maxLetters: number;
  minWords: number;
  maxWords: number;
  gapSec: number;
  /** The repeat must end where a word ends. */
  exact: boolean;
  /** Speech must go on right after the repeat (and not with a particle). */
  needsFollow: boolean;
}

const RULES: Record<Exclude<StutterMode, "off">, ModeRule> = {
  stutter: { maxLetters: 24, minWords: 1, maxWords: 2, gapSec: 1, exact: true, needsFollow: true },
  restart: {
    maxLetters: 80,
    minWords: 2,
    maxWords: Infinity,
    gapSec: 1.5,
    exact: true,
    needsFollow: false,
  },
  repeat: {
    maxLetters: 80,
    minWords: 1,
    maxWords: Infinity,
    gapSec: 2.5,
    exact: false,
    needsFollow: false,
  },
};

const MIN_UNIT = 3;
/** A stutter is said on the way into the next word; a longer stop means it was meant. */
const FOLLOW_SEC = 0.3;
/** A repeat followed by one of these is emphasis ("ดีมาก ดีมาก ครับ"), not a stumble. */
const EMPHASIS_PARTICLES: ReadonlySet<string> = new Set([
  "ครับ",
  "ค่ะ",
  "คะ",
  "นะ",
  "จ้ะ",
  "จ้า",
  "เลย",
  "อะ",
  "อ่ะ",
  "เนอะ",
  "แหละ",
  "สิ",
  "ล่ะ",
  "จริงๆ",
]);

const NOT_LETTER = /[^\p{L}\p{M}\p{N}]+/gu;
const LATIN = /^[a-z]+$/;
const NUMBER = /^\p{N}+$/u;

/** The lower-cased letters of a word, without punctuation or blanks. */
export function letters(text: string): string {
  return text.toLowerCase().replace(NOT_LETTER, "");
}

interface Entry {
  word: number;
  /** Offset of the word's letters in the stream. */
  at: number;
  end: number;
}

function spokenTimed(w: Word): boolean {
  return (
    (w.type === undefined || w.type === "word") &&
    Number.isFinite(w.start) &&
    Number.isFinite(w.end)
  );
}

function startsWithParticle(text: string): boolean {
  const first = tokenize(text).find((t) => t.kind !== "space" && t.kind !== "punct");
  return first !== undefined && EMPHASIS_PARTICLES.has(first.text);
}

/** Stutters of the words for a mode; none for `off`. */
export function findStutters(words: readonly Word[], mode: StutterMode): Stutter[] {
  if (mode === "off") return [];
  const rule = RULES[mode];
  const entries: Entry[] = [];
  let stream = "";
  for (let i = 0; i < words.length; i++) {
    const w = words[i]!;
    if (!spokenTimed(w)) continue;
    const l = letters(w.text);
    if (!l) continue;
    entries.push({ word: i, at: stream.length, end: stream.length + l.length });
    stream += l;
  }
  const entryAt = new Map<number, number>();
  entries.forEach((e, k) => entryAt.set(e.at, k));
  entryAt.set(stream.length, entries.length);

  const gapOk = (from: number, to: number): boolean => {
    for (let k = from; k < to; k++) {
      const a = words[entries[k]!.word]!;
      const b = words[entries[k + 1]!.word]!;
      if (b.start - a.end > rule.gapSec) return false;
    }
    return true;
  };

  const out: Stutter[] = [];
  for (let k = 0; k < entries.length; k++) {
    const p = entries[k]!.at;
    const maxL = Math.min(rule.maxLetters, Math.floor((stream.length - p) / 2));
    for (let len = maxL; len >= MIN_UNIT; len--) {
      const m = entryAt.get(p + len);
      if (m === undefined || m >= entries.length) continue;
      const unit = stream.slice(p, p + len);
      if (stream.slice(p + len, p + 2 * len) !== unit) continue;
      let r = entryAt.get(p + 2 * len);
      if (r === undefined) {
        if (rule.exact) continue;
        r = entries.findIndex((e) => e.end >= p + 2 * len) + 1;
      }
      const count = m - k;
      if (count < rule.minWords || count > rule.maxWords) continue;
      // Three letters are enough only for a whole Latin word ("the the"); Thai needs four.
      if (len < 4 && !(count === 1 && LATIN.test(unit))) continue;
      if (NUMBER.test(unit)) continue;
      const firstEnd = words[entries[m - 1]!.word]!.end;
      const repeatStart = words[entries[m]!.word]!.start;
      if (repeatStart - firstEnd > rule.gapSec) continue;
      if (!gapOk(k, m - 1) || !gapOk(m, r - 1)) continue;
      if (rule.needsFollow) {
        const next = entries[r];
        if (!next) continue;
        const nextWord = words[next.word]!;
        const repeatEnd = words[entries[r - 1]!.word]!.end;
        if (nextWord.start - repeatEnd > FOLLOW_SEC) continue;
        if (startsWithParticle(nextWord.text)) continue;
      }
      out.push({
        firstWord: entries[k]!.word,
        lastWord: entries[m - 1]!.word,
        repeatFirst: entries[m]!.word,
        repeatLast: entries[r - 1]!.word,
        unit,
      });
      break;
    }
  }
  return out;
}
