// Planning a board: each scene's picks become source ranges laid end to end on the output
// timeline, with the b-roll slots over them.

import { findRetakes, giveUpLeadWords, type Phrase, type RetakeGroup } from "../thai";
import { planBrollSlots, type SceneWord } from "./broll";
import { round3, sceneRanges, type Pick } from "./ranges";
import { isTimed, sourceCache, type CutSource } from "./source";
import type { BoardPlan, CutOptions, CutRange, PlanScene, ScenePlan, TranscriptMap } from "./types";

export interface PlanContext {
  phrases: readonly Phrase[];
  transcripts: TranscriptMap;
  options: CutOptions;
  /** Retake groups of the phrases; found from `phrases` when absent. */
  retakes?: readonly RetakeGroup[];
  /** False: no b-roll slots (plans for reports and estimates). */
  broll?: boolean;
}

/** Speech this short counts as none: the scene plays its pictures instead. */
const EMPTY_SPEECH_SEC = 0.05;

const retakeCache = new WeakMap<readonly Phrase[], readonly RetakeGroup[]>();

function retakesOf(ctx: PlanContext): readonly RetakeGroup[] {
  if (ctx.retakes) return ctx.retakes;
  let groups = retakeCache.get(ctx.phrases);
  if (!groups) {
    groups = findRetakes(ctx.phrases).groups;
    retakeCache.set(ctx.phrases, groups);
  }
  return groups;
}

/** The phrase ids a scene plays (without those the AI trim dropped). */
export function scenePhraseIds(scene: PlanScene, options: CutOptions): string[] {
  const ids = Array.isArray(scene.keepPhraseIds) ? scene.keepPhraseIds : [];
  if (options.trimDropped.length === 0) return [...ids];
  const dropped = new Set(options.trimDropped);
  return ids.filter((id) => !dropped.has(id));
}

function overlaps(p: Phrase, span: NonNullable<PlanScene["wordSpan"]>): boolean {
  return (
    p.sourceId === span.sourceId && p.firstWord <= span.lastWord && p.lastWord >= span.firstWord
  );
}

/** The picks of a scene: its word span when every kept phrase lies on it, else its phrases. */
export function scenePicks(
  scene: PlanScene,
  byId: ReadonlyMap<string, Phrase>,
  ctx: PlanContext,
  get: (id: string) => CutSource | null,
  missing: string[],
): Pick[] {
  const phrases: Phrase[] = [];
  for (const id of scenePhraseIds(scene, ctx.options)) {
    const p = byId.get(id);
    if (p) phrases.push(p);
    else missing.push(id);
  }
  const span = scene.wordSpan;
  if (
    span &&
    typeof span.sourceId === "string" &&
    Number.isInteger(span.firstWord) &&
    Number.isInteger(span.lastWord) &&
    span.firstWord <= span.lastWord &&
    phrases.every((p) => overlaps(p, span))
  ) {
    return [{ sourceId: span.sourceId, firstWord: span.firstWord, lastWord: span.lastWord }];
  }
  const keptTakes = new Set<string>();
  for (const g of retakesOf(ctx)) if (g.phraseIds.length > 1) keptTakes.add(g.keepId);
  return phrases.map((p) => {
    let first = p.firstWord;
    if (keptTakes.has(p.id)) {
      const src = get(p.sourceId);
      if (src) first = giveUpLeadWords(src.words, p.firstWord, p.lastWord);
    }
    return { sourceId: p.sourceId, firstWord: first, lastWord: p.lastWord };
  });
}

function visualRanges(scene: PlanScene): CutRange[] {
  const out: CutRange[] = [];
  for (const v of scene.visuals ?? []) {
    if (!v || typeof v.clipId !== "string") continue;
    const start = Number(v.start);
    const end = Number(v.end);
    if (!Number.isFinite(start) || !Number.isFinite(end) || end <= start) continue;
    const r: CutRange = { source: v.clipId, start: round3(start), end: round3(end) };
    if (scene.beat) r.beat = scene.beat;
    out.push(r);
  }
  return out;
}

