// Re-planning a clip after any change of level, picks or scenes: the board keeps its scenes and
// takes the new plans; the storyboard's display scenes are rebuilt around what the creator set.

import { joinWords, type Phrase, type RetakeGroup } from "../thai";
import { beatTone } from "../project/beats";
import type { Channel, Clip, DisplayScene, SceneOptions, TextTag } from "../project/types";
import { clipCutOptions, planKey } from "./levels";
import { createPlanner, scenePhraseIds } from "./plan";
import type { BoardPlan, CutOptions, PlanScene, PlanSpeech, ScenePlan } from "./types";

/** Scene tones follow the beat kinds of the script. */
export const kindTone = beatTone;

/** The kind a beat label implies: hook, closer, case or point. */
export function kindFromBeat(beat: string): "hook" | "closer" | "case" | "point" {
  const b = beat.trim().toLowerCase();
  if (b.startsWith("hook")) return "hook";
  if (b.startsWith("closer") || b.startsWith("cta") || /(?<!เ)ปิด/.test(b)) return "closer";
  if (b.includes("เคส") || b.startsWith("case")) return "case";
  return "point";
}

/** m:ss of a time in seconds. */
export function clock(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds + 1e-6));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

function isMontage(scene: PlanScene): boolean {
  return (scene.keepPhraseIds?.length ?? 0) === 0 && (scene.visuals?.length ?? 0) > 0;
}

/** What a new display scene starts with. */
export function defaultDisplayScene(scene: PlanScene): DisplayScene {
  const kind = scene.kind ?? kindFromBeat(scene.beat ?? "");
  return {
    id: scene.id,
    kind: scene.beat ?? "",
    tone: kindTone(kind),
    start: "0:00",
    end: "0:00",
    text: "",
    status: "review",
    tags: [],
    framing: "face",
    options: { subtitles: true, broll: true, matte: false, zoom: true },
    chat: [],
  };
}

function sceneText(
  scene: PlanScene,
  speech: PlanSpeech,
  byId: ReadonlyMap<string, Phrase>,
  options: CutOptions,
): string {
  const span = scene.wordSpan;
  const words = span ? speech.transcripts[span.sourceId]?.words : undefined;
  if (span && words) {
    const text = joinWords(words, span.firstWord, span.lastWord).trim();
    if (text) return text;
  }
  const phrases = scenePhraseIds(scene, options)
    .map((id) => byId.get(id)?.text.trim())
    .filter((t): t is string => !!t);
  if (phrases.length) return phrases.join(" ");
  return (scene.onScreenText || scene.note || "").trim();
}

function sceneTags(scene: PlanScene, plan: ScenePlan | undefined): TextTag[] {
  const tags: TextTag[] = [];
  for (const slot of plan?.brollSlots ?? []) {
    tags.push(
      slot.own
        ? { text: `คลิปของคุณ ${clock(slot.start)}`, tone: "green" }
        : { text: `B-roll ${clock(slot.start)}`, tone: "cyan" },
    );
  }
  if (isMontage(scene))
    tags.push({ text: `ภาพประกอบ ${scene.visuals!.length} ช็อต`, tone: "plain" });
  return tags;
}

/**
 * The display scene of a planned board scene. What the creator set on the old one (status,
 * framing, options, chat) stays.
 */
export function displayScene(
  scene: PlanScene,
  plan: ScenePlan | undefined,
  speech: PlanSpeech,
  options: CutOptions,
  old?: DisplayScene,
  byId: ReadonlyMap<string, Phrase> = new Map(speech.phrases.map((p) => [p.id, p] as const)),
): DisplayScene {
  const kind = scene.kind ?? kindFromBeat(scene.beat ?? "");
  const montage = isMontage(scene);
  const fresh: SceneOptions = {
    subtitles: true,
    broll: (scene.broll?.length ?? 0) > 0 || (scene.visuals?.length ?? 0) > 0,
    matte: false,
    zoom: !montage,
  };
  return {
    ...old,
    id: scene.id,
    kind: scene.beat ?? "",
    tone: kindTone(kind),
    start: clock(plan?.outStart ?? 0),
    end: clock(plan?.outEnd ?? 0),
    text: sceneText(scene, speech, byId, options),
    status: old?.status ?? "review",
    tags: sceneTags(scene, plan),
    framing: old?.framing ?? "face",
    options: old?.options ?? fresh,
    chat: old?.chat ?? [],
  };
}

export interface ReplanContext extends PlanSpeech {
  channel: Channel | null | undefined;
  retakes?: readonly RetakeGroup[];
}

/** The clip's board cut with its current tightness (nothing for a clip without a board). */
export function planClip(clip: Clip, ctx: ReplanContext): { plan: BoardPlan; key: string } | null {
  if (!clip.board) return null;
  const options = clipCutOptions(clip, ctx.channel);
  const planner = createPlanner({
    phrases: ctx.phrases,
    transcripts: ctx.transcripts,
    options,
    ...(ctx.retakes ? { retakes: ctx.retakes } : {}),
  });
  return { plan: planner.plan(clip.board.scenes as PlanScene[]), key: planKey(options) };
}

/** Whether the board was cut with other settings than the clip's current ones. */
export function needsReplan(clip: Clip, channel: Channel | null | undefined): boolean {
  return !!clip.board && clip.board.cutKey !== planKey(clipCutOptions(clip, channel));
}

/** Renders are cleared and the post caption marked stale: the video no longer matches them. */
export function invalidateOutputs(clip: Clip): Clip {
  const out: Clip = { ...clip };
  delete out.renders;
  if (out.postCaption) out.postCaption = { ...out.postCaption, stale: true };
  return out;
}

/**
 * Plans the clip's board again with its current tightness: new plans, length, crossfade and plan
 * key; display scenes rebuilt; renders cleared; the post caption marked stale.
 */
export function replanClip(clip: Clip, ctx: ReplanContext): Clip {
  const board = clip.board;
  const planned = planClip(clip, ctx);
  if (!board || !planned) return clip;
  const { plan, key } = planned;
  const options = clipCutOptions(clip, ctx.channel);
  const byId = new Map(ctx.phrases.map((p) => [p.id, p] as const));
  const oldById = new Map((clip.scenes ?? []).map((s) => [s.id, s] as const));
  const planById = new Map(plan.scenes.map((p) => [p.sceneId, p] as const));
  const scenes = (board.scenes as PlanScene[]).map((s) =>
    displayScene(s, planById.get(s.id), ctx, options, oldById.get(s.id), byId),
  );
  return invalidateOutputs({
    ...clip,
    board: {
      ...board,
      plans: plan.scenes,
      totalSec: plan.totalSec,
      fadeMs: plan.fadeMs,
      cutKey: key,
    },
    scenes,
  });
}
