// Cold open: the line most likely to stop a scroller, copied to the start of the clip while it
// still plays at its own place.

import {
  completeSelection,
  findFillers,
  isRedoMarker,
  isThaiNumberWord,
  takeStumbles,
  tokenize,
  type Phrase,
} from "../thai";
import { coldOpenSceneId } from "../project/ids";
import type { BoardScene, Clip } from "../project/types";
import { createPlanner, scenePhraseIds, type PlanContext, type Planner } from "./plan";
import { timelineMap } from "./timeline";
import type { BoardPlan, PlanScene } from "./types";

export const COLD_OPEN_NOTE = "ยกประโยค Hook มาเปิดคลิป";

const MIN_SEC = 0.6;
const MAX_SEC = 6;
/** A first phrase this short may take the next one with it, up to the pair limit. */
const SHORT_FIRST_SEC = 1.5;
const PAIR_MAX_SEC = 5;

const QUESTION_WORDS = ["หรือเปล่า", "ทำไม", "อะไร", "ยังไง", "อย่างไร", "แค่ไหน", "เท่าไหร่"];
/** Short question words that hide inside other words (เกี่ยว, ไหม้): only whole words count. */
const QUESTION_TOKENS: ReadonlySet<string> = new Set(["ไหม", "มั้ย", "กี่"]);
const STRONG_WORDS = [
  "ที่สุด",
  "ห้าม",
  "อย่า",
  "ความลับ",
  "เคล็ดลับ",
  "ไม่มีใคร",
  "ไม่เคย",
  "พลาด",
  "ผิด",
  "เสียเงิน",
  "ขาดทุน",
  "กำไร",
  "รวย",
  "ฟรี",
  "ง่าย",
  "เร็ว",
  "เปลี่ยน",
  "จริง",
  "ล้าน",
  "secret",
  "never",
  "best",
  "worst",
  "mistake",
  "free",
];
/** Openings that greet rather than hook. */
const GREETINGS =
  /^(?:สวัสดี|หวัดดี|ฮัลโหล|hello|hi\b|hey\b|ยินดีต้อนรับ|กลับมาพบ|กลับมาเจอ|เจอกันอีก|วันนี้เรา|วันนี้จะ|วันนี้ผม|วันนี้ฉัน)/i;
/** Lines that never open a clip: calls to follow, links, sponsors. */
const DISALLOWED =
  /กดติดตาม|ฝากติดตาม|กดไลก์|กดไลค์|กดแชร์|กดกระดิ่ง|subscribe|ลิงก์ใต้คลิป|ลิงก์ในไบโอ|ลิ้งค์|สปอนเซอร์|sponsor/i;

function hasNumber(text: string): boolean {
  if (/[0-9\u0E50-\u0E59]/.test(text)) return true;
  return tokenize(text).some((t) => t.kind === "thai" && isThaiNumberWord(t.text));
}

/** How well a line would open the clip. */
export function coldOpenScore(text: string, sec: number): number {
  const compact = text.replace(/\s+/g, "").toLowerCase();
  let score = 0;
  const question =
    compact.includes("?") ||
    QUESTION_WORDS.some((w) => compact.includes(w)) ||
    tokenize(text).some((t) => QUESTION_TOKENS.has(t.text));
  if (question) score += 3;
  if (hasNumber(text)) score += 2;
  score += Math.min(3, STRONG_WORDS.filter((w) => compact.includes(w)).length);
  if (GREETINGS.test(text.trim())) score -= 3;
  if (DISALLOWED.test(compact)) score -= 5;
  score -= Math.min(3, findFillers(text).length);
  if (sec >= 1.2 && sec <= 4) score += 2;
  else if (sec < 1.2) score -= 1;
  return score;
}

/** Minimum distance between the cold open and its own place for a story of this length. */
export function coldOpenMinGap(storySec: number): number {
  return Math.round(Math.max(3, Math.min(10, storySec / 3)) * 100) / 100;
}

export function isColdOpen(scene: { coldOpenOf?: unknown }): boolean {
  return typeof scene.coldOpenOf === "string" && scene.coldOpenOf !== "";
}

export function withoutColdOpens<T extends BoardScene>(scenes: readonly T[]): T[] {
  return scenes.filter((s) => !isColdOpen(s));
}

export interface ColdOpenLine {
  phraseIds: string[];
  /** The scene the line plays in. */
  sceneId: string;
  text: string;
  sec: number;
  score: number;
  /** Where the line first plays in the story. */
  outStart: number;
}

export interface ColdOpenRequest {
  /** Only lines of this scene. */
  fromScene?: string;
  /** Phrase ids an AI pick suggested. */
  hints?: readonly string[];
  /** Take the best line even if it opens the clip or plays again too soon. */
  force?: boolean;
}

