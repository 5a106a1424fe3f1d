// Keyframed zoom of a clip's ranges: the automatic zoom (framing jumps on jump cuts, punches on
// pop words, a slow drift on long ranges) and the creator's zoom points merged over it.

import type { RangeZoom, ZoomKey } from "../../bridge/commands.gen";
import { isJsonRecord } from "../json/record";

export type ZoomIntensity = "subtle" | "strong";

export interface ZoomParams {
  jump: number;
  push: number;
  pushMinSec: number;
  punch: number;
  easeIn: number;
  easeOut: number;
  holdMin: number;
  holdMax: number;
  gapSec: number;
  paceSec: number;
}

export const ZOOM_PARAMS: Readonly<Record<ZoomIntensity, ZoomParams>> = {
  subtle: {
    jump: 1.08,
    push: 0.04,
    pushMinSec: 4,
    punch: 0.06,
    easeIn: 0.25,
    easeOut: 0.4,
    holdMin: 0.7,
    holdMax: 1.4,
    gapSec: 3,
    paceSec: 3,
  },
  strong: {
    jump: 1.15,
    push: 0.06,
    pushMinSec: 3,
    punch: 0.12,
    easeIn: 0.12,
    easeOut: 0.3,
    holdMin: 0.6,
    holdMax: 1.2,
    gapSec: 2.5,
    paceSec: 2,
  },
};

/** The channel's zoom setting as an intensity, or nothing when zoom is off. */
export function zoomIntensity(value: unknown): ZoomIntensity | undefined {
  if (value === "off") return undefined;
  return value === "strong" ? "strong" : "subtle";
}

export const MAX_KEYS = 32;
const MAX_PUNCHES = 4;
const MAX_AUTO_ZOOM = 1.35;
const MIN_FLIP_SEC = 0.8;
export const DEFAULT_FOCUS = { x: 0.5, y: 0.4 } as const;

const r3 = (x: number): number => Math.round(x * 1000) / 1000;

export interface Span {
  start: number;
  end: number;
}

export interface ZoomRange {
  source: string;
  start: number;
  end: number;
}

export interface AutoZoomInput {
  ranges: readonly ZoomRange[];
  /** Per range: false leaves it without zoom (its scene has zoom off). */
  enabled?: readonly boolean[];
  /** Caption pop words on the output timeline. */
  pops: readonly Span[];
  /** Windows where a full picture covers the speaker. */
  covered?: readonly Span[];
  /** Windows with a positioned layer over the speaker. */
  busy?: readonly Span[];
  intensity: ZoomIntensity;
  focus?: { x: number; y: number };
  paceSec?: number;
}

interface Punch {
  rise: number;
  peak: number;
  holdEnd: number;
  end: number;
}

/** Evenly spread picks of `count` out of a sorted list. */
function spread<T>(list: readonly T[], count: number): T[] {
  if (count <= 0) return [];
  if (list.length <= count) return [...list];
  const out: T[] = [];
  for (let i = 0; i < count; i++) out.push(list[Math.floor(((i + 0.5) * list.length) / count)]!);
  return out;
}

const smoothstep = (p: number) => p * p * (3 - 2 * p);

/** The zoom of a range at `t` seconds from its start (1 without zoom). */
export function zoomAt(zoom: RangeZoom | null | undefined, t: number): number {
  const keys = zoom?.keys ?? [];
  if (keys.length === 0) return 1;
  if (t <= keys[0]!.t) return keys[0]!.z;
  for (let i = 1; i < keys.length; i++) {
    const a = keys[i - 1]!;
    const b = keys[i]!;
    if (t <= b.t) {
      const span = b.t - a.t;
      if (span <= 0) return b.z;
      const p = (t - a.t) / span;
      return a.z + (b.z - a.z) * (b.linear ? p : smoothstep(p));
    }
  }
  return keys[keys.length - 1]!.z;
}

/**
 * One keyframed zoom per range (nothing for a range without one): the framing jumps between wide
 * and tight on cuts of the same source and at pace points, punches in on pop words, and drifts in
 * on long ranges; at most 32 keys and 4 punches per range, never past 1.35.
 */
