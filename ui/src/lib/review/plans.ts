// The plans the review tools compare: the clip as the creator spoke it (the uncut plan) against
// the clip at a tightness level, and the small range arithmetic they share.
import {
  cutKeyOf,
  cutOptions,
  detectCuts,
  levelParams,
  planBoard,
  type CutOptions,
  type CutRange,
  type LevelNumber,
  type ManualCut,
  type PlanScene,
  type TranscriptMap,
} from "../cut";
import type { Channel, Clip, Word } from "../project/types";
import type { Phrase } from "../thai";
import { thReview } from "../../i18n/thReview";

export interface ReviewContext {
  phrases: readonly Phrase[];
  transcripts: TranscriptMap;
  clip: Pick<Clip, "tightness">;
  channel?: Channel | null;
}

export const round3 = (t: number): number => Math.round(t * 1000) / 1000;

/** Level 1's pads with nothing removed: the speech as it was said. */
export function uncutOptions(level: CutOptions): CutOptions {
  const one = levelParams(1);
  return {
    ...level,
    level: 1,
    params: { ...one, fillers: "none", stutters: "off", minSegmentSec: 0, deadAirSec: 0 },
    leadPadSec: one.leadPadSec,
    tailPadSec: one.tailPadSec,
    removeFillers: false,
    removeSilence: false,
    silenceSec: one.silenceSec,
    deadAirSec: 0,
    stutters: "off",
    minSegmentSec: 0,
    keep: [],
    smoothDrops: [],
    manual: [],
  };
}

/** The options of the clip at its level, or at another level (the clip's tweaks stay with its own). */
export function levelOptions(ctx: ReviewContext, level?: LevelNumber): CutOptions {
  const input: Parameters<typeof cutOptions>[0] = {
    tightness: ctx.clip.tightness ?? null,
    channel: ctx.channel ?? null,
  };
  if (level !== undefined) input.level = level;
  return cutOptions(input);
}

export function planOf(scenes: readonly PlanScene[], ctx: ReviewContext, options: CutOptions) {
  return planBoard(scenes, {
    phrases: ctx.phrases,
    transcripts: ctx.transcripts,
    options,
    broll: false,
  });
}

export const mid = (w: Pick<Word, "start" | "end">): number => (w.start + w.end) / 2;

export function inRanges(ranges: readonly CutRange[], source: string, t: number): boolean {
  return ranges.some((r) => r.source === source && t >= r.start && t <= r.end);
}

/** The parts of `ranges` that `minus` does not cover (same source), in order. */
export function subtractRanges(
  ranges: readonly CutRange[],
  minus: readonly CutRange[],
): CutRange[] {
  const out: CutRange[] = [];
  for (const r of ranges) {
    let pieces: { start: number; end: number }[] = [{ start: r.start, end: r.end }];
    for (const m of minus) {
      if (m.source !== r.source) continue;
      pieces = pieces.flatMap((p) => {
        if (m.end <= p.start || m.start >= p.end) return [p];
        const left = m.start > p.start ? [{ start: p.start, end: m.start }] : [];
        const right = m.end < p.end ? [{ start: m.end, end: p.end }] : [];
        return [...left, ...right];
      });
    }
    for (const p of pieces) out.push({ source: r.source, start: p.start, end: p.end });
  }
  return out;
}

export function isSpoken(w: Word): boolean {
  return (
    (w.type === undefined || w.type === "word") &&
    Number.isFinite(w.start) &&
    Number.isFinite(w.end) &&
    w.text.trim() !== ""
  );
}

/** The label of who made a manual cut, with its reason unless the reason already says it. */
export function manualLabel(cut: Pick<ManualCut, "by" | "reason">): string {
  const label = thReview.by[cut.by ?? "me"] ?? thReview.by.me!;
  const reason = cut.reason?.trim();
  if (!reason || reason.startsWith(label)) return reason || label;
  return `${label} · ${reason}`;
}

export interface WordReason {
  key: string;
  kind: string;
  reason?: string;
}

/**
 * Why each word of a source is cut at these options, by word index: the automatic filler and
 * stutter cuts not restored, from level 3 on the smoothing drops, then the manual cuts (later
 * sources overwrite earlier ones).
 */
export function wordReasons(
  sourceId: string,
  words: readonly Word[],
  options: CutOptions,
): Map<number, WordReason> {
  const reasons = new Map<number, WordReason>();
  const mark = (first: number, last: number, reason: WordReason) => {
    for (let i = Math.max(0, first); i <= last && i < words.length; i++) reasons.set(i, reason);
  };
  const keep = new Set(options.keep);
  for (const d of detectCuts(sourceId, words, options)) {
    if (!keep.has(d.key)) mark(d.firstWord, d.lastWord, { key: d.key, kind: d.kind });
  }
  if (options.level >= 3) {
    for (const d of options.smoothDrops) {
      if (d.sourceId !== sourceId) continue;
      const reason: WordReason = {
        key: cutKeyOf(sourceId, d.firstWord, d.lastWord),
        kind: "smooth",
      };
      if (d.reason) reason.reason = d.reason;
      mark(d.firstWord, d.lastWord, reason);
    }
  }
  for (const c of options.manual) {
    if (c.sourceId !== sourceId || c.sound) continue;
    mark(c.firstWord, c.lastWord, {
      key: cutKeyOf(sourceId, c.firstWord, c.lastWord),
      kind: "manual",
      reason: manualLabel(c),
    });
  }
  return reasons;
}

/** Minutes and two-digit seconds ("1:05"). */
export function minutesText(sec: number): string {
  const whole = Math.max(0, Math.round(sec));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}