const len = (ranges: readonly CutRange[]): number =>
  ranges.reduce((s, r) => s + Math.max(0, r.end - r.start), 0);

/** The kept words of a scene's ranges with their output times. */
function sceneWords(
  ranges: readonly CutRange[],
  outStart: number,
  get: (id: string) => CutSource | null,
): SceneWord[] {
  const out: SceneWord[] = [];
  let at = outStart;
  ranges.forEach((r, k) => {
    const src = get(r.source);
    if (src) {
      src.words.forEach((w, i) => {
        if (!isTimed(w) || w.type === "audio_event" || src.drops.dropped[i] === 1) return;
        const mid = (w.start + w.end) / 2;
        if (mid < r.start || mid > r.end) return;
        out.push({
          text: w.text,
          outStart: at + Math.max(0, w.start - r.start),
          outEnd: at + Math.min(r.end, w.end) - r.start,
          range: k,
        });
      });
    }
    at += Math.max(0, r.end - r.start);
  });
  return out;
}

function squash(text: string): string {
  return text.toLowerCase().replace(/\s+/g, "");
}

function highlightsIn(scene: PlanScene, words: readonly SceneWord[]): string[] {
  const spoken = squash(words.map((w) => w.text).join(""));
  return (scene.captionHighlights ?? []).filter(
    (h) => typeof h === "string" && h.trim() !== "" && spoken.includes(squash(h)),
  );
}

export interface Planner {
  ctx: PlanContext;
  source: (id: string) => CutSource | null;
  /** Plans the scenes as a board. */
  plan(scenes: readonly PlanScene[]): BoardPlan;
  /** Planned length of a set of phrases played as one scene (no end tail). */
  phrasesLength(ids: readonly string[]): number;
  /** The retake groups of the phrases. */
  retakes(): readonly RetakeGroup[];
}

/** A planner that prepares each source once for any number of plans with the same options. */
export function createPlanner(ctx: PlanContext): Planner {
  const get = sourceCache(ctx.transcripts, ctx.options);
  const byId = new Map(ctx.phrases.map((p) => [p.id, p] as const));

  const plan = (scenes: readonly PlanScene[]): BoardPlan => {
    const missing: string[] = [];
    const plans: ScenePlan[] = [];
    const wordsByScene: SceneWord[][] = [];
    let at = 0;
    scenes.forEach((scene, i) => {
      const picks = scenePicks(scene, byId, ctx, get, missing);
      let ranges = sceneRanges(picks, get, ctx.options, scene.beat, {
        endTail: i === scenes.length - 1,
      });
      let words: SceneWord[] = [];
      if (len(ranges) <= EMPTY_SPEECH_SEC && (scene.visuals?.length ?? 0) > 0) {
        ranges = visualRanges(scene);
      } else {
        words = sceneWords(ranges, at, get);
      }
      const outStart = round3(at);
      at += len(ranges);
      plans.push({
        sceneId: scene.id,
        beat: scene.beat,
        ranges,
        outStart,
        outEnd: round3(at),
        highlights: highlightsIn(scene, words),
        brollSlots: [],
      });
      wordsByScene.push(words);
    });
    if (ctx.broll !== false) planBrollSlots(scenes, plans, wordsByScene, round3(at));
    return {
      ranges: plans.flatMap((p) => p.ranges),
      scenes: plans,
      totalSec: round3(at),
      missingPhraseIds: [...new Set(missing)],
      level: ctx.options.level,
      fadeMs: ctx.options.crossfadeMs,
    };
  };

  const phrasesLength = (ids: readonly string[]): number => {
    const picks = scenePicks({ id: "", beat: "", keepPhraseIds: [...ids] }, byId, ctx, get, []);
    return round3(len(sceneRanges(picks, get, ctx.options, undefined)));
  };

  return { ctx, source: get, plan, phrasesLength, retakes: () => retakesOf(ctx) };
}

/** Plans a board: scenes and their speech → ranges, scene plans and the total length. */
export function planBoard(scenes: readonly PlanScene[], ctx: PlanContext): BoardPlan {
  return createPlanner(ctx).plan(scenes);
}
