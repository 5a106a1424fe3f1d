// Source ranges of the picks of one scene: kept words grouped at pauses, padded, merged, widened
// to a playable length, snapped to quiet moments and trimmed of dead air.

import { isLaughter, joinWords } from "../thai";
import type { Word } from "../project/types";
import { frameAt, levelAt, loudLevel, quietLevel, type EnergyTrack } from "./energy";
import { isSafeWord, isTimed, type CutSource } from "./source";
import type { CutOptions, CutRange } from "./types";

/** A phrase or a word span of one source, played as one piece of a scene. */
export interface Pick {
  sourceId: string;
  firstWord: number;
  lastWord: number;
}

/** A range while it is being built: the first and last kept word it holds. */
export interface WorkRange extends CutRange {
  first: number;
  last: number;
  /** Index of the pick it came from, and whether it is that pick's first range. */
  pick: number;
  pickStart: boolean;
}

const SOFT_LEAD_SEC = 0.05;
const SOFT_TAIL_SEC = 0.08;
/** Words shorter than this have guessed times: give them more room. */
const SHORT_WORD_SEC = 0.02;
const SHORT_WORD_LEAD_SEC = 0.1;
const SHORT_WORD_TAIL_SEC = 0.15;
/** Never end a range closer than this to the next word's start. */
const NEXT_WORD_GUARD_SEC = 0.02;
/** A dead-air split is only for the short stops inside a sentence. */
const DEAD_AIR_MAX_GAP_SEC = 0.5;
const TOUCH_SEC = 0.02;
const MERGE_NEAR_SEC = 0.6;
export const END_TAIL_SEC = 0.3;
const SNAP_REACH_SEC = 0.12;
const SNAP_WORD_SLACK_SEC = 0.03;
const SNAP_COST_PER_SEC = 50;
const SNAP_QUIET_ENOUGH_DB = 6;
const TRIM_INTO_WORD_SEC = 0.1;
const KEEP_BEFORE_SOUND_SEC = 0.02;
const KEEP_AFTER_SOUND_SEC = 0.03;
const SPLIT_EXTRA_SEC = 0.05;
const EPS = 1e-6;

function kept(src: CutSource, i: number, options: CutOptions): boolean {
  const w = src.words[i]!;
  if (!isTimed(w)) return false;
  if (w.type === "audio_event") return options.keepLaughter && isLaughter(w.text);
  return src.drops.dropped[i] !== 1;
}

/** The kept words of a pick, with laughter right after it when laughter is kept. */
export function keptWords(src: CutSource, pick: Pick, options: CutOptions): number[] {
  const out: number[] = [];
  const last = Math.min(pick.lastWord, src.words.length - 1);
  for (let i = Math.max(0, pick.firstWord); i <= last; i++) if (kept(src, i, options)) out.push(i);
  if (options.keepLaughter && last >= 0) {
    let i = src.nextTimed[last]!;
    while (i >= 0 && src.words[i]!.type === "audio_event" && isLaughter(src.words[i]!.text)) {
      out.push(i);
      i = src.nextTimed[i]!;
    }
  }
  return out;
}

function soundCutBetween(src: CutSource, from: number, to: number): boolean {
  return src.drops.soundCuts.some((c) => c.start < to && c.end > from);
}

interface Group {
  words: number[];
  softStart: boolean;
  softEnd: boolean;
}

function groupsOf(src: CutSource, words: readonly number[], options: CutOptions): Group[] {
  const groups: Group[] = [];
  let cur: Group | null = null;
  for (const i of words) {
    if (cur) {
      const p = cur.words[cur.words.length - 1]!;
      const a = src.words[p]!;
      const b = src.words[i]!;
      const gap = b.start - a.end;
      const safe = !options.wordSafe || (isSafeWord(a) && isSafeWord(b));
      let split: "hard" | "soft" | null = null;
      if (src.nextTimed[p] !== i) split = "hard";
      else if (options.removeSilence && safe && gap >= options.silenceSec) split = "hard";
      else if (soundCutBetween(src, a.end, b.start)) split = "hard";
      else if (
        options.removeSilence &&
        safe &&
        options.deadAirSec > 0 &&
        gap < DEAD_AIR_MAX_GAP_SEC &&
        gap - options.tailPadSec - options.leadPadSec >= options.deadAirSec
      ) {
        split = "soft";
      }
      if (split) {
        cur.softEnd = split === "soft";
        groups.push(cur);
        cur = { words: [], softStart: split === "soft", softEnd: false };
      }
      cur.words.push(i);
    } else {
      cur = { words: [i], softStart: false, softEnd: false };
    }
  }
  if (cur) groups.push(cur);
  return groups;
}

