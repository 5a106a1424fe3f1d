// Output time ↔ source time over a list of ranges played one after another.

import type { CutRange } from "./types";

export interface SourcePoint {
  source: string;
  time: number;
  /** Index of the range that plays it. */
  index: number;
}

export interface TimelineMap {
  ranges: readonly CutRange[];
  /** Output start of each range. */
  outStarts: readonly number[];
  totalSec: number;
  /**
   * Output time of a source time, at its first occurrence. With `nextStart`, a time that no range
   * plays maps to the output start of the next range of that source.
   */
  outputTime(source: string, time: number, opts?: { nextStart?: boolean }): number | null;
  /** Output times of every occurrence (a cold open plays a line twice). */
  outputTimes(source: string, time: number): number[];
  /** The source time that plays at an output time. */
  sourceTime(out: number): SourcePoint | null;
  /** Output start of the first range of a beat. */
  beatStart(beat: string): number | null;
}

const EPS = 1e-6;

export function timelineMap(ranges: readonly CutRange[]): TimelineMap {
  const outStarts: number[] = [];
  let total = 0;
  for (const r of ranges) {
    outStarts.push(total);
    total += Math.max(0, r.end - r.start);
  }
  const inside = (r: CutRange, t: number): boolean => t >= r.start - EPS && t <= r.end + EPS;

  const outputTimes = (source: string, time: number): number[] => {
    const out: number[] = [];
    ranges.forEach((r, i) => {
      if (r.source === source && inside(r, time)) {
        out.push(outStarts[i]! + Math.min(r.end, Math.max(r.start, time)) - r.start);
      }
    });
    return out;
  };

  return {
    ranges,
    outStarts,
    totalSec: total,
    outputTime(source, time, opts) {
      const all = outputTimes(source, time);
      if (all.length > 0) return all[0]!;
      if (!opts?.nextStart) return null;
      let best = -1;
      ranges.forEach((r, i) => {
        if (r.source !== source || r.start < time) return;
        if (best < 0 || r.start < ranges[best]!.start) best = i;
      });
      return best < 0 ? null : outStarts[best]!;
    },
    outputTimes,
    sourceTime(out) {
      if (ranges.length === 0 || out < -EPS || out > total + EPS) return null;
      for (let i = 0; i < ranges.length; i++) {
        const r = ranges[i]!;
        const len = r.end - r.start;
        if (out < outStarts[i]! + len - EPS || i === ranges.length - 1) {
          const time = r.start + Math.min(len, Math.max(0, out - outStarts[i]!));
          return { source: r.source, time, index: i };
        }
      }
      return null;
    },
    beatStart(beat) {
      const i = ranges.findIndex((r) => r.beat === beat);
      return i < 0 ? null : outStarts[i]!;
    },
  };
}
