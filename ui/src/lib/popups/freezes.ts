// Freeze frames: a moment where the picture stops with a shutter sound, optionally with a callout
// text and an arrow; and voice effects on spans of the speech.

import type { Freeze, Sfx, VoiceFx } from "../../bridge/commands.gen";
import { thEdit } from "../../i18n/thEdit";
import { isJsonRecord } from "../json/record";
import type { FreezeRecord, VoiceFxRecord } from "../project/records";
import { cutToLimit } from "../thai/graphemes";

const r3 = (x: number) => Math.round(x * 1000) / 1000;

export interface FreezeSettings {
  on: boolean;
  sound: boolean;
  punch: boolean;
}

/** The channel's freeze settings with the clip's on/off over them. */
export function freezeSettings(style: unknown, finish: unknown): FreezeSettings {
  const s = isJsonRecord(style) ? style : {};
  // The clip's switch, given as its finish record or as the switch itself.
  const own = isJsonRecord(finish) ? finish.freeze : finish;
  return {
    on: typeof own === "boolean" ? own : s.on === true,
    sound: s.sound !== false,
    punch: s.punch !== false,
  };
}

export interface ClipFreeze {
  id: string;
  sceneId: string;
  offsetSec: number;
  durationSec: number;
  text?: string;
  arrow?: { x: number; y: number };
  ai?: boolean;
}

/** A clip's stored freezes read: their callouts cut to size, arrows kept inside the frame. */
export function clipFreezes(value: readonly FreezeRecord[] | undefined): ClipFreeze[] {
  return (value ?? []).map((raw) => {
    const f: ClipFreeze = {
      id: raw.id,
      sceneId: raw.sceneId,
      offsetSec: raw.offsetSec ?? 0,
      durationSec: raw.durationSec ?? 1,
    };
    const text = cutToLimit((raw.text ?? "").replace(/\s+/g, " ").trim(), 24);
    if (text) f.text = text;
    if (raw.arrow) {
      f.arrow = {
        x: Math.min(1, Math.max(0, raw.arrow.x)),
        y: Math.min(1, Math.max(0, raw.arrow.y)),
      };
    }
    if (raw.ai === true) f.ai = true;
    return f;
  });
}

export interface PlannedFreeze {
  freeze: ClipFreeze;
  at?: number;
  duration?: number;
  skip?: "lost" | "overlap";
}

const MAX_FREEZES = 8;

/** Each freeze placed in its scene (0.6 to 1.5 s) or skipped as lost or overlapping. */
export function freezePlan(
  freezes: readonly ClipFreeze[],
  plans: readonly { sceneId: string; outStart: number; outEnd: number }[],
  total: number,
): PlannedFreeze[] {
  const placed: PlannedFreeze[] = freezes.map((freeze) => {
    const plan = plans.find((p) => p.sceneId === freeze.sceneId);
    if (!plan) return { freeze, skip: "lost" };
    const at =
      plan.outStart +
      Math.min(Math.max(0, freeze.offsetSec), Math.max(0, plan.outEnd - plan.outStart - 0.05));
    const duration = Math.min(
      Math.min(1.5, Math.max(0.6, freeze.durationSec || 1)),
      total - at - 0.1,
    );
    return { freeze, at: r3(at), duration: r3(duration) };
  });
  const timed = placed.filter((p) => p.at !== undefined).sort((a, b) => a.at! - b.at!);
  let lastEnd = -Infinity;
  let kept = 0;
  for (const p of timed) {
    if (p.duration! < 0.3 || p.at! < lastEnd + 0.3 || kept >= MAX_FREEZES) {
      p.skip = "overlap";
      continue;
    }
    kept += 1;
    lastEnd = p.at! + p.duration!;
  }
  return placed;
}

/** The freezes that render: the placed ones, when freezes are on. */
export function activeFreezes(
  settings: FreezeSettings,
  planned: readonly PlannedFreeze[],
): PlannedFreeze[] {
  return settings.on ? planned.filter((p) => !p.skip && p.at !== undefined) : [];
}