/** Start of a range before word f, kept off the previous word and out of manual cuts. */
function paddedStart(src: CutSource, f: number, lead: number): number {
  const w = src.words[f]!;
  if (w.end - w.start < SHORT_WORD_SEC) lead = Math.max(lead, SHORT_WORD_LEAD_SEC);
  let start = w.start - lead;
  const p = src.prevTimed[f]!;
  if (p >= 0) start = Math.max(start, src.words[p]!.end);
  for (const c of src.drops.soundCuts) {
    if (c.end <= w.start + EPS && c.end > start) start = c.end;
  }
  return Math.min(w.start, Math.max(0, start));
}

/** End of a range after word l, kept off the next word, inside the clip and out of manual cuts. */
function paddedEnd(src: CutSource, l: number, tail: number): number {
  const w = src.words[l]!;
  if (w.end - w.start < SHORT_WORD_SEC) tail = Math.max(tail, SHORT_WORD_TAIL_SEC);
  let end = w.end + tail;
  const n = src.nextTimed[l]!;
  if (n >= 0) end = Math.min(end, src.words[n]!.start - NEXT_WORD_GUARD_SEC);
  for (const c of src.drops.soundCuts) {
    if (c.start >= w.end - EPS && c.start < end) end = c.start;
  }
  end = Math.min(end, src.duration);
  return Math.max(end, Math.min(w.end, src.duration));
}

/** Steps 1–3: the ranges of one pick before merging. */
export function rangesOfPick(
  src: CutSource,
  pick: Pick,
  options: CutOptions,
  beat?: string,
  pickIndex = 0,
): WorkRange[] {
  const out: WorkRange[] = [];
  for (const g of groupsOf(src, keptWords(src, pick, options), options)) {
    const f = g.words[0]!;
    const l = g.words[g.words.length - 1]!;
    const start = paddedStart(src, f, g.softStart ? SOFT_LEAD_SEC : options.leadPadSec);
    const end = paddedEnd(src, l, g.softEnd ? SOFT_TAIL_SEC : options.tailPadSec);
    if (!(end > start)) continue;
    const r: WorkRange = {
      source: src.sourceId,
      start,
      end,
      first: f,
      last: l,
      pick: pickIndex,
      pickStart: out.length === 0,
    };
    if (beat !== undefined) r.beat = beat;
    out.push(r);
  }
  return out;
}

function wordBetween(src: CutSource, from: number, to: number): boolean {
  return src.words.some((w) => isTimed(w) && w.end > from + EPS && w.start < to - EPS);
}

function sameTrack(a: CutRange, b: CutRange): boolean {
  return a.source === b.source && a.beat === b.beat;
}

function absorb(into: WorkRange, r: WorkRange): void {
  into.start = Math.min(into.start, r.start);
  into.end = Math.max(into.end, r.end);
  into.first = Math.min(into.first, r.first);
  into.last = Math.max(into.last, r.last);
}

/**
 * Step 4: a range joins the previous one when it starts within it or touches its end, or when
 * nothing was cut between; never when it starts earlier in the source.
 */
