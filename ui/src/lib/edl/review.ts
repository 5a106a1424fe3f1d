// The check before a render: what runs past the end is trimmed or removed, the music bed is
// repaired, and the length is held against the clip's target. Only an error blocks the render.

import type { Edl, Music, Overlay } from "../../bridge/commands.gen";
import { thEdit } from "../../i18n/thEdit";
import { effectiveSettings } from "../ai/effective";
import type { Channel, Clip, Project } from "../project/types";
import { edlTotal } from "./validate";

const SLACK = 0.001;
const r3 = (x: number) => Math.round(x * 1000) / 1000;

export interface ReviewIssue {
  level: "error" | "warn";
  code: string;
  message: string;
}

export interface ReviewReport {
  totalSec: number;
  targetSec?: number;
  issues: ReviewIssue[];
  fixes: string[];
  blocking: boolean;
}

export interface LengthTarget {
  sec: number;
  /** The target comes from the channel's length setting, not the clip's own trim target. */
  auto: boolean;
  kind: "speech" | "voiceover";
}

/** The length a footage clip aims at: its own trim target, else the length setting in effect. */
export function clipLengthTarget(
  channel: Channel,
  project: Project,
  clip: Clip,
): LengthTarget | undefined {
  const trim = clip.tightness?.trim?.targetSec;
  if (typeof trim === "number" && trim > 0) return { sec: trim, auto: false, kind: "speech" };
  const sec = effectiveSettings(channel, project, clip).lengthSec.value;
  return typeof sec === "number" && sec > 0 ? { sec, auto: true, kind: "speech" } : undefined;
}

type Counter = Map<string, { cut: number; removed: number }>;

function count(counter: Counter, name: string, what: "cut" | "removed"): void {
  const c = counter.get(name) ?? { cut: 0, removed: 0 };
  c[what] += 1;
  counter.set(name, c);
}

/** The fix notes of the counts, cut items first per name. */
export function fixNotes(counter: Counter): string[] {
  const notes: string[] = [];
  for (const [name, c] of counter) {
    if (c.cut) notes.push(thEdit.review.cut(name, c.cut));
    if (c.removed) notes.push(thEdit.review.removed(name, c.removed));
  }
  return notes;
}

const secText = (x: number) => thEdit.review.seconds(Math.round(x));

/** The music bed repaired: gain 0 → 0.35, fades at least 0.5 s in and 1.5 s out; a quiet duck warned. */
export function repairMusic(
  music: Music,
  total: number,
): { music: Music; fixes: string[]; issues: ReviewIssue[] } {
  const out: Music = { ...music };
  const fixes: string[] = [];
  const issues: ReviewIssue[] = [];
  if (out.gain === 0) {
    out.gain = 0.35;
    fixes.push(thEdit.review.musicZero);
  }
  if (out.duckGain !== undefined && out.duckGain !== null && !(out.duckGain > 0)) {
    const spans = (out.speech ?? [])
      .map((s) => ({ start: Math.max(0, s.start), end: Math.min(total, s.end) }))
      .filter((s) => s.end > s.start)
      .sort((a, b) => a.start - b.start);
    let covered = 0;
    let reach = -Infinity;
    for (const s of spans) {
      const from = Math.max(s.start, reach);
      if (s.end > from) covered += s.end - from;
      reach = Math.max(reach, s.end);
    }
    const share = total > 0 ? covered / total : 0;
    if (share >= 0.8) {
      issues.push({
        level: "warn",
        code: "music_quiet",
        message: thEdit.review.musicQuiet(Math.round(100 * (1 - share))),
      });
    }
  }
  if ((out.fadeInMs ?? 1000) < 500) {
    out.fadeInMs = 500;
    fixes.push(thEdit.review.fadeIn);
  }
  if ((out.fadeOutMs ?? 1500) < 1500) {
    out.fadeOutMs = 1500;
    fixes.push(thEdit.review.fadeOut);
  }
  return { music: out, fixes, issues };
}