/** Picks the cold-open line of a board; nothing when no line fits. */
export function pickColdOpen(
  scenes: readonly PlanScene[],
  ctx: PlanContext,
  req: ColdOpenRequest = {},
  planner: Planner = createPlanner({ ...ctx, broll: false }),
): ColdOpenLine | null {
  const story = withoutColdOpens(scenes);
  const plan = planner.plan(story);
  const map = timelineMap(plan.ranges);
  const minGap = coldOpenMinGap(plan.totalSec);
  const byId = new Map(ctx.phrases.map((p) => [p.id, p] as const));
  // Weaker takes of a repeated line never open a clip.
  const weaker = new Set(planner.retakes().flatMap((g) => g.dropIds));

  const sceneOf = new Map<string, string>();
  for (const s of story) {
    for (const id of scenePhraseIds(s, ctx.options)) if (!sceneOf.has(id)) sceneOf.set(id, s.id);
  }

  const judge = (ids: readonly string[], sceneId: string): ColdOpenLine | null => {
    const phrases = ids.map((id) => byId.get(id)).filter((p): p is Phrase => !!p);
    if (phrases.length === 0 || phrases.length !== ids.length) return null;
    const text = phrases.map((p) => p.text).join(" ");
    if (phrases.some((p) => weaker.has(p.id) || isRedoMarker(p.text))) return null;
    if (takeStumbles(text).length > 0) return null;
    const sec = planner.phrasesLength(ids);
    if (sec < MIN_SEC || sec > MAX_SEC) return null;
    const first = phrases[0]!;
    const at = map.outputTime(first.sourceId, first.start, { nextStart: true }) ?? 0;
    return {
      phraseIds: [...ids],
      sceneId,
      text,
      sec,
      score: coldOpenScore(text, sec),
      outStart: at,
    };
  };
  const usable = (line: ColdOpenLine | null): line is ColdOpenLine =>
    !!line && (req.force === true || line.outStart >= minGap - 1e-6);

  if (req.hints && req.hints.length > 0) {
    const known = req.hints.filter((id) => sceneOf.has(id));
    if (known.length > 0) {
      const ids = completeSelection(known, ctx.phrases);
      const line = judge(ids, sceneOf.get(known[0]!)!);
      if (usable(line)) return line;
    }
  }

  let best: ColdOpenLine | null = null;
  for (const s of story) {
    if (req.fromScene !== undefined && s.id !== req.fromScene) continue;
    const ids = scenePhraseIds(s, ctx.options).filter((id) => byId.has(id));
    ids.forEach((id, j) => {
      const sets: string[][] = [[id]];
      const next = ids[j + 1];
      if (next !== undefined && planner.phrasesLength([id]) < SHORT_FIRST_SEC) {
        if (planner.phrasesLength([id, next]) <= PAIR_MAX_SEC) sets.push([id, next]);
      }
      for (const set of sets) {
        const line = judge(completeSelection(set, ctx.phrases), s.id);
        if (usable(line) && (!best || line.score > best.score)) best = line;
      }
    });
  }
  return best;
}

function squash(text: string): string {
  return text.toLowerCase().replace(/\s+/g, "");
}

/** The cold-open scene for a picked line. */
export function coldOpenScene(
  clip: Pick<Clip, "scenes" | "board">,
  line: Pick<ColdOpenLine, "phraseIds" | "sceneId" | "text">,
): PlanScene {
  const scenes = (clip.board?.scenes ?? []) as PlanScene[];
  const source = scenes.find((s) => s.id === line.sceneId);
  const first = withoutColdOpens(scenes)[0];
  const text = squash(line.text);
  const scene: PlanScene = {
    id: coldOpenSceneId(clip),
    beat: "HOOK",
    kind: "hook",
    keepPhraseIds: [...line.phraseIds],
    captionHighlights: (source?.captionHighlights ?? []).filter(
      (h) => typeof h === "string" && h.trim() !== "" && text.includes(squash(h)),
    ),
    note: COLD_OPEN_NOTE,
    coldOpenOf: line.sceneId,
  };
  if (typeof first?.onScreenText === "string" && first.onScreenText) {
    scene.onScreenText = first.onScreenText;
  }
  return scene;
}

/** The board scenes with the cold open first (replacing any earlier one). */
export function insertColdOpen<T extends BoardScene>(scenes: readonly T[], cold: T): T[] {
  return [cold, ...withoutColdOpens(scenes)];
}

export interface ColdOpenGap {
  gapSec: number;
  minGapSec: number;
}

/**
 * For reviews: the output time from the end of the cold open to where its line plays again, and
 * the minimum that gap should have.
 */
export function coldOpenGap(
  scenes: readonly BoardScene[],
  plan: Pick<BoardPlan, "scenes" | "ranges" | "totalSec">,
): ColdOpenGap | null {
  const cold = scenes.find(isColdOpen);
  if (!cold) return null;
  const cp = plan.scenes.find((p) => p.sceneId === cold.id);
  const first = cp?.ranges[0];
  if (!cp || !first) return null;
  const coldSec = cp.outEnd - cp.outStart;
  const map = timelineMap(plan.ranges);
  let again: number | undefined;
  plan.ranges.forEach((r, i) => {
    const out = map.outStarts[i]!;
    if (out < cp.outEnd - 1e-6 || r.source !== first.source) return;
    if (r.end <= first.start || r.start >= first.end) return;
    const t = out + Math.max(0, first.start - r.start);
    if (again === undefined || t < again) again = t;
  });
  if (again === undefined) return null;
  return {
    gapSec: Math.round((again - cp.outEnd) * 1000) / 1000,
    minGapSec: coldOpenMinGap(plan.totalSec - coldSec),
  };
}
