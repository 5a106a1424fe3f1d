// Sound hits of a clip: where the creator's and the AI's placements land, what enters the edit
// list's sound list, and the pacing that keeps the clip from sounding crowded.

import type { Sfx } from "../../bridge/commands.gen";
import { thEdit } from "../../i18n/thEdit";
import { builtinInfo, readSoundRef, soundFileValue, soundKey, type SoundRef } from "./catalogue";
import { isJsonRecord } from "../json/record";

export type Density = "low" | "normal" | "full";

export interface DensityInfo {
  maxHits: (scenes: number, seconds: number) => number;
  perScene: number;
  minGapSec: number;
  volume: number;
  serious: boolean;
  voiceSounds: number;
  shareOfOne: number;
}

const clampInt = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** What each density asks of the AI's sound suggestions. */
export const DENSITIES: Readonly<Record<Density, DensityInfo>> = {
  low: {
    maxHits: (n) => clampInt(Math.ceil(0.5 * n), 1, 6),
    perScene: 1,
    minGapSec: 0.4,
    volume: 70,
    serious: false,
    voiceSounds: 1,
    shareOfOne: 1,
  },
  normal: {
    maxHits: (n, t) => clampInt(Math.min(n, Math.ceil(t / 4)), 2, 14),
    perScene: 2,
    minGapSec: 1.5,
    volume: 55,
    serious: false,
    voiceSounds: 2,
    shareOfOne: 0.4,
  },
  full: {
    maxHits: (n, t) => clampInt(Math.min(2 * n, Math.ceil(t / 2.5)), 4, 32),
    perScene: 4,
    minGapSec: 0.8,
    volume: 40,
    serious: true,
    voiceSounds: 4,
    shareOfOne: 0.3,
  },
};

export function density(value: unknown): Density {
  return value === "normal" || value === "full" ? value : "low";
}

export type Anchor =
  | { type: "start" }
  | { type: "offset"; sec: number }
  | { type: "word"; source: string; at: number; text: string };

export interface Placement {
  id: string;
  sceneId: string;
  anchor: Anchor;
  ref: SoundRef;
  volume: number;
  ai?: boolean;
}

function readAnchor(v: unknown): Anchor | undefined {
  if (!isJsonRecord(v)) return undefined;
  if (v.type === "start") return { type: "start" };
  if (v.type === "offset" && typeof v.sec === "number") return { type: "offset", sec: v.sec };
  if (v.type === "word" && typeof v.source === "string" && typeof v.at === "number") {
    return {
      type: "word",
      source: v.source,
      at: v.at,
      text: typeof v.text === "string" ? v.text : "",
    };
  }
  return undefined;
}

/** A clip's stored placements, the unreadable ones dropped. */
export function clipPlacements(value: unknown): Placement[] {
  if (!Array.isArray(value)) return [];
  const out: Placement[] = [];
  for (const raw of value) {
    if (!isJsonRecord(raw) || typeof raw.id !== "string" || typeof raw.sceneId !== "string")
      continue;
    const anchor = readAnchor(raw.anchor);
    const ref = readSoundRef(raw.ref);
    if (!anchor || !ref) continue;
    const volume = typeof raw.volume === "number" && Number.isFinite(raw.volume) ? raw.volume : 70;
    out.push({
      id: raw.id,
      sceneId: raw.sceneId,
      anchor,
      ref,
      volume,
      ...(raw.ai === true ? { ai: true } : {}),
    });
  }
  return out;
}

export function anchorLabel(anchor: Anchor): string {
  if (anchor.type === "start") return thEdit.sound.anchors.start;
  if (anchor.type === "offset") return thEdit.sound.anchors.offset(anchor.sec.toFixed(1));
  return thEdit.sound.anchors.word(anchor.text);
}

export interface PlanSpan {
  sceneId: string;
  outStart: number;
  outEnd: number;
  ranges: readonly { source: string; start: number; end: number }[];
}

