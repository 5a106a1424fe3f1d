// B-roll slots over a planned board: the creator's own picture clips, the storyboard's stock
// ideas at their keywords, thinned so pictures never crowd the speaker, and fill slots in long
// stretches without any picture.

import { DEFAULT_STOP_WORDS, textLength, tokenize } from "../thai";
import type { BrollIdea, BrollSlot, PlanScene, ScenePlan, SceneVisual } from "./types";

/** A kept word of a scene with its output times. */
export interface SceneWord {
  text: string;
  outStart: number;
  outEnd: number;
  /** Index of the scene range that plays it. */
  range: number;
}

export const SLOT_MIN_SEC = 1.2;
export const SLOT_MAX_SEC = 4;
const OWN_MIN_SEC = 0.8;
const OWN_MAX_SEC = 3.5;
/** Without a spoken keyword, an idea lands at this share of its scene. */
const IDEA_FALLBACK_SHARE = 0.3;
/** A pause this long between words reads as a sentence boundary. */
const BOUNDARY_PAUSE_SEC = 0.3;
/** A slot starts at most this far before its keyword to land on a boundary. */
const ALIGN_BACK_SEC = 1;
const NO_SLOT_BEFORE_SEC = 3;
const SLOT_SPACING_SEC = 1.5;
const WINDOW_SEC = 12;
const MAX_PER_WINDOW = 2;
const MAX_COVER_SHARE = 0.45;
const FILL_GAP_SEC = 12;
const FILL_ROUNDS = 20;
const QUERY_WORDS = 5;
const EPS = 1e-6;

const r3 = (t: number): number => Math.round(t * 1000) / 1000;

function squash(text: string): string {
  return text.toLowerCase().replace(/\s+/g, "");
}

/** Output time of the first spoken occurrence of a keyword in a scene, if any. */
export function keywordTime(words: readonly SceneWord[], keyword: string): number | null {
  const key = squash(keyword);
  if (!key) return null;
  let text = "";
  const owner: number[] = [];
  words.forEach((w, i) => {
    const t = squash(w.text);
    text += t;
    for (let k = 0; k < t.length; k++) owner.push(i);
  });
  const at = text.indexOf(key);
  return at < 0 ? null : words[owner[at]!]!.outStart;
}

/** Sentence-like boundaries of a scene: its edges, its cut joins and pauses between words. */
export function sceneBoundaries(plan: ScenePlan, words: readonly SceneWord[]): number[] {
  const out = [plan.outStart, plan.outEnd];
  let at = plan.outStart;
  for (const r of plan.ranges) {
    at += r.end - r.start;
    out.push(at);
  }
  for (let i = 1; i < words.length; i++) {
    const a = words[i - 1]!;
    const b = words[i]!;
    if (a.range !== b.range || b.outStart - a.outEnd >= BOUNDARY_PAUSE_SEC) out.push(b.outStart);
  }
  return [...new Set(out.map(r3))].sort((x, y) => x - y);
}

function lineOf(words: readonly SceneWord[], start: number, end: number): string {
  const covered = words.filter((w) => w.outStart >= start - EPS && w.outStart < end - EPS);
  return joinText(covered.map((w) => w.text));
}

function joinText(parts: readonly string[]): string {
  let out = "";
  for (const p of parts) {
    const t = p.trim();
    if (!t) continue;
    const latinEdge = /[A-Za-z0-9]$/.test(out) || /^[A-Za-z0-9]/.test(t);
    out += out && latinEdge ? ` ${t}` : t;
  }
  return out;
}

interface Placement {
  start: number;
  end: number;
}

/** A slot near time t: on a boundary, between the minimum and maximum, inside the scene. */
export function placeSlot(
  plan: ScenePlan,
  bounds: readonly number[],
  t: number,
  notBefore: number,
  minSec: number,
  maxSec: number,
): Placement | null {
  const lo = Math.max(plan.outStart, notBefore);
  const hi = plan.outEnd;
  if (hi - lo < minSec - EPS) return null;
  let start = t;
  const back = bounds.filter((b) => b <= t + EPS && b >= t - ALIGN_BACK_SEC);
  if (back.length) start = back[back.length - 1]!;
  start = Math.min(Math.max(start, lo), hi - minSec);
  const ends = bounds.filter((b) => b >= start + minSec - EPS && b <= start + maxSec + EPS);
  let end = ends.length ? ends[ends.length - 1]! : start + maxSec;
  end = Math.min(end, hi);
  if (end - start < minSec - EPS) start = Math.max(lo, end - minSec);
  if (end - start < minSec - EPS) return null;
  return { start: r3(start), end: r3(end) };
}

