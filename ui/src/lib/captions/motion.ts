// The motion curves of captions and keyword pop-ups: easings, the spring, and the state of a
// pop-up at a moment of its hit, cut into runs of equal frames.

export const round3 = (x: number): number => Math.round(x * 1000) / 1000;
export const clamp01 = (x: number): number => Math.min(1, Math.max(0, x));
export const easeOutCubic = (x: number): number => 1 - (1 - x) ** 3;
export const easeInOutCubic = (x: number): number =>
  x < 0.5 ? 4 * x ** 3 : 1 - (2 - 2 * x) ** 3 / 2;

/** Back-ease: 1 + (s + 1)(t − 1)³ + s(t − 1)². */
export function backEase(t: number, overshoot: number): number {
  const u = t - 1;
  return 1 + (overshoot + 1) * u ** 3 + overshoot * u ** 2;
}

/** The step response of a spring (0 at rest, 1 settled) after `t` seconds. */
export function springResponse(t: number, stiffness = 380, damping = 24, mass = 1): number {
  const omega = Math.sqrt(stiffness / mass);
  const zeta = damping / (2 * Math.sqrt(stiffness * mass));
  if (zeta < 1) {
    const wd = omega * Math.sqrt(1 - zeta * zeta);
    return (
      1 -
      Math.exp(-zeta * omega * t) * (Math.cos(wd * t) + ((zeta * omega) / wd) * Math.sin(wd * t))
    );
  }
  if (zeta === 1) return 1 - Math.exp(-omega * t) * (1 + omega * t);
  const root = omega * Math.sqrt(zeta * zeta - 1);
  const r1 = -zeta * omega + root;
  const r2 = -zeta * omega - root;
  return 1 - (r2 * Math.exp(r1 * t) - r1 * Math.exp(r2 * t)) / (r2 - r1);
}

export type PopupMotion = "pop" | "slam" | "marker" | "underline" | "stamp";
export const POPUP_MOTIONS: readonly PopupMotion[] = [
  "pop",
  "slam",
  "marker",
  "underline",
  "stamp",
];

/** One frame of a keyword pop-up; fields a motion does not set are absent. */
export interface PopupState {
  scale: number;
  alpha: number;
  dx?: number;
  dy?: number;
  rotate?: number;
  reveal?: number;
  line?: number;
}

export const POPUP_ENTRANCE: Readonly<Record<PopupMotion, number>> = {
  pop: 0.25,
  slam: 0.3,
  marker: 0.34,
  underline: 0.42,
  stamp: 0.32,
};

const STAMP_TILT = (-7 * Math.PI) / 180;

function rounded(state: PopupState): PopupState {
  const out: PopupState = { scale: round3(state.scale), alpha: round3(state.alpha) };
  for (const k of ["dx", "dy", "rotate", "reveal", "line"] as const) {
    const v = state[k];
    if (v !== undefined) out[k] = round3(v);
  }
  return out;
}

function entrance(motion: Exclude<PopupMotion, "pop">, p: number): PopupState {
  switch (motion) {
    case "slam": {
      if (p < 0.14) {
        const u = p / 0.14;
        return { scale: 2.3 - 1.3 * u ** 3, alpha: clamp01(3 * u), dx: 0, dy: 0 };
      }
      if (p >= 0.3) return { scale: 1, alpha: 1, dx: 0, dy: 0 };
      const e = (p - 0.14) / 0.16;
      const a = 0.04 * (1 - e) ** 2;
      return {
        scale: 1 - 0.05 * Math.sin(Math.PI * e) * (1 - e),
        alpha: 1,
        dx: a * Math.sin(6 * Math.PI * e),
        dy: 0.6 * a * Math.sin(5 * Math.PI * e + 1),
      };
    }
    case "marker":
      return {
        scale: 1,
        alpha: clamp01(p / 0.1),
        reveal: p >= 0.34 ? 1 : easeOutCubic(clamp01((p - 0.02) / 0.32)),
      };
    case "underline":
      return {
        scale: 0.92 + 0.08 * easeOutCubic(clamp01(p / 0.2)),
        alpha: clamp01(p / 0.12),
        line: p >= 0.42 ? 1 : easeInOutCubic(clamp01((p - 0.12) / 0.3)),
      };
    case "stamp": {
      if (p < 0.12) {
        const u = (p / 0.12) ** 2;
        return {
          scale: 1.9 - 0.9 * u,
          alpha: clamp01((2 * p) / 0.12),
          rotate: STAMP_TILT - 0.22 * (1 - u),
        };
      }
      if (p >= 0.32) return { scale: 1, alpha: 1, rotate: STAMP_TILT };
      const e = (p - 0.12) / 0.2;
      return { scale: 1 - 0.06 * Math.sin(Math.PI * e) * (1 - e), alpha: 1, rotate: STAMP_TILT };
    }
  }
}

