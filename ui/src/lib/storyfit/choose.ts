// Tolerances of a length target and the one rule every fitter here uses to pick what to drop.

/** A missing or non-positive target means one minute, chosen by the AI. */
export const DEFAULT_TARGET_SEC = 60;

export interface FitTarget {
  targetSec: number;
  auto: boolean;
  /** Longest length that still fits. */
  upperSec: number;
  /** Shortest length a drop may leave (0 for automatic targets). */
  lowerSec: number;
  /** Above this, whole scenes may go. */
  sceneDropSec: number;
}

export function fitTarget(targetSec: number | null | undefined, auto = false): FitTarget {
  const valid = typeof targetSec === "number" && Number.isFinite(targetSec) && targetSec > 0;
  const target = valid ? targetSec : DEFAULT_TARGET_SEC;
  const isAuto = auto || !valid;
  return {
    targetSec: target,
    auto: isAuto,
    upperSec: target + Math.max(2, target * 0.1),
    lowerSec: isAuto ? 0 : target - Math.max(3, target * 0.2),
    sceneDropSec: target + Math.max(3, target * 0.2),
  };
}

export interface DropCandidate {
  /** Seconds the drop takes off. */
  sec: number;
  /** Higher is more worth keeping. */
  score: number;
}

/**
 * Among drops that keep the total at or above the lower bound, the least important (the
 * longer on ties); otherwise the drop that lands closest to the target, only when that is
 * closer than the total already is.
 */
export function chooseDrop<T extends DropCandidate>(
  candidates: readonly T[],
  totalSec: number,
  target: FitTarget,
): T | undefined {
  const keeping = candidates.filter((candidate) => totalSec - candidate.sec >= target.lowerSec);
  if (keeping.length > 0) {
    return keeping.reduce((best, candidate) =>
      candidate.score < best.score || (candidate.score === best.score && candidate.sec > best.sec)
        ? candidate
        : best,
    );
  }
  const distance = (candidate: T): number => Math.abs(totalSec - candidate.sec - target.targetSec);
  let closest: T | undefined;
  for (const candidate of candidates) {
    if (!closest || distance(candidate) < distance(closest)) closest = candidate;
  }
  if (closest && distance(closest) < Math.abs(totalSec - target.targetSec)) return closest;
  return undefined;
}

const HOOK_BEAT = /hook|ฮุก/iu;
// ปิด (closing) but not เปิด (opening).
const CLOSER_BEAT = /closer|cta|outro|(^|[^เ])ปิด|สรุป|ท้าย/iu;

export const isHookBeat = (beat: string | undefined): boolean => HOOK_BEAT.test(beat ?? "");
export const isCloserBeat = (beat: string | undefined): boolean => CLOSER_BEAT.test(beat ?? "");

export const round2 = (value: number): number => Math.round(value * 100) / 100;