/** Where a placement lands in its scene's plan; `lost` when its word was cut away. */
export function placementTime(
  p: Placement,
  plan: PlanSpan | undefined,
): { t: number; lost?: true } | undefined {
  if (!plan || plan.ranges.length === 0) return undefined;
  const length = plan.outEnd - plan.outStart;
  const clampIn = (x: number) => Math.min(Math.max(0, length - 0.05), Math.max(0, x));
  if (p.anchor.type === "start") return { t: plan.outStart };
  if (p.anchor.type === "offset") return { t: plan.outStart + clampIn(p.anchor.sec) };
  const anchor = p.anchor;
  let at = 0;
  let nearest: { t: number; d: number } | undefined;
  for (const r of plan.ranges) {
    const len = r.end - r.start;
    if (r.source === anchor.source) {
      if (anchor.at >= r.start && anchor.at <= r.end)
        return { t: plan.outStart + clampIn(at + anchor.at - r.start) };
      for (const [edge, local] of [
        [r.start, at],
        [r.end, at + len],
      ] as const) {
        const d = Math.abs(anchor.at - edge);
        if (!nearest || d < nearest.d) nearest = { t: local, d };
      }
    }
    at += len;
  }
  if (!nearest) return undefined;
  return { t: plan.outStart + clampIn(nearest.t), lost: true };
}

/** A placement's gain: volume / 100 (default 70, clamped), halved for sounds that are not built in. */
export function placementGain(p: Placement): number {
  const v = Math.min(100, Math.max(0, Number.isFinite(p.volume) ? p.volume : 70));
  return (v / 100) * (p.ref.kind === "builtin" ? 1 : 0.5);
}

const r3 = (x: number) => Math.round(x * 1000) / 1000;

function fileMaxSec(ref: SoundRef): number {
  const d = ref.kind === "builtin" ? undefined : ref.durationSec;
  return d && d > 0 ? Math.min(8, Math.max(0.1, d)) : 8;
}

/** The placements as sound-list entries, one per sound, times sorted, per-hit gains when they differ. */
export function placementSounds(
  placements: readonly Placement[],
  plans: readonly PlanSpan[],
  total: number,
): Sfx[] {
  const groups = new Map<string, { ref: SoundRef; hits: { at: number; gain: number }[] }>();
  for (const p of placements) {
    const time = placementTime(
      p,
      plans.find((plan) => plan.sceneId === p.sceneId),
    );
    const gain = placementGain(p);
    if (!time || gain <= 0 || time.t < 0 || time.t >= total) continue;
    const key = `${soundKey(p.ref)}|${p.ref.kind === "file" ? p.ref.path : ""}`;
    const group = groups.get(key) ?? { ref: p.ref, hits: [] };
    group.hits.push({ at: r3(time.t), gain: r3(gain) });
    groups.set(key, group);
  }
  const out: Sfx[] = [];
  for (const { ref, hits } of groups.values()) {
    hits.sort((a, b) => a.at - b.at);
    const gain = Math.max(...hits.map((h) => h.gain));
    const entry: Sfx =
      ref.kind === "builtin"
        ? { sound: ref.sound, at: hits.map((h) => h.at), gain }
        : {
            sound: "file",
            file: soundFileValue(ref)!,
            at: hits.map((h) => h.at),
            gain,
            maxSec: fileMaxSec(ref),
          };
    if (hits.some((h) => h.gain !== gain)) entry.gains = hits.map((h) => h.gain);
    out.push(entry);
  }
  return out;
}

/** The credit lines of the file sounds placed. */
export function placementCredits(placements: readonly Placement[]): string[] {
  const lines = placements
    .map((p) => (p.ref.kind === "file" ? p.ref.credit : undefined))
    .filter((c): c is string => !!c && c.trim() !== "");
  return [...new Set(lines)];
}

export type SoundGroupKind = "manual" | "ai" | "popup" | "cut" | "pop";

export interface SoundGroup {
  kind: SoundGroupKind;
  sfx: readonly Sfx[];
}