/** The settled look of a motion (what still previews show). */
export function popupSettled(motion: PopupMotion | undefined): PopupState {
  if (!motion || motion === "pop") return { scale: 1, alpha: 1 };
  return rounded(entrance(motion, POPUP_ENTRANCE[motion]));
}

/**
 * The state `p` seconds into a hit of `length` seconds. `pop` (and an unset motion) tests its
 * entrance before its exit; the others test the exit first, so a short hit starts fading before
 * its entrance ends.
 */
export function popupState(motion: PopupMotion | undefined, p: number, length: number): PopupState {
  const w = Math.min(0.18, length / 3);
  const v = w > 0 ? Math.max(0, (length - p) / w) : 0;
  if (!motion || motion === "pop") {
    if (p < 0 || p >= length) return { scale: 0, alpha: 0 };
    if (p < 0.25) {
      const u = p / 0.25;
      return rounded({ scale: 0.35 + 0.65 * backEase(u, 1.9), alpha: Math.min(1, 2.5 * u) });
    }
    if (p > length - w) return rounded({ scale: 0.88 + 0.12 * v, alpha: v });
    return { scale: 1, alpha: 1 };
  }
  const settled = popupSettled(motion);
  if (p < 0 || p >= length) return { ...settled, scale: 0, alpha: 0 };
  if (p > length - w) return rounded({ ...settled, scale: 0.88 + 0.12 * v, alpha: v });
  if (p < POPUP_ENTRANCE[motion]) return rounded(entrance(motion, p));
  return settled;
}

export interface PopupRun {
  start: number;
  end: number;
  state: PopupState;
}

function sameState(a: PopupState, b: PopupState): boolean {
  return (["scale", "alpha", "dx", "dy", "rotate", "reveal", "line"] as const).every(
    (k) => a[k] === b[k],
  );
}

/**
 * The frames of a hit at `at` lasting `length` seconds: frame k takes the state at its middle;
 * frames with alpha ≤ 0.01 are skipped; equal frames that follow each other make one run.
 */
export function popupRuns(
  motion: PopupMotion | undefined,
  at: number,
  length: number,
  fps = 30,
): PopupRun[] {
  if (!(length > 0)) return [];
  const f = 1 / Math.max(1, fps);
  const count = Math.max(1, Math.round(length / f));
  const runs: { start: number; end: number; state: PopupState }[] = [];
  for (let k = 0; k < count; k++) {
    const from = k * f;
    const to = k === count - 1 ? length : (k + 1) * f;
    const state = popupState(motion, Math.min(from + f / 2, length - 1e-6), length);
    if (state.alpha <= 0.01) continue;
    const last = runs[runs.length - 1];
    if (last && sameState(last.state, state) && Math.abs(last.end - from) < 1e-6) last.end = to;
    else runs.push({ start: from, end: to, state });
  }
  return runs.map((r) => ({
    start: round3(at + r.start),
    end: round3(at + r.end),
    state: r.state,
  }));
}