/** The length check against a target (tolerance max(3 s, 20 %)). */
export function lengthIssues(total: number, target: LengthTarget | undefined): ReviewIssue[] {
  if (total <= 0.5)
    return [
      { level: "error", code: "too_short", message: thEdit.review.tooShort(total.toFixed(1)) },
    ];
  if (!target || !(target.sec > 0)) return [];
  const T = target.sec;
  const A = Math.max(3, 0.2 * T);
  const d = secText(total);
  const g = target.auto ? thEdit.review.autoTarget(secText(T)) : secText(T);
  const h = target.kind === "voiceover" ? thEdit.review.hintVoiceover : thEdit.review.hintSpeech;
  const low = secText(Math.max(0, T - A));
  const high = secText(T + A);
  if (total > 2 * T)
    return [{ level: "error", code: "too_long", message: thEdit.review.tooLong(d, g, h) }];
  if (total > T + A) {
    return [
      {
        level: "warn",
        code: "length_off",
        message: target.auto
          ? thEdit.review.overAuto(d, g, h)
          : thEdit.review.over(d, g, low, high),
      },
    ];
  }
  if (!target.auto && total < T - A)
    return [{ level: "warn", code: "length_off", message: thEdit.review.under(d, g, low, high) }];
  return [];
}

/** The list trimmed to its length, its music repaired and its length checked. */
export function reviewEdl(edl: Edl, target?: LengthTarget): { edl: Edl; report: ReviewReport } {
  const total = r3(edlTotal(edl));
  const counter: Counter = new Map();
  const overlays: Overlay[] = [];
  for (const o of edl.overlays ?? []) {
    const name = thEdit.review.kinds[o.kind];
    if (o.startInOutput >= total - SLACK) {
      count(counter, name, "removed");
      continue;
    }
    if (o.startInOutput + o.duration > total + SLACK) {
      count(counter, name, "cut");
      overlays.push({ ...o, duration: r3(total - o.startInOutput) });
      continue;
    }
    overlays.push(o);
  }
  const next: Edl = { ...edl };
  if (edl.overlays) next.overlays = overlays;
  if (edl.sfx) {
    const sfx = edl.sfx.flatMap((s) => {
      const keep = s.at
        .map((t, i) => ({ t, g: s.gains?.[i] }))
        .filter((x) => {
          const ok = x.t >= 0 && x.t < total - SLACK;
          if (!ok) count(counter, thEdit.review.sounds, "removed");
          return ok;
        });
      if (keep.length === 0) return [];
      const out = { ...s, at: keep.map((x) => x.t) };
      if (s.gains) out.gains = keep.map((x) => x.g!);
      return [out];
    });
    if (sfx.length) next.sfx = sfx;
    else delete next.sfx;
  }
  if (edl.transitions) {
    next.transitions = edl.transitions.filter((t) => {
      const ok = t.at > 0 && t.at < total - SLACK;
      if (!ok) count(counter, thEdit.review.transitions, "removed");
      return ok;
    });
  }
  const fixes = fixNotes(counter);
  const issues: ReviewIssue[] = [];
  if (edl.music) {
    const repaired = repairMusic(edl.music, total);
    next.music = repaired.music;
    fixes.push(...repaired.fixes);
    issues.push(...repaired.issues);
  }
  issues.push(...lengthIssues(total, target));
  const report: ReviewReport = {
    totalSec: total,
    ...(target ? { targetSec: target.sec } : {}),
    issues,
    fixes,
    blocking: issues.some((i) => i.level === "error"),
  };
  return { edl: next, report };
}

export interface ReviewSummary {
  tone: "error" | "warn" | "ok";
  line: string;
  details: string[];
}

/** The one-line summary of a report, or nothing when there is nothing to say. */
export function summarizeReview(report: ReviewReport): ReviewSummary | undefined {
  const errors = report.issues.filter((i) => i.level === "error");
  const warnings = report.issues.filter((i) => i.level === "warn");
  const details = [
    ...report.issues.map((i) => i.message),
    ...report.fixes.map(thEdit.review.fixed),
  ];
  if (errors.length) return { tone: "error", line: errors[0]!.message, details };
  if (warnings.length) {
    return {
      tone: "warn",
      line: warnings[0]!.message + (warnings.length > 1 ? ` (+${warnings.length - 1})` : ""),
      details,
    };
  }
  if (report.fixes.length)
    return { tone: "ok", line: thEdit.review.passed(report.fixes.length), details };
  return undefined;
}