const PRIORITY: Readonly<Record<SoundGroupKind, number>> = {
  manual: 5,
  ai: 4,
  popup: 3,
  cut: 2,
  pop: 1,
};
const PACE: Readonly<Record<Density, { gap: number; per10: number }>> = {
  low: { gap: 1, per10: 2 },
  normal: { gap: 1, per10: 3 },
  full: { gap: 0.8, per10: 4 },
};
const MAX_SEC: Readonly<Record<Exclude<SoundGroupKind, "manual">, number>> = {
  cut: 1,
  pop: 0.8,
  popup: 0.8,
  ai: 1.2,
};

export interface PacedSounds {
  sfx: Sfx[];
  dropped: { at: number; kind: SoundGroupKind; sound: string }[];
}

function soundLength(entry: Sfx): number {
  if (entry.sound === "file") return entry.maxSec ?? 3;
  return builtinInfo(entry.sound).lengthSec;
}

/**
 * Thins the hits: by priority (manual, AI, pop-up, cut, pop), then time; a manual hit always
 * stays; another goes when a kept hit lies closer than the density's gap or a 10 s window would
 * hold too many. File sounds are cut short by group, and long sounds over speech play at most 0.6.
 */
export function paceSounds(input: {
  density: Density;
  speech?: readonly { start: number; end: number }[];
  groups: readonly SoundGroup[];
}): PacedSounds {
  const rule = PACE[input.density];
  interface Hit {
    entry: number;
    index: number;
    at: number;
    gain: number;
    kind: SoundGroupKind;
    order: number;
  }
  const entries: { sfx: Sfx; kind: SoundGroupKind }[] = [];
  const hits: Hit[] = [];
  let order = 0;
  for (const group of input.groups) {
    for (const sfx of group.sfx) {
      const e = entries.length;
      entries.push({ sfx, kind: group.kind });
      sfx.at.forEach((at, index) =>
        hits.push({
          entry: e,
          index,
          at,
          gain: sfx.gains?.[index] ?? sfx.gain,
          kind: group.kind,
          order: order++,
        }),
      );
    }
  }
  const visit = [...hits].sort(
    (a, b) => PRIORITY[b.kind] - PRIORITY[a.kind] || a.at - b.at || a.order - b.order,
  );
  const kept: Hit[] = [];
  const dropped: PacedSounds["dropped"] = [];
  for (const hit of visit) {
    if (hit.kind !== "manual") {
      const close = kept.some((k) => Math.abs(k.at - hit.at) < rule.gap);
      // Only the windows that would hold this hit count: manual sounds crowding one stretch of
      // the clip must not silence automatic sounds everywhere else.
      const around = kept.filter((k) => Math.abs(k.at - hit.at) < 10);
      const crowded = [...around, hit].some(
        (a) =>
          a.at <= hit.at &&
          [...around, hit].filter((b) => b.at >= a.at && b.at < a.at + 10).length > rule.per10,
      );
      if (close || crowded) {
        dropped.push({ at: hit.at, kind: hit.kind, sound: entries[hit.entry]!.sfx.sound });
        continue;
      }
    }
    kept.push(hit);
  }
  const sfx: Sfx[] = [];
  entries.forEach(({ sfx: entry, kind }, e) => {
    const mine = kept.filter((h) => h.entry === e).sort((a, b) => a.at - b.at);
    if (mine.length === 0) return;
    const out: Sfx = { ...entry, at: mine.map((h) => h.at) };
    let gains = mine.map((h) => h.gain);
    if (kind !== "manual" && entry.sound === "file")
      out.maxSec = Math.min(entry.maxSec ?? 3, MAX_SEC[kind]);
    const length = soundLength(out);
    if (input.speech?.length && length > 0.3) {
      gains = gains.map((g, i) => {
        const at = mine[i]!.at;
        return input.speech!.some((s) => at < s.end && at + length > s.start)
          ? Math.min(g, 0.6)
          : g;
      });
    }
    out.gain = Math.max(...gains);
    if (gains.some((g) => g !== out.gain)) out.gains = gains;
    else delete out.gains;
    sfx.push(out);
  });
  dropped.sort((a, b) => a.at - b.at);
  return { sfx, dropped };
}
