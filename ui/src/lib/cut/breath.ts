// Breath marks for display: the audible in-breaths in the pauses between words, found from the
// energy scan (steady, mid-level, noise-like sound).

import type { Word } from "../project/types";
import { percentile, type EnergyTrack } from "./energy";

export interface BreathMark {
  sourceId: string;
  start: number;
  end: number;
  /** Index of the word before the breath. */
  afterWord: number;
}

const MIN_GAP_SEC = 0.25;
const WINDOW_SEC = 0.15;
const EDGE_SEC = 0.08;
const MAX_SPREAD_DB = 6;
const MIN_ABOVE_FLOOR_DB = 12;
const MIN_BELOW_SPEECH_DB = 8;
const MAX_ZCR = 25;
const MERGE_FRAMES = 3;
const EXTEND_ABOVE_FLOOR_DB = 6;
const EXTEND_OVER_RUN_DB = 3;
const MIN_BREATH_SEC = 0.15;
const MAX_BREATH_SEC = 1.2;
const MAX_LOUD_SEC = 0.15;
/** Expected speaking time per letter; a word said much faster has unreliable times. */
const THAI_LETTER_SEC = 0.06;
const LATIN_LETTER_SEC = 0.03;
const DIGIT_SEC = 0.18;
const FAST_RATIO = 0.8;

function spoken(w: Word | undefined): w is Word {
  return (
    w !== undefined &&
    (w.type === undefined || w.type === "word") &&
    Number.isFinite(w.start) &&
    Number.isFinite(w.end)
  );
}

/** Seconds a word normally takes to say. */
export function expectedWordSec(text: string): number {
  let sec = 0;
  for (const ch of text) {
    if (/[0-9\u0E50-\u0E59]/.test(ch)) sec += DIGIT_SEC;
    else if (/[\u0E01-\u0E30\u0E32\u0E33\u0E40-\u0E46]/.test(ch)) sec += THAI_LETTER_SEC;
    else if (/[A-Za-z]/.test(ch)) sec += LATIN_LETTER_SEC;
  }
  return sec;
}

function tooFast(w: Word): boolean {
  return w.end - w.start < FAST_RATIO * expectedWordSec(w.text);
}

function median(values: ArrayLike<number>): number {
  return percentile(values, 50);
}

/** Breath marks of one source. */
export function breathMarks(
  sourceId: string,
  words: readonly Word[],
  track: EnergyTrack | null,
): BreathMark[] {
  if (!track) return [];
  const hop = track.hopSec;
  const n = track.db.length;
  const win = Math.max(1, Math.round(WINDOW_SEC / hop));
  const low = track.floor + MIN_ABOVE_FLOOR_DB;
  const high = track.speech - MIN_BELOW_SPEECH_DB;
  const out: BreathMark[] = [];

  for (let i = 0; i < words.length; i++) {
    const a = words[i];
    if (!spoken(a)) continue;
    // The next timed word must be spoken too: a sound between means the pause is not quiet.
    let j = i + 1;
    while (j < words.length && words[j]!.type === "spacing") j++;
    const b = words[j];
    if (!spoken(b) || b.start - a.end < MIN_GAP_SEC) continue;
    if (tooFast(a) || tooFast(b)) continue;

    const g0 = Math.ceil(a.end / hop - 1e-9);
    const g1 = Math.min(n, Math.floor(b.start / hop + 1e-9));
    if (g1 <= g0) continue;
    let loud = 0;
    for (let k = g0; k < g1; k++) if (track.db[k]! > high) loud++;
    if (loud * hop >= MAX_LOUD_SEC) continue;

    const w0 = Math.ceil((a.end + EDGE_SEC) / hop - 1e-9);
    const w1 = Math.floor((b.start - EDGE_SEC) / hop + 1e-9);
    const marked = new Uint8Array(Math.max(0, g1 - g0));
    for (let k = w0; k + win <= w1 && k + win <= n; k++) {
      const levels = track.db.subarray(k, k + win);
      const spread = percentile(levels, 90) - percentile(levels, 10);
      const med = median(levels);
      if (spread > MAX_SPREAD_DB || med < low || med > high) continue;
      if (track.zcr && median(track.zcr.subarray(k, k + win)) > MAX_ZCR) continue;
      for (let f = k; f < k + win; f++) marked[f - g0] = 1;
    }

    // Runs of marked frames, bridged over short holes.
    const runs: [number, number][] = [];
    for (let k = 0; k < marked.length; k++) {
      if (!marked[k]) continue;
      const last = runs[runs.length - 1];
      if (last && k - last[1] <= MERGE_FRAMES + 1) last[1] = k;
      else runs.push([k, k]);
    }
    for (const [r0, r1] of runs) {
      let s = g0 + r0;
      let e = g0 + r1;
      const top = percentile(track.db.subarray(s, e + 1), 90) + EXTEND_OVER_RUN_DB;
      const bottom = track.floor + EXTEND_ABOVE_FLOOR_DB;
      const fits = (k: number): boolean => track.db[k]! >= bottom && track.db[k]! <= top;
      while (s - 1 >= g0 && fits(s - 1)) s--;
      while (e + 1 < g1 && fits(e + 1)) e++;
      const touched =
        (s - 1 >= g0 && track.db[s - 1]! > top) || (e + 1 < g1 && track.db[e + 1]! > top);
      const sec = (e + 1 - s) * hop;
      if (touched || sec < MIN_BREATH_SEC || sec > MAX_BREATH_SEC) continue;
      out.push({
        sourceId,
        start: Math.round(s * hop * 1000) / 1000,
        end: Math.round((e + 1) * hop * 1000) / 1000,
        afterWord: i,
      });
    }
  }
  return out;
}
