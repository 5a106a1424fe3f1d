// Phrases: the words between pauses, the unit that AI prompts, scenes and cuts refer to.

import { endsSentence, isConjunction, isEndingParticle } from "./lists";
import { lastWordToken } from "./tokenize";
import type { Phrase, Word } from "./types";
import { isAudioEvent, isTimedWord, joinWords } from "./words";

/** A pause this long (or a blank word this long) ends a phrase. */
export const PHRASE_PAUSE_SEC = 0.5;
/** Phrases longer than this are split. */
export const MAX_PHRASE_SEC = 8;

/** Float slack so that 1.5 − 1.0 counts as a 0.5 s pause. */
const EPS = 1e-9;
const MIN_PART_SEC = 1.5;
const MIN_REST_SEC = 0.75;
const IDEAL_PART_SEC = 4;

export interface PhraseOptions {
  pauseSec?: number;
  maxSec?: number;
}

function wordEndsSentence(w: Word): boolean {
  if (isAudioEvent(w)) return false;
  if (endsSentence(w.text)) return true;
  const last = lastWordToken(w.text);
  return last !== undefined && isEndingParticle(last);
}

function wordIsConjunction(w: Word): boolean {
  if (isAudioEvent(w)) return false;
  const last = lastWordToken(w.text);
  return last !== undefined && isConjunction(last);
}

/** Splits one long run of word indexes into parts at the best-scoring boundaries. */
function splitLong(words: readonly Word[], run: readonly number[], maxSec: number): number[][] {
  const parts: number[][] = [];
  const endT = words[run[run.length - 1]!]!.end;
  let s = 0;
  for (;;) {
    const startT = words[run[s]!]!.start;
    if (endT - startT <= maxSec) break;
    let best = -1;
    let bestScore = -Infinity;
    for (let j = s; j < run.length - 1; j++) {
      const before = words[run[j]!]!;
      const after = words[run[j + 1]!]!;
      const part = before.end - startT;
      const rest = endT - after.start;
      if (part < MIN_PART_SEC || rest < MIN_REST_SEC) continue;
      if (best >= 0 && part > maxSec) break;
      const gap = Math.max(0, after.start - before.end);
      const score =
        (wordEndsSentence(before) ? 3 : 0) +
        Math.min(gap, 0.5) * 8 -
        (wordIsConjunction(before) ? 4 : 0) -
        Math.abs(part - IDEAL_PART_SEC) * 0.05;
      if (score > bestScore) {
        best = j;
        bestScore = score;
      }
    }
    if (best < 0) break;
    parts.push(run.slice(s, best + 1));
    s = best + 1;
  }
  parts.push(run.slice(s));
  return parts;
}

/**
 * Groups the words of one source into phrases: a blank word of at least `pauseSec`, a change of
 * speaker or a gap of at least `pauseSec` between timed words ends a phrase; a phrase longer than
 * `maxSec` is split where a sentence most likely ends. Ids are "<source>#<n>", and the parts of a
 * split phrase after the first "<source>#<n>.<k>".
 */
export function buildPhrases(
  words: readonly Word[],
  sourceId: string,
  opts: PhraseOptions = {},
): Phrase[] {
  const pause = opts.pauseSec ?? PHRASE_PAUSE_SEC;
  const maxSec = opts.maxSec ?? MAX_PHRASE_SEC;
  const runs: number[][] = [];
  let cur: number[] = [];
  let speaker: string | undefined;
  const close = (): void => {
    if (cur.length) runs.push(cur);
    cur = [];
    speaker = undefined;
  };
  for (let i = 0; i < words.length; i++) {
    const w = words[i]!;
    if (w.type === "spacing") {
      if (Number.isFinite(w.start) && Number.isFinite(w.end) && w.end - w.start >= pause - EPS)
        close();
      continue;
    }
    if (!isTimedWord(w)) continue;
    if (cur.length) {
      const prev = words[cur[cur.length - 1]!]!;
      const changed = w.speakerId !== undefined && speaker !== undefined && w.speakerId !== speaker;
      if (changed || w.start - prev.end >= pause - EPS) close();
    }
    cur.push(i);
    speaker ??= w.speakerId;
  }
  close();

  const phrases: Phrase[] = [];
  runs.forEach((run, n) => {
    splitLong(words, run, maxSec).forEach((part, k) => {
      const first = part[0]!;
      const last = part[part.length - 1]!;
      const phrase: Phrase = {
        id: `${sourceId}#${n + 1}${k > 0 ? `.${k + 1}` : ""}`,
        sourceId,
        start: words[first]!.start,
        end: words[last]!.end,
        text: joinWords(words, first, last),
        firstWord: first,
        lastWord: last,
      };
      const who = part.map((i) => words[i]!.speakerId).find((s) => s !== undefined);
      if (who !== undefined) phrase.speakerId = who;
      phrases.push(phrase);
    });
  });
  return phrases;
}