export function mergeRanges(
  ranges: readonly WorkRange[],
  get: (id: string) => CutSource | null,
  options: CutOptions,
): WorkRange[] {
  const out: WorkRange[] = [];
  for (const r of ranges) {
    const prev = out[out.length - 1];
    if (prev && sameTrack(prev, r)) {
      // Only ranges that go on forward merge: a pick from earlier in the source stays apart,
      // even when it touches the previous one, or the scene would play it out of its order
      // (and any words between the two as well).
      if (r.start >= prev.start - EPS && r.start <= prev.end + TOUCH_SEC) {
        absorb(prev, r);
        continue;
      }
      const src = get(r.source);
      if (src && r.pickStart && r.start > prev.end && !wordBetween(src, prev.end, r.start)) {
        const silence = src.words[r.first]!.start - src.words[prev.last]!.end;
        if (!options.removeSilence || silence < options.silenceSec) {
          absorb(prev, r);
          continue;
        }
      }
    }
    out.push({ ...r });
  }
  return out;
}

/** Time spans the creator cut by hand in a source (words and sounds). */
function manualSpans(src: CutSource): { start: number; end: number }[] {
  const spans = src.drops.soundCuts.map((c) => ({ start: c.start, end: c.end }));
  for (const d of src.drops.drops) {
    if (d.kind !== "manual") continue;
    const a = src.words[d.firstWord];
    const b = src.words[d.lastWord];
    if (a && b) spans.push({ start: a.start, end: b.end });
  }
  return spans;
}

/** Step 5: no range shorter than the minimum segment. */
export function enforceMinSegments(
  input: readonly WorkRange[],
  get: (id: string) => CutSource | null,
  options: CutOptions,
): WorkRange[] {
  const min = options.minSegmentSec;
  const list = input.map((r) => ({ ...r }));
  if (!(min > 0)) return list;
  const settled = new Set<WorkRange>();
  for (let guard = 0; guard < 10_000; guard++) {
    const i = list.findIndex((r) => r.end - r.start < min - EPS && !settled.has(r));
    if (i < 0) break;
    const r = list[i]!;
    // Neighbours merge only when they lie on the same side in the source as in the list.
    const before = list[i - 1];
    const after = list[i + 1];
    const prev = before && sameTrack(before, r) && before.start <= r.start ? before : null;
    const next = after && sameTrack(after, r) && after.start >= r.start ? after : null;
    const prevGap = prev ? r.start - prev.end : Infinity;
    const nextGap = next ? next.start - r.end : Infinity;
    const mergeWith = (n: WorkRange | null): boolean => {
      if (!n) return false;
      absorb(n, r);
      list.splice(i, 1);
      return true;
    };
    if (Math.min(prevGap, nextGap) <= MERGE_NEAR_SEC) {
      mergeWith(prevGap <= nextGap ? prev : next);
      continue;
    }
    // Widen around the centre, within the neighbours of the same source and the manual cuts.
    const src = get(r.source);
    let lo = 0;
    let hi = src ? src.duration : Infinity;
    for (const o of list) {
      if (o === r || o.source !== r.source) continue;
      if (o.end <= r.start + EPS) lo = Math.max(lo, o.end);
      if (o.start >= r.end - EPS) hi = Math.min(hi, o.start);
    }
    if (src) {
      for (const s of manualSpans(src)) {
        if (s.end <= r.start + EPS) lo = Math.max(lo, s.end);
        if (s.start >= r.end - EPS) hi = Math.min(hi, s.start);
      }
    }
    if (hi - lo >= min - EPS) {
      const centre = (r.start + r.end) / 2;
      let start = Math.max(lo, centre - min / 2);
      const end = Math.min(hi, start + min);
      start = Math.max(lo, end - min);
      r.start = Math.min(r.start, start);
      r.end = Math.max(r.end, end);
      settled.add(r);
      continue;
    }
    if (mergeWith(prevGap <= nextGap ? (prev ?? next) : (next ?? prev))) continue;
    r.start = Math.min(r.start, lo);
    r.end = Math.max(r.end, hi === Infinity ? r.end : hi);
    settled.add(r);
  }
  return list;
}