function ownSlots(scene: PlanScene, plan: ScenePlan, words: readonly SceneWord[]): BrollSlot[] {
  const visuals = (scene.visuals ?? []).filter(
    (v): v is SceneVisual => !!v && typeof v.clipId === "string",
  );
  const out: BrollSlot[] = [];
  const length = plan.outEnd - plan.outStart;
  const mains = visuals.filter((v) => v.mode === "main");
  const others = visuals.filter((v) => v.mode !== "main");
  const make = (v: SceneVisual, k: number, start: number, end: number): BrollSlot => {
    const from = Number.isFinite(v.start) ? v.start! : 0;
    const slot: BrollSlot = {
      key: `${scene.id}:v${k}`,
      sceneId: scene.id,
      start: r3(start),
      end: r3(end),
      keyword: v.keyword ?? "",
      query: "",
      line: lineOf(words, start, end),
      own: { sourceId: v.clipId, start: r3(from), end: r3(from + (end - start)) },
    };
    return slot;
  };
  if (mains.length) {
    const share = length / mains.length;
    mains.forEach((v, i) => {
      const s = plan.outStart + i * share;
      out.push(make(v, visuals.indexOf(v), s, s + share));
    });
    return out;
  }
  let prevEnd = plan.outStart;
  others.forEach((v, i) => {
    const own =
      Number.isFinite(v.start) && Number.isFinite(v.end) ? v.end! - v.start! : OWN_MAX_SEC;
    const sec = Math.min(OWN_MAX_SEC, Math.max(OWN_MIN_SEC, own), length);
    if (sec < OWN_MIN_SEC - EPS) return;
    const at = v.keyword ? keywordTime(words, v.keyword) : null;
    let start = at ?? plan.outStart + ((i + 0.5) * length) / others.length - sec / 2;
    start = Math.max(start, prevEnd, plan.outStart);
    const end = Math.min(start + sec, plan.outEnd);
    start = Math.max(prevEnd, end - sec);
    if (end - start < OWN_MIN_SEC - EPS) return;
    out.push(make(v, visuals.indexOf(v), start, end));
    prevEnd = end;
  });
  return out;
}

function ideaSlots(
  scene: PlanScene,
  plan: ScenePlan,
  words: readonly SceneWord[],
  bounds: readonly number[],
): BrollSlot[] {
  const out: BrollSlot[] = [];
  let prevEnd = plan.outStart;
  (scene.broll ?? []).forEach((idea: BrollIdea, k) => {
    if (!idea || typeof idea.keyword !== "string") return;
    const t =
      keywordTime(words, idea.keyword) ??
      plan.outStart + IDEA_FALLBACK_SHARE * (plan.outEnd - plan.outStart);
    const own = Number(idea.durationSec);
    const max = Number.isFinite(own) && own >= SLOT_MIN_SEC ? own : SLOT_MAX_SEC;
    const place = placeSlot(plan, bounds, t, prevEnd, SLOT_MIN_SEC, max);
    if (!place) return;
    const slot: BrollSlot = {
      key: `${scene.id}:b${k}`,
      sceneId: scene.id,
      start: place.start,
      end: place.end,
      keyword: idea.keyword,
      query: typeof idea.query === "string" ? idea.query : "",
      line: lineOf(words, place.start, place.end),
    };
    if (idea.look === "bubble") slot.look = "bubble";
    if (idea.speed === "slow" || idea.speed === "ramp" || idea.speed === "fast") {
      slot.speed = idea.speed;
    }
    out.push(slot);
    prevEnd = place.end;
  });
  return out;
}

const HOOK_BEAT = /hook|ฮุก/i;
const CLOSING_BEAT = /closer|cta|call.?to.?action|outro|(?<!เ)ปิด/i;

/** Scenes that never get stock pictures: cold opens, the hook, closers and calls to action. */
export function isProtectedScene(scene: PlanScene, index: number): boolean {
  if (scene.coldOpenOf) return true;
  const beat = String(scene.beat ?? "");
  if (index < 2 && (scene.kind === "hook" || HOOK_BEAT.test(beat))) return true;
  return scene.kind === "closer" || scene.kind === "cta" || CLOSING_BEAT.test(beat);
}

interface Limits {
  total: number;
  kept: BrollSlot[];
}

function fits(slot: Placement, limits: Limits): boolean {
  if (slot.start < NO_SLOT_BEFORE_SEC - EPS) return false;
  for (const o of limits.kept) {
    if (
      slot.start < o.end + SLOT_SPACING_SEC - EPS &&
      slot.end > o.start - SLOT_SPACING_SEC + EPS
    ) {
      return false;
    }
  }
  const starts = [...limits.kept.map((o) => o.start), slot.start].sort((a, b) => a - b);
  for (let i = 0; i + MAX_PER_WINDOW < starts.length; i++) {
    if (starts[i + MAX_PER_WINDOW]! - starts[i]! < WINDOW_SEC - EPS) return false;
  }
  const covered = limits.kept.reduce((s, o) => s + (o.end - o.start), 0) + (slot.end - slot.start);
  return covered <= MAX_COVER_SHARE * limits.total + EPS;
}