/** Edit-list freezes: callout images, the arrow as the zoom focus, no punch when it is off. */
export function freezesForEdl(
  active: readonly PlannedFreeze[],
  settings: FreezeSettings,
  callouts: Readonly<Record<string, string | undefined>>,
): Freeze[] {
  return active.map((p) => {
    const out: Freeze = { at: p.at!, duration: p.duration! };
    const image = callouts[p.freeze.id];
    if (image) out.image = image;
    if (p.freeze.arrow) out.focus = { ...p.freeze.arrow };
    if (!settings.punch) {
      out.punch = false;
      out.flash = false;
    }
    return out;
  });
}

/** One shutter sound at every freeze when the sound is on and audible. */
export function freezeSounds(
  active: readonly PlannedFreeze[],
  settings: FreezeSettings,
  sfxVolume: number,
): Sfx[] {
  if (!settings.sound || sfxVolume <= 0 || active.length === 0) return [];
  return [{ sound: "shutter", at: active.map((p) => p.at!), gain: r3(sfxVolume / 100) }];
}

/** The preview's look `s` seconds into a freeze. */
export function freezeState(s: number, punch: boolean, arrow?: { x: number; y: number }) {
  const e = 1 - (1 - Math.min(1, s / 0.25)) ** 3;
  return {
    scale: punch ? 1 + 0.08 * e : 1,
    flash: punch ? 0.35 * Math.max(0, 1 - s / 0.2) ** 2 : 0,
    callout: Math.min(1, s / 0.1),
    origin: arrow ?? { x: 0.5, y: 0.4 },
  };
}

const suffix = (random: () => number) =>
  Array.from({ length: 4 }, () => Math.floor(random() * 36).toString(36)).join("");

/** A new freeze in the plan holding the time (else the last), 1 s long. */
export function newFreeze(
  plans: readonly { sceneId: string; outStart: number; outEnd: number }[],
  time: number,
  now = Date.now(),
  random: () => number = Math.random,
): ClipFreeze | undefined {
  const plan = plans.find((p) => time >= p.outStart && time < p.outEnd) ?? plans[plans.length - 1];
  if (!plan) return undefined;
  return {
    id: `fz-${now.toString(36)}${suffix(random)}`,
    sceneId: plan.sceneId,
    offsetSec: r3(Math.max(0, time - plan.outStart)),
    durationSec: 1,
  };
}

// ---------------------------------------------------------------------------------------------
// Voice effects

export type VoiceEffect = VoiceFx["effect"];
export const VOICE_EFFECTS: readonly VoiceEffect[] = [
  "echo",
  "phone",
  "megaphone",
  "hall",
  "whisper",
  "chipmunk",
  "deep",
  "robot",
  "underwater",
];

export interface ClipVoiceFx {
  id: string;
  sceneId: string;
  effect: VoiceEffect;
  span?: { source: string; start: number; end: number };
  text?: string;
  ai?: boolean;
}

export function clipVoiceFx(value: readonly VoiceFxRecord[] | undefined): ClipVoiceFx[] {
  const out: ClipVoiceFx[] = [];
  for (const raw of value ?? []) {
    // An effect this build does not know is left out (a later build may add one).
    if (!VOICE_EFFECTS.includes(raw.effect as VoiceEffect)) continue;
    const fx: ClipVoiceFx = { id: raw.id, sceneId: raw.sceneId, effect: raw.effect as VoiceEffect };
    const s = raw.span;
    if (s && s.end > s.start) fx.span = { source: s.source, start: s.start, end: s.end };
    if (raw.text !== undefined) fx.text = raw.text;
    if (raw.ai === true) fx.ai = true;
    out.push(fx);
  }
  return out;
}

export interface VoicePlan {
  sceneId: string;
  outStart: number;
  outEnd: number;
  ranges: readonly { source: string; start: number; end: number }[];
}

const MAX_VOICE_FX = 32;

/**
 * The effects on the output timeline: a whole scene without a span; with one, each overlap with
 * the scene's ranges of its source, pieces under 0.15 s apart joined; then in order, never
 * overlapping, cut at the end, at least 0.1 s, at most 32.
 */
