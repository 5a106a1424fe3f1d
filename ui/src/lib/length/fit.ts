// Fitting beat durations to a target length: the hook stays short and punchy, the other beats
// share the rest in proportion to what they had.
import type { Beat } from "../project/types";

/** No beat is shorter than this. */
export const MIN_BEAT_SEC = 2;
/** A hook keeps at least min(3, its length) seconds (never under 2)… */
export const HOOK_FLOOR_SEC = 3;
/** …and grows to at most max(5, its length). */
export const HOOK_CEILING_SEC = 5;

/**
 * Splits `total` whole seconds in proportion to `weights`, each share at least `min`. Floors
 * first, leftover seconds to the largest remainders, any excess taken back one by one from the
 * largest shares above the minimum. Zero weights everywhere share evenly.
 */
export function splitSeconds(
  total: number,
  weights: readonly number[],
  min = MIN_BEAT_SEC,
): number[] {
  const n = weights.length;
  if (n === 0) return [];
  const positive = weights.map((w) => (Number.isFinite(w) && w > 0 ? w : 0));
  const sum = positive.reduce((a, b) => a + b, 0);
  const share = sum > 0 ? positive.map((w) => (total * w) / sum) : positive.map(() => total / n);
  const out = share.map((s) => Math.max(min, Math.floor(s)));
  const remainder = share.map((s, i) => ({ i, r: s - Math.floor(s) }));
  remainder.sort((a, b) => b.r - a.r || a.i - b.i);

  let left = total - out.reduce((a, b) => a + b, 0);
  for (let k = 0; left > 0; k = (k + 1) % n, left -= 1) out[remainder[k].i] += 1;
  while (left < 0) {
    let largest = -1;
    for (let i = 0; i < n; i += 1)
      if (out[i] > min && (largest < 0 || out[i] > out[largest])) largest = i;
    if (largest < 0) break;
    out[largest] -= 1;
    left += 1;
  }
  return out;
}

function hookRange(length: number): [number, number] {
  return [
    Math.max(MIN_BEAT_SEC, Math.min(HOOK_FLOOR_SEC, length)),
    Math.max(HOOK_CEILING_SEC, length),
  ];
}

/**
 * Beat durations refitted to `targetSec` (rounded to whole seconds). Unchanged when there are no
 * beats or the target is below their count; beats whose length stays keep their object.
 */
export function fitBeatsToTarget<B extends Beat>(beats: readonly B[], targetSec: number): B[] {
  const target = Math.round(targetSec);
  if (beats.length === 0 || !Number.isFinite(target) || target < beats.length) return [...beats];
  const lengths = beats.map((b) =>
    Number.isFinite(b.durationSec) && b.durationSec > 0 ? b.durationSec : 0,
  );
  const total = lengths.reduce((a, b) => a + b, 0);

  const seconds: number[] = new Array(beats.length).fill(0);
  const isHook = beats.map((b, i) => b.kind === "hook" && lengths[i] > 0);
  let rest = target;
  for (let i = 0; i < beats.length; i += 1) {
    if (!isHook[i]) continue;
    const [low, high] = hookRange(lengths[i]);
    seconds[i] = Math.min(high, Math.max(low, Math.round((lengths[i] * target) / total)));
    rest -= seconds[i];
  }
  const others = beats.map((_, i) => i).filter((i) => !isHook[i]);
  if (rest >= MIN_BEAT_SEC * others.length) {
    const shares = splitSeconds(
      rest,
      others.map((i) => lengths[i]),
    );
    others.forEach((i, k) => (seconds[i] = shares[k]));
  } else {
    // The hooks leave too little: every beat shares the target instead.
    const min = Math.min(MIN_BEAT_SEC, Math.floor(target / beats.length));
    splitSeconds(target, lengths, min).forEach((s, i) => (seconds[i] = s));
  }
  return beats.map((beat, i) =>
    beat.durationSec === seconds[i] ? beat : { ...beat, durationSec: seconds[i] },
  );
}