const STOP = new Set(DEFAULT_STOP_WORDS.map((w) => w.toLowerCase()));

/** Keyword score of a token: a Latin word 2, a long Thai word 1, anything else 0. */
export function keywordScore(token: string, kind: string): number {
  if (STOP.has(token.toLowerCase())) return 0;
  if (kind === "latin" && /[A-Za-z]{2,}/.test(token)) return 2;
  if (kind === "thai" && textLength(token) >= 5) return 1;
  return 0;
}

function latinQuery(line: string): string {
  const words = tokenize(line)
    .filter((t) => t.kind === "latin")
    .map((t) => t.text);
  return words.slice(0, QUERY_WORDS).join(" ");
}

/** Fills in the b-roll slots of every scene plan. */
export function planBrollSlots(
  scenes: readonly PlanScene[],
  plans: ScenePlan[],
  words: readonly (readonly SceneWord[])[],
  totalSec: number,
): void {
  const bounds = plans.map((p, i) => sceneBoundaries(p, words[i]!));
  const own: BrollSlot[] = [];
  const stock: BrollSlot[] = [];
  const hasOwn: boolean[] = [];
  scenes.forEach((scene, i) => {
    const plan = plans[i]!;
    const speech = words[i]!.length > 0;
    const visuals = (scene.visuals ?? []).length > 0;
    hasOwn.push(visuals);
    if (!speech || plan.outEnd - plan.outStart <= 0) return;
    if (visuals) own.push(...ownSlots(scene, plan, words[i]!));
    else stock.push(...ideaSlots(scene, plan, words[i]!, bounds[i]!));
  });

  const limits: Limits = { total: totalSec, kept: [...own] };
  const sceneIndex = new Map(scenes.map((s, i) => [s.id, i] as const));
  stock.sort((a, b) => a.start - b.start);
  for (const slot of stock) {
    const i = sceneIndex.get(slot.sceneId)!;
    if (isProtectedScene(scenes[i]!, i)) continue;
    if (fits(slot, limits)) limits.kept.push(slot);
  }

  // Long stretches without a picture get one fill slot each, on their best keyword.
  const triedGaps = new Set<string>();
  let fillNo = 0;
  for (let round = 0; round < FILL_ROUNDS; round++) {
    const sorted = [...limits.kept].sort((a, b) => a.start - b.start);
    const gaps: Placement[] = [];
    let from = NO_SLOT_BEFORE_SEC;
    for (const s of sorted) {
      if (s.start - from >= FILL_GAP_SEC - EPS) gaps.push({ start: from, end: s.start });
      from = Math.max(from, s.end);
    }
    if (totalSec - from >= FILL_GAP_SEC - EPS) gaps.push({ start: from, end: totalSec });
    const open = gaps.filter((g) => !triedGaps.has(`${r3(g.start)}-${r3(g.end)}`));
    if (open.length === 0) break;
    const gap = open.reduce((a, b) => (b.end - b.start > a.end - a.start + EPS ? b : a));
    triedGaps.add(`${r3(gap.start)}-${r3(gap.end)}`);
    const middle = (gap.start + gap.end) / 2;

    const candidates: { scene: number; keyword: string; at: number; score: number }[] = [];
    for (let i = 0; i < plans.length; i++) {
      if (isProtectedScene(scenes[i]!, i) || hasOwn[i]) continue;
      for (const w of words[i]!) {
        if (w.outStart < gap.start - EPS || w.outStart >= gap.end - EPS) continue;
        for (const t of tokenize(w.text)) {
          const score = keywordScore(t.text, t.kind);
          if (score > 0) candidates.push({ scene: i, keyword: t.text, at: w.outStart, score });
        }
      }
    }
    candidates.sort(
      (a, b) => b.score - a.score || Math.abs(a.at - middle) - Math.abs(b.at - middle),
    );
    for (const c of candidates) {
      const plan = plans[c.scene]!;
      const place = placeSlot(
        plan,
        bounds[c.scene]!,
        c.at,
        Math.max(gap.start, NO_SLOT_BEFORE_SEC),
        SLOT_MIN_SEC,
        SLOT_MAX_SEC,
      );
      if (!place || !fits(place, limits)) continue;
      const line = lineOf(words[c.scene]!, place.start, place.end);
      limits.kept.push({
        key: `${plan.sceneId}:f${fillNo++}`,
        sceneId: plan.sceneId,
        start: place.start,
        end: place.end,
        keyword: c.keyword,
        query: latinQuery(line),
        line,
        fill: true,
      });
      break;
    }
  }

  for (const plan of plans) {
    plan.brollSlots = limits.kept
      .filter((s) => s.sceneId === plan.sceneId)
      .sort((a, b) => a.start - b.start);
  }
}