export function voiceFxSpans(
  entries: readonly ClipVoiceFx[],
  plans: readonly VoicePlan[],
  total: number,
): VoiceFx[] {
  const pieces: VoiceFx[] = [];
  for (const entry of entries) {
    const plan = plans.find((p) => p.sceneId === entry.sceneId);
    if (!plan) continue;
    if (!entry.span) {
      pieces.push({ start: plan.outStart, end: plan.outEnd, effect: entry.effect });
      continue;
    }
    const mine: VoiceFx[] = [];
    let at = plan.outStart;
    for (const r of plan.ranges) {
      const len = r.end - r.start;
      if (r.source === entry.span.source) {
        const a = Math.max(r.start, entry.span.start);
        const b = Math.min(r.end, entry.span.end);
        if (b > a) {
          const piece = { start: at + a - r.start, end: at + b - r.start, effect: entry.effect };
          const last = mine[mine.length - 1];
          if (last && piece.start - last.end < 0.15) last.end = piece.end;
          else mine.push(piece);
        }
      }
      at += len;
    }
    pieces.push(...mine);
  }
  pieces.sort((a, b) => a.start - b.start);
  const out: VoiceFx[] = [];
  let lastEnd = 0;
  for (const p of pieces) {
    const start = Math.max(p.start, lastEnd);
    const end = Math.min(p.end, total);
    if (end - start < 0.1) continue;
    out.push({ start: r3(start), end: r3(end), effect: p.effect });
    lastEnd = end;
    if (out.length >= MAX_VOICE_FX) break;
  }
  return out;
}

/** The effects with one toggled on a phrase: any effect of the scene overlapping it is replaced. */
export function toggleVoiceFx(
  entries: readonly ClipVoiceFx[],
  sceneId: string,
  effect: VoiceEffect,
  span: ClipVoiceFx["span"],
  now = Date.now(),
  random: () => number = Math.random,
): ClipVoiceFx[] {
  const overlaps = (e: ClipVoiceFx) =>
    e.sceneId === sceneId &&
    (!e.span ||
      !span ||
      (e.span.source === span.source && e.span.start < span.end && span.start < e.span.end));
  const same = entries.find(
    (e) => overlaps(e) && e.effect === effect && JSON.stringify(e.span) === JSON.stringify(span),
  );
  const rest = entries.filter((e) => !overlaps(e));
  if (same) return rest;
  return [
    ...rest,
    { id: `vfx-${now.toString(36)}-${suffix(random)}`, sceneId, effect, ...(span ? { span } : {}) },
  ];
}

/** "{label} {n} ช่วง" per effect, joined by " · ". */
export function voiceFxSummary(spans: readonly VoiceFx[]): string {
  const counts = new Map<VoiceEffect, number>();
  for (const s of spans) counts.set(s.effect, (counts.get(s.effect) ?? 0) + 1);
  return [...counts]
    .map(([effect, n]) => thEdit.popups.voiceFxCount(thEdit.popups.voiceFx[effect].label, n))
    .join(" · ");
}

/** The preview of a phrase: from 0.05 s before it, its length + 0.15 s within 0.4 to 3 s. */
export function voiceFxPreviewWindow(
  start: number,
  end: number,
): { start: number; duration: number } {
  return {
    start: Math.max(0, start - 0.05),
    duration: Math.min(3, Math.max(0.4, end - start + 0.15)),
  };
}

/** Phrases a creator can treat: spoken words of a plan grouped by source, gaps ≤ 0.45 s, ≤ 4 s. */
export function voicePhrases(
  plans: readonly VoicePlan[],
  words: Readonly<
    Record<
      string,
      readonly { text: string; start: number; end: number; type?: string }[] | undefined
    >
  >,
): { key: string; sceneId: string; source: string; start: number; end: number; text: string }[] {
  const out: {
    key: string;
    sceneId: string;
    source: string;
    start: number;
    end: number;
    text: string;
  }[] = [];
  for (const plan of plans) {
    let current: (typeof out)[number] | undefined;
    for (const r of plan.ranges) {
      for (const w of words[r.source] ?? []) {
        if ((w.type && w.type !== "word") || w.start < r.start || w.end > r.end) continue;
        if (
          current &&
          current.source === r.source &&
          w.start - current.end <= 0.45 &&
          w.end - current.start <= 4
        ) {
          current.end = w.end;
          current.text += w.text;
          continue;
        }
        current = {
          key: `${plan.sceneId}:${r.source}:${w.start.toFixed(2)}`,
          sceneId: plan.sceneId,
          source: r.source,
          start: w.start,
          end: w.end,
          text: w.text,
        };
        out.push(current);
      }
    }
  }
  return out;
}