/** Step 6: the clip's very last range may ring out a little past its last word. */
export function applyEndTail(r: WorkRange, src: CutSource): void {
  const w = src.words[r.last]!;
  let end = w.end + END_TAIL_SEC;
  const n = src.nextTimed[r.last]!;
  if (n >= 0) end = Math.min(end, src.words[n]!.start - NEXT_WORD_GUARD_SEC);
  end = Math.min(end, src.duration);
  if (end > r.end) r.end = end;
}

/**
 * The quietest point near t within [lo, hi], or t itself: a point already near the floor stays,
 * and a loud target is refused (it would cut into a syllable).
 */
export function snapPoint(track: EnergyTrack, t: number, lo: number, hi: number): number {
  if (levelAt(track, t) <= track.floor + SNAP_QUIET_ENOUGH_DB) return t;
  const a = Math.max(lo, t - SNAP_REACH_SEC, 0);
  const b = Math.min(hi, t + SNAP_REACH_SEC);
  if (!(b >= a)) return t;
  let best = t;
  let bestScore = levelAt(track, t);
  const hop = track.hopSec;
  for (let k = frameAt(track, a); k <= frameAt(track, b); k++) {
    // The point of frame k nearest to t costs the least movement.
    const c = Math.min(b, Math.max(a, Math.min(Math.max(t, k * hop), (k + 1) * hop - EPS)));
    const score = track.db[k]! + SNAP_COST_PER_SEC * Math.abs(c - t);
    if (score < bestScore - EPS) {
      best = c;
      bestScore = score;
    }
  }
  if (best === t) return t;
  return levelAt(track, best) >= loudLevel(track) ? t : best;
}

/** Step 7: cut points that lie in the pause around a word move to the quietest moment. */
export function snapRange(r: WorkRange, src: CutSource): void {
  const track = src.energy;
  if (!track) return;
  const f = src.words[r.first]!;
  const p = src.prevTimed[r.first]!;
  const lo = p >= 0 ? src.words[p]!.end : 0;
  const hi = f.start + SNAP_WORD_SLACK_SEC;
  if (r.start >= lo - EPS && r.start <= hi + EPS) r.start = snapPoint(track, r.start, lo, hi);
  const l = src.words[r.last]!;
  const n = src.nextTimed[r.last]!;
  const lo2 = l.end - SNAP_WORD_SLACK_SEC;
  const hi2 = n >= 0 ? src.words[n]!.start : src.duration;
  if (r.end >= lo2 - EPS && r.end <= hi2 + EPS) r.end = snapPoint(track, r.end, lo2, hi2);
}

/** Step 8: dead air at the edges is trimmed and long quiet runs inside split the range. */
export function trimDeadAir(
  r: WorkRange,
  src: CutSource,
  options: CutOptions,
  keepTail: boolean,
): WorkRange[] {
  const track = src.energy;
  if (!track || !options.removeSilence || !options.wordSafe || !(options.deadAirSec > 0)) {
    return [r];
  }
  const q = quietLevel(track);
  const hop = track.hopSec;
  const n = track.db.length;

  const f = src.words[r.first]!;
  const headLimit = Math.min(f.start + TRIM_INTO_WORD_SEC, r.end);
  let sound = headLimit;
  for (let k = frameAt(track, r.start); k < n && k * hop < headLimit; k++) {
    if (track.db[k]! >= q) {
      sound = Math.max(k * hop, r.start);
      break;
    }
  }
  r.start = Math.max(r.start, sound - KEEP_BEFORE_SOUND_SEC);

  if (!keepTail) {
    const l = src.words[r.last]!;
    const tailLimit = Math.max(l.end - TRIM_INTO_WORD_SEC, r.start);
    let soundEnd = tailLimit;
    for (let k = frameAt(track, r.end - EPS); k >= 0 && (k + 1) * hop > tailLimit; k--) {
      if (track.db[k]! >= q) {
        soundEnd = Math.min((k + 1) * hop, r.end);
        break;
      }
    }
    r.end = Math.min(r.end, soundEnd + KEEP_AFTER_SOUND_SEC);
  }

  // Splits at quiet runs between two neighbouring words.
  const pieces: WorkRange[] = [];
  let cur = r;
  const runMin = options.deadAirSec + SPLIT_EXTRA_SEC;
  for (let i = r.first; i >= 0 && i < r.last;) {
    const j = src.nextTimed[i]!;
    if (j < 0 || j > r.last) break;
    const a = src.words[i]!;
    const b = src.words[j]!;
    if (
      isSafeWord(a) &&
      isSafeWord(b) &&
      src.drops.dropped[i] !== 1 &&
      src.drops.dropped[j] !== 1
    ) {
      const run = longestQuietRun(track, a.end, b.start, q);
      if (run && run.end - run.start >= runMin - EPS) {
        const leftEnd = run.start + KEEP_AFTER_SOUND_SEC;
        const rightStart = run.end - KEEP_BEFORE_SOUND_SEC;
        if (
          leftEnd - cur.start >= options.minSegmentSec - EPS &&
          cur.end - rightStart >= options.minSegmentSec - EPS
        ) {
          pieces.push({ ...cur, end: leftEnd, last: i });
          cur = { ...cur, start: rightStart, first: j, pickStart: false };
        }
      }
    }
    i = j;
  }
  pieces.push(cur);
  return pieces;
}