export function autoZoom(input: AutoZoomInput): (RangeZoom | null)[] {
  const P = ZOOM_PARAMS[input.intensity];
  const pace = input.paceSec ?? P.paceSec;
  const pops = [...input.pops].sort((a, b) => a.start - b.start);
  const covered = input.covered ?? [];
  const busy = input.busy ?? [];
  const focus = input.focus ?? DEFAULT_FOCUS;
  const out: (RangeZoom | null)[] = [];
  let state = false; // tight?
  let lastPunch = -Infinity;
  let h = 0;
  input.ranges.forEach((range, i) => {
    const m = range.end - range.start;
    const enabled = input.enabled?.[i] !== false;
    const startAt = h;
    h += Math.max(0, m);
    if (!enabled || !(m > 0)) {
      out.push(null);
      state = false;
      return;
    }
    const prev = input.ranges[i - 1];
    const prevOn =
      i > 0 && input.enabled?.[i - 1] !== false && prev !== undefined && prev.end > prev.start;
    let v: boolean;
    if (prevOn && prev!.source === range.source) v = m >= MIN_FLIP_SEC ? !state : state;
    else v = false;
    const drift = m >= P.pushMinSec ? P.push : 0;

    const punches: Punch[] = [];
    for (const pop of pops) {
      if (punches.length >= MAX_PUNCHES) break;
      const t = pop.start - startAt;
      if (t < 0.15 || t > m - 0.3) continue;
      if (pop.start - lastPunch < P.gapSec) continue;
      if (covered.some((w) => pop.start > w.start - 0.3 && pop.start < w.end + 0.3)) continue;
      const rise = Math.max(0, t - P.easeIn);
      const prevPunch = punches[punches.length - 1];
      if (prevPunch && rise < prevPunch.end) continue;
      const holdEnd = Math.min(
        m,
        t + Math.min(P.holdMax, Math.max(P.holdMin, pop.end - pop.start + 0.4)),
      );
      let end = holdEnd + P.easeOut;
      if (end > m) end = m;
      punches.push({ rise, peak: t, holdEnd, end });
      lastPunch = pop.start;
    }

    const windows: Span[] = [
      ...punches.map((p) => ({ start: p.rise, end: p.end })),
      ...[...covered, ...busy].map((w) => ({ start: w.start - startAt, end: w.end - startAt })),
    ];
    const edges = [0, m];
    for (const w of windows) for (const e of [w.start, w.end]) if (e > 0 && e < m) edges.push(e);
    const bounds = [...new Set(edges.map(r3))].sort((a, b) => a - b);
    let points: number[] = [];
    for (let k = 0; k + 1 < bounds.length; k++) {
      const a = bounds[k]!;
      const b = bounds[k + 1]!;
      const gap = b - a;
      const mid = (a + b) / 2;
      if (gap <= pace || windows.some((w) => mid > w.start && mid < w.end)) continue;
      const n = Math.ceil(gap / pace - 1e-9) - 1;
      for (let j = 1; j <= n; j++) points.push(r3(a + (gap * j) / (n + 1)));
    }
    points = spread(points, Math.floor((MAX_KEYS - (2 + 4 * punches.length)) / 2));
    const tightAt = (e: number, strict: boolean) => {
      const flips = points.filter((p) => (strict ? p < e : p <= e)).length;
      return flips % 2 === 1 ? !v : v;
    };
    const value = (e: number, strict = false, punch = 0) => {
      const base = tightAt(e, strict) ? P.jump : 1;
      return r3(Math.min(MAX_AUTO_ZOOM, base + (drift * e) / m + punch));
    };

    const keys: ZoomKey[] = [{ t: 0, z: value(0) }];
    for (const p of punches) {
      if (p.rise > 0.001) keys.push({ t: r3(p.rise), z: value(p.rise), linear: true });
      keys.push({ t: r3(p.peak), z: value(p.peak, false, P.punch) });
      if (p.holdEnd > p.peak)
        keys.push({ t: r3(p.holdEnd), z: value(p.holdEnd, false, P.punch), linear: true });
      keys.push({ t: r3(p.end), z: value(p.end) });
    }
    for (const p of points) {
      keys.push({ t: p, z: value(p, true), linear: true });
      keys.push({ t: p, z: value(p) });
    }
    keys.sort((a, b) => a.t - b.t);
    if (drift > 0) keys.push({ t: r3(m), z: value(m), linear: true });
    const merged: ZoomKey[] = [];
    for (const key of keys) {
      const last = merged[merged.length - 1];
      if (last && last.t === key.t && last.z === key.z) continue;
      merged.push(key);
    }
    state = points.length % 2 === 1 ? !v : v;
    if (merged.every((k) => k.z === 1)) {
      out.push(null);
      return;
    }
    const zoom: RangeZoom = { keys: merged.slice(0, MAX_KEYS) };
    if (focus.x !== DEFAULT_FOCUS.x || focus.y !== DEFAULT_FOCUS.y) {
      zoom.x = focus.x;
      zoom.y = focus.y;
    }
    out.push(zoom);
  });
  return out;
}

// ---------------------------------------------------------------------------------------------
// Zoom points

export type ZoomPointKind = "punch" | "in" | "out" | "inout";
export const ZOOM_POINT_KINDS: readonly ZoomPointKind[] = ["punch", "in", "out", "inout"];
export const ZOOM_POINT_SECONDS: Readonly<Record<ZoomPointKind, number>> = {
  punch: 1.5,
  in: 3,
  out: 3,
  inout: 2,
};
export const ZOOM_LEVELS: readonly number[] = [1.2, 1.5, 2];

export interface ZoomFocus {
  type: "face" | "center" | "point";
  x?: number;
  y?: number;
}

export interface ZoomPoint {
  id: string;
  source: string;
  /** Time in the source. */
  at: number;
  durationSec: number;
  kind: ZoomPointKind;
  amount: number;
  focus: ZoomFocus;
}

export interface PlanRanges {
  ranges: readonly ZoomRange[];
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** A stored zoom point read, or nothing. */
export function readZoomPoint(value: unknown): ZoomPoint | undefined {
  if (!isJsonRecord(value) || typeof value.id !== "string" || typeof value.source !== "string")
    return undefined;
  if (typeof value.at !== "number" || !Number.isFinite(value.at)) return undefined;
  const kind = ZOOM_POINT_KINDS.includes(value.kind as ZoomPointKind)
    ? (value.kind as ZoomPointKind)
    : "punch";
  const f = isJsonRecord(value.focus) ? value.focus : {};
  const type = f.type === "center" || f.type === "point" ? f.type : "face";
  const focus: ZoomFocus = { type };
  if (type === "point") {
    focus.x = typeof f.x === "number" ? clamp(f.x, 0, 1) : 0.5;
    focus.y = typeof f.y === "number" ? clamp(f.y, 0, 1) : 0.5;
  }
  const duration = typeof value.durationSec === "number" ? value.durationSec : 1.5;
  const amount = typeof value.amount === "number" ? value.amount : 1.5;
  return {
    id: value.id,
    source: value.source,
    at: value.at,
    durationSec: Math.round(clamp(duration, 0.3, 20) * 10) / 10,
    kind,
    amount: Math.round(clamp(amount, 1.1, 2.5) * 100) / 100,
    focus,
  };
}

function planLength(plan: PlanRanges): number {
  return plan.ranges.reduce((sum, r) => sum + Math.max(0, r.end - r.start), 0);
}

/** A new point at a plan time: mapped to its source, the kind's length, amount 1.5, the face. */
export function newZoomPoint(
  plan: PlanRanges,
  time: number,
  kind: ZoomPointKind,
  now = Date.now(),
  random: () => number = Math.random,
): ZoomPoint | undefined {
  const total = planLength(plan);
  if (plan.ranges.length === 0 || total <= 0) return undefined;
  const t = clamp(time, 0, Math.max(0, total - 0.1));
  let at = 0;
  let range = plan.ranges[plan.ranges.length - 1]!;
  let offset = range.end - range.start;
  for (const r of plan.ranges) {
    const len = r.end - r.start;
    if (t < at + len) {
      range = r;
      offset = t - at;
      break;
    }
    at += len;
  }
  const suffix = Array.from({ length: 4 }, () => Math.floor(random() * 36).toString(36)).join("");
  return {
    id: `zp-${now.toString(36)}-${suffix}`,
    source: range.source,
    at: r3(range.start + offset),
    durationSec: Math.round(Math.min(ZOOM_POINT_SECONDS[kind], Math.max(0.3, total - t)) * 10) / 10,
    kind,
    amount: 1.5,
    focus: { type: "face" },
  };
}

export interface ZoomWindow {
  id: string;
  start: number;
  end: number;
  kind: ZoomPointKind;
  amount: number;
  focus: { x: number; y: number };
}

function focusOf(point: ZoomPoint): { x: number; y: number } {
  if (point.focus.type === "point")
    return { x: clamp(point.focus.x ?? 0.5, 0, 1), y: clamp(point.focus.y ?? 0.5, 0, 1) };
  if (point.focus.type === "center") return { x: 0.5, y: 0.5 };
  return { ...DEFAULT_FOCUS };
}

/** Where the points play in a plan (times from the plan's start), and the ones whose words are gone. */
export function zoomPointWindows(
  points: readonly ZoomPoint[],
  plan: PlanRanges,
): { windows: ZoomWindow[]; lost: ZoomPoint[] } {
  const total = planLength(plan);
  const lost: ZoomPoint[] = [];
  const placed: ZoomWindow[] = [];
  for (const point of points) {
    let at = 0;
    let found: number | undefined;
    let nearest: { time: number; distance: number } | undefined;
    for (const r of plan.ranges) {
      const len = r.end - r.start;
      if (r.source === point.source) {
        if (point.at >= r.start && point.at <= r.end) {
          found = at + point.at - r.start;
          break;
        }
        for (const [edge, time] of [
          [r.start, at],
          [r.end, at + len],
        ] as const) {
          const distance = Math.abs(point.at - edge);
          if (distance <= 0.3 && (!nearest || distance < nearest.distance))
            nearest = { time, distance };
        }
      }
      at += len;
    }
    const time = found ?? nearest?.time;
    if (time === undefined || time > total - 0.05) {
      lost.push(point);
      continue;
    }
    placed.push({
      id: point.id,
      start: r3(time),
      end: r3(Math.min(total, time + point.durationSec)),
      kind: point.kind,
      amount: point.amount,
      focus: focusOf(point),
    });
  }
  placed.sort((a, b) => a.start - b.start);
  for (let i = 0; i + 1 < placed.length; i++)
    placed[i]!.end = Math.min(placed[i]!.end, placed[i + 1]!.start);
  return { windows: placed.filter((w) => w.end - w.start >= 0.05), lost };
}

/** The keys of a window, from its start. */
function windowKeys(w: ZoomWindow): ZoomKey[] {
  const len = w.end - w.start;
  const a = clamp(w.amount, 1, 2.5);
  switch (w.kind) {
    case "punch":
      return [
        { t: 0, z: a },
        { t: len, z: a, linear: true },
      ];
    case "in":
      return [
        { t: 0, z: 1 },
        { t: len, z: a, linear: true },
      ];
    case "out":
      return [
        { t: 0, z: a },
        { t: len, z: 1, linear: true },
      ];
    case "inout": {
      const e = Math.min(0.5, len / 3);
      return [
        { t: 0, z: 1 },
        { t: e, z: a },
        { t: len - e, z: a, linear: true },
        { t: len, z: 1 },
      ];
    }
  }
}

function valueInWindow(w: ZoomWindow, local: number): number {
  return zoomAt({ keys: windowKeys(w) }, local);
}

/**
 * A range's zoom with zoom windows (range-local times) merged over it: outside them the automatic
 * keys stay; inside, the windows' own keys and focus; over 32 keys the merge is redone without
 * the automatic zoom, then windows are dropped from the last until it fits.
 */
export function mergeZoomWindows(
  auto: RangeZoom | null,
  windows: readonly ZoomWindow[],
  length: number,
): RangeZoom | null {
  const clipped = windows
    .map((w) => ({ ...w, start: Math.max(0, w.start), end: Math.min(length, w.end) }))
    .filter((w) => w.end - w.start > 1e-6)
    .sort((a, b) => a.start - b.start);
  if (clipped.length === 0) return auto;
  const attempt = (base: RangeZoom | null, list: typeof clipped): ZoomKey[] => {
    const baseAt = (t: number) => zoomAt(base, t);
    const keys: ZoomKey[] = [];
    const inside = (t: number) => list.some((w) => t > w.start + 1e-9 && t < w.end - 1e-9);
    const focusKey = (k: ZoomKey): ZoomKey => {
      const out: ZoomKey = { t: k.t, z: k.z };
      if (k.linear) out.linear = true;
      if (base?.x !== undefined && base.x !== null) out.x = base.x;
      if (base?.y !== undefined && base.y !== null) out.y = base.y;
      return out;
    };
    for (const k of base?.keys ?? [])
      if (
        !inside(k.t) &&
        !list.some((w) => Math.abs(k.t - w.start) < 1e-9 || Math.abs(k.t - w.end) < 1e-9)
      )
        keys.push(focusKey(k));
    if (!base && list[0]!.start > 1e-9) keys.push({ t: 0, z: 1 });
    list.forEach((w, i) => {
      const prev = list[i - 1];
      const next = list[i + 1];
      if (w.start > 1e-9 && !(prev && Math.abs(prev.end - w.start) < 1e-9)) {
        keys.push({ t: r3(w.start), z: r3(baseAt(w.start)), linear: true });
      }
      for (const k of windowKeys(w)) {
        const t = r3(w.start + k.t);
        if (t > w.end + 1e-9) continue;
        const key: ZoomKey = { t, z: r3(clamp(k.z, 1, 2.5)), x: w.focus.x, y: w.focus.y };
        if (k.linear) key.linear = true;
        keys.push(key);
      }
      const endValue = r3(clamp(valueInWindow(w, w.end - w.start), 1, 2.5));
      keys.push({
        t: r3(w.end),
        z: endValue,
        x: w.focus.x,
        y: w.focus.y,
        ...(w.kind === "in" || w.kind === "out" ? { linear: true } : {}),
      });
      if (w.end < length - 1e-9 && !(next && Math.abs(next.start - w.end) < 1e-9)) {
        keys.push({ t: r3(Math.min(length, w.end + 0.001)), z: r3(baseAt(w.end)) });
      }
    });
    keys.sort((a, b) => a.t - b.t);
    const merged: ZoomKey[] = [];
    for (const k of keys) {
      const last = merged[merged.length - 1];
      if (last && last.t === k.t && last.z === k.z) continue;
      merged.push(k);
    }
    return merged;
  };
  let keys = attempt(auto, clipped);
  if (keys.length > MAX_KEYS) {
    let list = clipped;
    keys = attempt(null, list);
    while (keys.length > MAX_KEYS && list.length > 0) {
      list = list.slice(0, -1);
      keys = attempt(null, list);
    }
  }
  if (keys.length === 0 || keys.every((k) => k.z === 1)) return null;
  const out: RangeZoom = { keys };
  if (auto?.x !== undefined && auto.x !== null) out.x = auto.x;
  if (auto?.y !== undefined && auto.y !== null) out.y = auto.y;
  return out;
}

export interface OutputZoomWindow extends ZoomWindow {
  sceneId: string;
}

/** A scene plan as the zoom points read it: its ranges and where it starts on the output. */
export interface ScenePlanLike extends PlanRanges {
  sceneId: string;
  outStart: number;
}

/** Every zoom window of a clip's scenes on the output timeline (and the lost points). */
export function clipZoomWindows(
  scenes: readonly { id: string; options?: { zoomPoints?: unknown[] } }[],
  plans: readonly ScenePlanLike[],
): { windows: OutputZoomWindow[]; lost: ZoomPoint[] } {
  const windows: OutputZoomWindow[] = [];
  const lost: ZoomPoint[] = [];
  for (const plan of plans) {
    const scene = scenes.find((s) => s.id === plan.sceneId);
    const points = (scene?.options?.zoomPoints ?? [])
      .map(readZoomPoint)
      .filter((p): p is ZoomPoint => !!p);
    if (points.length === 0) continue;
    const found = zoomPointWindows(points, plan);
    lost.push(...found.lost);
    for (const w of found.windows) {
      windows.push({
        ...w,
        sceneId: plan.sceneId,
        start: r3(w.start + plan.outStart),
        end: r3(w.end + plan.outStart),
      });
    }
  }
  return { windows, lost };
}

/**
 * Zoom windows of the output timeline merged into each range's zoom (ranges in play order,
 * each window given to the ranges it overlaps with range-local times).
 */
export function applyZoomPoints(
  ranges: readonly { start: number; end: number }[],
  zooms: readonly (RangeZoom | null)[],
  windows: readonly ZoomWindow[],
): (RangeZoom | null)[] {
  let at = 0;
  return ranges.map((range, i) => {
    const length = range.end - range.start;
    const from = at;
    at += Math.max(0, length);
    const local = windows
      .filter((w) => w.end > from + 1e-9 && w.start < from + length - 1e-9)
      .map((w) => ({ ...w, start: r3(w.start - from), end: r3(w.end - from) }));
    return local.length ? mergeZoomWindows(zooms[i] ?? null, local, length) : (zooms[i] ?? null);
  });
}