/** The longest run of whole quiet frames inside [from, to]. */
function longestQuietRun(
  track: EnergyTrack,
  from: number,
  to: number,
  quiet: number,
): { start: number; end: number } | null {
  const hop = track.hopSec;
  let best: { start: number; end: number } | null = null;
  let runStart = -1;
  const k0 = Math.ceil(from / hop - EPS);
  const k1 = Math.floor(to / hop + EPS);
  for (let k = k0; k <= k1; k++) {
    const inside = k < k1 && k < track.db.length && track.db[k]! < quiet;
    if (inside && runStart < 0) runStart = k;
    if (!inside && runStart >= 0) {
      const run = { start: runStart * hop, end: k * hop };
      if (!best || run.end - run.start > best.end - best.start) best = run;
      runStart = -1;
    }
  }
  return best;
}

/** The text of the kept words that play in a range. */
export function rangeQuote(r: CutRange, src: CutSource): string {
  const words: Word[] = [];
  src.words.forEach((w, i) => {
    if (!isTimed(w) || src.drops.dropped[i] === 1) return;
    const mid = (w.start + w.end) / 2;
    if (mid >= r.start && mid <= r.end) words.push(w);
  });
  return joinWords(words);
}

export const round3 = (t: number): number => Math.round(t * 1000) / 1000;

export interface SceneRangeOptions {
  /** The scene ends the clip: its last range gets the end tail. */
  endTail?: boolean;
}

/** Every step for the picks of one scene; times rounded to the millisecond. */
export function sceneRanges(
  picks: readonly Pick[],
  get: (id: string) => CutSource | null,
  options: CutOptions,
  beat: string | undefined,
  opts: SceneRangeOptions = {},
): CutRange[] {
  const raw: WorkRange[] = [];
  picks.forEach((pick, k) => {
    const src = get(pick.sourceId);
    if (src) raw.push(...rangesOfPick(src, pick, options, beat, k));
  });
  let list = enforceMinSegments(mergeRanges(raw, get, options), get, options);
  const lastIndex = list.length - 1;
  if (opts.endTail && lastIndex >= 0) {
    const src = get(list[lastIndex]!.source);
    if (src) applyEndTail(list[lastIndex]!, src);
  }
  const out: WorkRange[] = [];
  list.forEach((r, i) => {
    const src = get(r.source);
    if (!src) return;
    snapRange(r, src);
    out.push(...trimDeadAir(r, src, options, opts.endTail === true && i === lastIndex));
  });
  list = out;
  const result: CutRange[] = [];
  for (const r of list) {
    const start = round3(r.start);
    const end = round3(r.end);
    if (!(end > start)) continue;
    const range: CutRange = { source: r.source, start, end };
    if (r.beat !== undefined) range.beat = r.beat;
    const src = get(r.source);
    const quote = src ? rangeQuote(r, src) : "";
    if (quote) range.quote = quote;
    result.push(range);
  }
  return result;
}
