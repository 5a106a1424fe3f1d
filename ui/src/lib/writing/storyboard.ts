// The `storyboard` step: scenes of a footage clip from the chosen story concept and the
// transcripts. The AI picks whole phrases per scene; code keeps the concept's picture clips,
// swaps weaker takes for clean ones, completes unfinished sentences, plans the cut, moves scenes
// without footage to the reshoot list, checks the on-screen hook, adds the cold open and fits
// the board to the target length.
import { thAi } from "../../i18n/thAi";
import { editingRulesText } from "../ai/context";
import type { JsonTaskMeta } from "../ai/runner";
import { sanitizePromptText } from "../ai/sanitize";
import { schema, type Infer, type RefineProblem } from "../ai/schema";
import {
  coldOpenGap,
  coldOpenScene,
  createPlanner,
  displayScene,
  insertColdOpen,
  pickColdOpen,
  withoutColdOpens,
  type BoardPlan,
  type CutOptions,
  type PlanScene,
  type ScenePlan,
  type SceneVisual,
  type TranscriptMap,
} from "../cut";
import type { DisplayScene, EditingRules } from "../project/types";
import { fitStoryboard, storyFitSummary, type StoryboardFit } from "../storyfit";
import { completeSelection, findRetakes, type Phrase, type RetakeGroup } from "../thai";
import {
  checkHook,
  contentFacts,
  effectiveHookStyle,
  hookInstructionBlock,
  type HookStyleId,
} from "../story/hookStyles";
import { catalogueLine, nthUse, type PictureClip } from "../story/pictures";
import { packedTranscripts, type SpeechClip } from "../story/stories";
import { PHRASE_RULES } from "../story/stepTasks";
import { runStep, type StepOptions } from "./common";
import { aiSceneFields } from "./sceneSchema";
import { isJsonRecord } from "../json/record";
import { ellipsize } from "../thai/graphemes";

export const STORYBOARD_TASK = { id: "storyboard", version: 11 } as const;

/** The concept a storyboard is built from (a story option's `concept`). */
export interface BoardConcept {
  title: string;
  beats: readonly {
    label: string;
    kind: string;
    phraseIds: readonly string[];
    visuals?: readonly { clipId: string; mode: "cutaway" | "main" }[];
    note?: string;
  }[];
  gaps: readonly { beat: string; suggestion: string; optional?: boolean }[];
}

type ConceptVisual = NonNullable<BoardConcept["beats"][number]["visuals"]>[number];
const textOf = (value: unknown): string => (typeof value === "string" ? value : "");
const textsOf = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : [];

/**
 * The concept a story option stores (an open record the stories step wrote) as the storyboard
 * reads it: beats, picture clips and gaps not of their shape are left out.
 */
export function boardConceptOf(value: unknown): BoardConcept {
  const concept = isJsonRecord(value) ? value : {};
  const records = (list: unknown) => (Array.isArray(list) ? list.filter(isJsonRecord) : []);
  return {
    title: textOf(concept.title),
    beats: records(concept.beats).map((beat) => {
      const visuals = records(beat.visuals).flatMap((visual): ConceptVisual[] => {
        const mode = visual.mode === "cutaway" || visual.mode === "main" ? visual.mode : null;
        return typeof visual.clipId === "string" && mode ? [{ clipId: visual.clipId, mode }] : [];
      });
      return {
        label: textOf(beat.label),
        kind: textOf(beat.kind),
        phraseIds: textsOf(beat.phraseIds),
        ...(Array.isArray(beat.visuals) ? { visuals } : {}),
        ...(typeof beat.note === "string" ? { note: beat.note } : {}),
      };
    }),
    gaps: records(concept.gaps).map((gap) => ({
      beat: textOf(gap.beat),
      suggestion: textOf(gap.suggestion),
      ...(typeof gap.optional === "boolean" ? { optional: gap.optional } : {}),
    })),
  };
}

export interface StoryboardRequest {
  context: string;
  concept: BoardConcept;
  /** Every phrase the board may use, in transcript order (grouped by clip). */
  footage: readonly SpeechClip[];
  transcripts: TranscriptMap;
  /** The cut the board is planned with. */
  options: CutOptions;
  rules?: Partial<EditingRules> | null;
  visuals: readonly PictureClip[];
  coldOpen: boolean;
  /** Seconds; absent: the AI decides, within `maxSec`. */
  targetSec?: number;
  maxSec?: number;
  hookType?: HookStyleId;
  /** Keep the takes as the AI chose them (no swaps for clean takes). */
  keepTakes?: boolean;
}

export interface Reshoot {
  beat: string;
  note: string;
  optional?: boolean;
}

export interface TakeSwapNote {
  from: string;
  to?: string;
  text: string;
}

export interface StoryboardResult {
  scenes: PlanScene[];
  plan: BoardPlan;
  warnings: string[];
  reshoots: Reshoot[];
  takeSwaps: TakeSwapNote[];
  coldOpen: { phraseIds: string[]; text: string } | null;
  lengthFit: StoryboardFit | null;
  usage: JsonTaskMeta;
}

export const STORYBOARD_INSTRUCTIONS = [
  "Build the storyboard of this clip from the chosen concept: one scene per beat that has footage, ids sc1, sc2, … in playing order.",
  "- keepPhraseIds: whole phrases from the transcript (code trims inside them); empty only for a montage scene.",
  '- visuals: keep the concept\'s picture clips. mode "cutaway" = cut in for a few seconds over the speech (optional landing keyword spoken in the scene); mode "main" = the picture of the whole scene. A montage scene (no phrases) plays its clips about 3 s each with their own sound and carries an onScreenText.',
  "- No scenes for gaps. Use the clean take of a repeated line.",
  "- captionHighlights: 0–2 words spoken in the scene, to pop in captions.",
  '- broll: 0–2 stock inserts, only in scenes with speech and no fitting picture clip: keyword copied verbatim from the scene\'s words, an English query for that phrase, spread over the clip, none in the hook or the closing line; the creator\'s own clips come before stock. Optional look "bubble" and speed "slow", "ramp" or "fast".',
  "- onScreenText and note: optional, in Thai.",
  "- coldOpenPhraseIds (only when cold open is ON): the 1–2 phrases of the one line most likely to stop a scroller. It also plays at its own place at least 10 s into the story, is the clean take, a complete thought of ideally ≤ 4 s and never over 6 s.",
  "- The scenes should play about the target length: leave out the weakest whole points, never a bridge sentence the story needs.",
  "",
  PHRASE_RULES,
].join("\n");

const sceneChecker = schema.object({
  ...aiSceneFields,
  visuals: schema.optional(
    schema.list(
      schema.object({
        clipId: schema.id(),
        mode: schema.oneOf(["cutaway", "main"] as const),
        keyword: schema.optional(schema.string()),
      }),
      { max: 8 },
    ),
  ),
});

const boardShape = schema.object({
  scenes: schema.list(sceneChecker, { min: 1 }),
  coldOpenPhraseIds: schema.optional(schema.list(schema.id(), { max: 6 })),
});

type BoardAnswer = Infer<typeof boardShape>;
type BoardAnswerScene = Infer<typeof sceneChecker>;

export function storyboardSchema(phraseIds: ReadonlySet<string>, clipIds: ReadonlySet<string>) {
  return schema.refine(boardShape, (answer: BoardAnswer) => {
    const problems: RefineProblem[] = [];
    const seen = new Set<string>();
    answer.scenes.forEach((scene, i) => {
      if (seen.has(scene.id))
        problems.push({ at: `.scenes[${i}].id`, problem: `duplicate "${scene.id}"` });
      seen.add(scene.id);
      scene.keepPhraseIds.forEach((id, j) => {
        if (!phraseIds.has(id)) {
          problems.push({
            at: `.scenes[${i}].keepPhraseIds[${j}]`,
            problem: `unknown phrase id "${id}"`,
          });
        }
      });
      (scene.visuals ?? []).forEach((visual, j) => {
        if (!clipIds.has(visual.clipId)) {
          problems.push({
            at: `.scenes[${i}].visuals[${j}].clipId`,
            problem: `unknown visual clip "${visual.clipId}"`,
          });
        }
      });
    });
    if (!answer.scenes.some((s) => s.keepPhraseIds.length > 0 || (s.visuals ?? []).length > 0)) {
      problems.push({ at: ".scenes", problem: "no scene uses any phrase or clip" });
    }
    return problems;
  });
}

export function storyboardUserMessage(request: StoryboardRequest): string {
  const { concept } = request;
  const lines = [
    `Editing rules: ${editingRulesText(request.rules)}`,
    request.coldOpen
      ? "Cold open: ON — fill coldOpenPhraseIds."
      : "Cold open: off — coldOpenPhraseIds: [].",
    hookInstructionBlock(request.hookType ?? "auto", {
      where: "the first scene's onScreenText — the speech itself is never changed",
      limit: 24,
    }),
    request.targetSec !== undefined && request.targetSec > 0
      ? `Target length: ${request.targetSec} s (the clip as played, after fillers and pauses are cut).`
      : `Target length: AI decides — short-form, at most about ${request.maxSec ?? 60} s (leave out what does not earn its place).`,
    "Concept:",
    `Title: ${sanitizePromptText(concept.title, 120)}`,
  ];
  for (const beat of concept.beats) {
    const material =
      beat.phraseIds.length > 0
        ? beat.phraseIds.join(", ")
        : (beat.visuals ?? []).length > 0
          ? "(no speech — montage)"
          : "(no footage)";
    const clips = (beat.visuals ?? [])
      .map((visual) => `${visual.clipId} (${visual.mode})`)
      .join(", ");
    lines.push(
      `- ${sanitizePromptText(beat.label, 40)} (${beat.kind}): ${material}${clips ? ` · picture clips: ${clips}` : ""}${beat.note ? ` — ${sanitizePromptText(beat.note, 300)}` : ""}`,
    );
  }
  for (const gap of concept.gaps) {
    lines.push(
      `- gap ${sanitizePromptText(gap.beat, 40)}${gap.optional ? " (optional)" : ""}: ${sanitizePromptText(gap.suggestion, 300)}`,
    );
  }
  if (request.visuals.length > 0) {
    lines.push("Picture-only clips:", ...request.visuals.map(catalogueLine));
  }
  const speaking = request.footage.filter((clip) => clip.phrases.length > 0);
  lines.push("Transcripts:", speaking.length > 0 ? packedTranscripts(speaking) : "(no speech)");
  return lines.join("\n");
}

const squash = (text: string): string => text.toLowerCase().replace(/[\s"'“”]+/g, "");

function quoteText(text: string): string {
  return `"${ellipsize(text.trim(), 28, 28)}"`;
}

/** Cut-away pictures cover a few seconds of the speech. */
const CUTAWAY_SEC = 2.5;
const MONTAGE_SHOT_SEC = 3;

function toPlanScene(scene: BoardAnswerScene): PlanScene {
  return {
    id: scene.id,
    beat: scene.beat,
    ...(scene.kind ? { kind: scene.kind } : {}),
    keepPhraseIds: [...scene.keepPhraseIds],
    captionHighlights: [...(scene.captionHighlights ?? [])],
    broll: (scene.broll ?? []).map((idea) => ({ ...idea })),
    ...(scene.onScreenText ? { onScreenText: scene.onScreenText } : {}),
    ...(scene.note ? { note: scene.note } : {}),
    ...(scene.visuals && scene.visuals.length > 0
      ? { visuals: scene.visuals.map((visual) => ({ ...visual })) }
      : {}),
  };
}

/** a. Concept picture clips the model left out go back into the board. */
function restoreConceptClips(scenes: PlanScene[], concept: BoardConcept): PlanScene[] {
  const out = scenes.map((scene) => ({ ...scene, visuals: [...(scene.visuals ?? [])] }));
  const used = new Set(out.flatMap((scene) => scene.visuals.map((visual) => visual.clipId)));
  let next = out.length + 1;
  concept.beats.forEach((beat, beatIndex) => {
    for (const visual of beat.visuals ?? []) {
      if (used.has(visual.clipId)) continue;
      used.add(visual.clipId);
      const scene = out.find((s) => s.beat === beat.label);
      if (scene) {
        scene.visuals.push({
          clipId: visual.clipId,
          mode: scene.keepPhraseIds.length === 0 ? "main" : visual.mode,
        });
        continue;
      }
      const earlier = new Set(concept.beats.slice(0, beatIndex).map((b) => b.label));
      let at = 0;
      out.forEach((s, i) => {
        if (earlier.has(s.beat)) at = i + 1;
      });
      while (out.some((s) => s.id === `sc${next}`)) next += 1;
      out.splice(at, 0, {
        id: `sc${next}`,
        beat: beat.label,
        kind: beat.kind,
        keepPhraseIds: [],
        captionHighlights: [],
        broll: [],
        visuals: [{ clipId: visual.clipId, mode: "main" }],
      });
      next += 1;
    }
  });
  return out.map((scene) => (scene.visuals.length > 0 ? scene : { ...scene, visuals: undefined }));
}

/** b. Each picture gets its span in the clip; a clip used again takes its next span. */
function placeVisuals(scenes: PlanScene[], clips: ReadonlyMap<string, PictureClip>): PlanScene[] {
  const uses = new Map<string, number>();
  return scenes.map((scene) => {
    if (!scene.visuals) return scene;
    const montage = scene.keepPhraseIds.length === 0;
    const visuals: SceneVisual[] = scene.visuals.flatMap((visual) => {
      const clip = clips.get(visual.clipId);
      if (!clip) return [];
      const use = uses.get(clip.id) ?? 0;
      uses.set(clip.id, use + 1);
      const span = montage
        ? nthUse(clip.best, use, MONTAGE_SHOT_SEC)
        : visual.mode === "cutaway"
          ? nthUse(clip.best, use, CUTAWAY_SEC)
          : use === 0
            ? clip.best
            : nthUse(
                clip.best,
                use,
                Math.max(MONTAGE_SHOT_SEC, (clip.best.end - clip.best.start) / 2),
              );
      return [{ ...visual, start: span.start, end: span.end }];
    });
    return { ...scene, visuals };
  });
}

/** c. Weaker takes go; the clean take of the line plays instead (once). */
function swapTakes(
  scenes: PlanScene[],
  groups: readonly RetakeGroup[],
  byId: ReadonlyMap<string, Phrase>,
): { scenes: PlanScene[]; swaps: TakeSwapNote[] } {
  const keepOf = new Map<string, string>();
  for (const group of groups) for (const id of group.dropIds) keepOf.set(id, group.keepId);
  const used = new Set(scenes.flatMap((scene) => scene.keepPhraseIds));
  const swaps: TakeSwapNote[] = [];
  const out = scenes.map((scene) => {
    const ids: string[] = [];
    for (const id of scene.keepPhraseIds) {
      const keep = keepOf.get(id);
      if (keep === undefined || keep === id) {
        ids.push(id);
        continue;
      }
      const other = quoteText(byId.get(id)?.text ?? id);
      if (used.has(keep)) {
        swaps.push({ from: id, text: thAi.storyboard.retakeCut(other) });
        continue;
      }
      used.add(keep);
      ids.push(keep);
      swaps.push({
        from: id,
        to: keep,
        text: thAi.storyboard.retakeSwap(quoteText(byId.get(keep)?.text ?? keep), other),
      });
    }
    return { ...scene, keepPhraseIds: ids };
  });
  return { scenes: out, swaps };
}

/** d. Every scene's thoughts whole: bridges and unfinished endings completed. */
function completeScenes(scenes: PlanScene[], phrases: readonly Phrase[]): PlanScene[] {
  return scenes.map((scene, index) => {
    if (scene.keepPhraseIds.length === 0) return scene;
    const others = scenes.flatMap((s, i) => (i === index ? [] : s.keepPhraseIds));
    return {
      ...scene,
      keepPhraseIds: completeSelection(scene.keepPhraseIds, phrases, { exclude: others }),
    };
  });
}

const sceneSec = (plan: ScenePlan | undefined): number =>
  plan ? plan.ranges.reduce((sum, range) => sum + (range.end - range.start), 0) : 0;

/** The concept's own length: its phrases, plus 3 s per picture clip of beats without speech. */
function conceptSec(
  concept: BoardConcept,
  byId: ReadonlyMap<string, Phrase>,
  target?: number,
): number {
  let total = 0;
  for (const beat of concept.beats) {
    if (beat.phraseIds.length > 0) {
      for (const id of beat.phraseIds) {
        const phrase = byId.get(id);
        if (phrase) total += Math.max(0, phrase.end - phrase.start);
      }
    } else {
      total += MONTAGE_SHOT_SEC * (beat.visuals ?? []).length;
    }
  }
  return target !== undefined ? Math.min(total, target) : total;
}

/** The output tokens the cost estimate expects of one storyboard. */
export const STORYBOARD_EXPECTED_OUTPUT = 1800;

/** The request that builds the storyboard. */
export function storyboardStep(request: StoryboardRequest) {
  const phraseIds = request.footage.flatMap((clip) => clip.phrases.map((phrase) => phrase.id));
  return {
    task: STORYBOARD_TASK,
    instructions: STORYBOARD_INSTRUCTIONS,
    context: request.context,
    user: storyboardUserMessage(request),
    checker: storyboardSchema(new Set(phraseIds), new Set(request.visuals.map((clip) => clip.id))),
    maxTokens: 6000,
  };
}

/** Builds the storyboard of a clip. */
export async function buildStoryboard(
  request: StoryboardRequest,
  options: StepOptions = {},
): Promise<StoryboardResult> {
  const phrases = request.footage.flatMap((clip) => clip.phrases);
  const byId = new Map(phrases.map((phrase) => [phrase.id, phrase]));
  const clips = new Map(request.visuals.map((clip) => [clip.id, clip]));
  const result = await runStep(storyboardStep(request), options);
  const warnings: string[] = [];
  const groups = findRetakes(phrases).groups;
  let scenes = restoreConceptClips(result.value.scenes.map(toPlanScene), request.concept);
  scenes = placeVisuals(scenes, clips);
  let swaps: TakeSwapNote[] = [];
  if (!request.keepTakes) {
    const swapped = swapTakes(scenes, groups, byId);
    scenes = swapped.scenes;
    swaps = swapped.swaps;
  }
  scenes = completeScenes(scenes, phrases);

  const ctx = {
    phrases,
    transcripts: request.transcripts,
    options: request.options,
    retakes: groups,
  };
  const planner = createPlanner(ctx);
  let plan = planner.plan(scenes);

  // e. Scenes with nothing to play go to the reshoot list.
  const reshoots: Reshoot[] = [];
  const playable: PlanScene[] = [];
  scenes.forEach((scene) => {
    const scenePlan = plan.scenes.find((p) => p.sceneId === scene.id);
    if (sceneSec(scenePlan) > 0.05) {
      playable.push(scene);
      return;
    }
    reshoots.push({
      beat: scene.beat,
      note: scene.note || scene.onScreenText || thAi.storyboard.noFootage,
    });
  });
  for (const gap of request.concept.gaps) {
    reshoots.push({
      beat: gap.beat,
      note: gap.suggestion,
      ...(gap.optional ? { optional: true } : {}),
    });
  }
  scenes = playable;

  // f. Caption highlights must be spoken in their scene.
  scenes = scenes.map((scene) => {
    const spoken = squash(scene.keepPhraseIds.map((id) => byId.get(id)?.text ?? "").join(""));
    const kept = (scene.captionHighlights ?? []).filter((word) => {
      if (spoken.includes(squash(word))) return true;
      warnings.push(thAi.storyboard.highlightMissing(scene.beat, word));
      return false;
    });
    return { ...scene, captionHighlights: kept };
  });

  // g. The on-screen hook of the first scene.
  const first = scenes[0];
  if (first?.onScreenText) {
    const facts = contentFacts(
      scenes.slice(1).map((scene) => ({
        kind: scene.kind,
        text:
          scene.keepPhraseIds.map((id) => byId.get(id)?.text ?? "").join(" ") ||
          scene.onScreenText ||
          "",
      })),
    );
    const style = effectiveHookStyle(request.hookType ?? "auto", first.onScreenText);
    const issues = checkHook(first.onScreenText, style, facts, 24).filter(
      (issue) => issue.code !== "too-long",
    );
    const severe = issues.find(
      (issue) => issue.code === "number-unbacked" || issue.code === "clickbait",
    );
    if (severe) {
      warnings.push(`${thAi.storyboard.hookPrefix}${issues[0]!.thai}${thAi.storyboard.useTitle}`);
      const { onScreenText: _dropped, ...rest } = first;
      scenes = [rest, ...scenes.slice(1)];
    } else {
      for (const issue of issues) warnings.push(`${thAi.storyboard.hookPrefix}${issue.thai}`);
    }
  }

  // h. The cold open, and the fit to the target length.
  let coldOpen: StoryboardResult["coldOpen"] = null;
  const addColdOpen = (board: PlanScene[]): PlanScene[] => {
    const line = pickColdOpen(board, ctx, { hints: result.value.coldOpenPhraseIds ?? [] }, planner);
    if (!line) return withoutColdOpens(board);
    coldOpen = { phraseIds: line.phraseIds, text: line.text };
    return insertColdOpen(
      board,
      coldOpenScene(
        { scenes: [], board: { scenes: board, plans: [], totalSec: 0, warnings: [] } },
        line,
      ),
    );
  };
  if (request.coldOpen) scenes = addColdOpen(scenes);
  let lengthFit: StoryboardFit | null = null;
  if (request.targetSec !== undefined && request.targetSec > 0) {
    const fit = fitStoryboard({
      scenes,
      phrases,
      transcripts: request.transcripts,
      options: request.options,
      targetSec: request.targetSec,
      protectedPhraseIds: coldOpen ? (coldOpen as { phraseIds: string[] }).phraseIds : [],
    });
    if (fit.dropped.length > 0 || fit.heldForStory) {
      lengthFit = fit;
      scenes = fit.scenes;
      warnings.push(...storyFitSummary(fit));
    }
    if (request.coldOpen && coldOpen) {
      const gap = coldOpenGap(scenes, planner.plan(scenes));
      if (gap && gap.gapSec < gap.minGapSec) scenes = addColdOpen(withoutColdOpens(scenes));
    }
  }
  plan = planner.plan(scenes);

  // i. Much shorter than the story that was chosen.
  const wanted = conceptSec(request.concept, byId, request.targetSec);
  if (wanted > 0 && plan.totalSec < wanted / 2) {
    warnings.push(thAi.storyboard.tooShort(Math.round(plan.totalSec), Math.round(wanted)));
  }
  return {
    scenes,
    plan,
    warnings,
    reshoots,
    takeSwaps: swaps,
    coldOpen,
    lengthFit,
    usage: result.meta,
  };
}

/** The scene record the storyboard screen shows. */
export function storyboardScene(
  scene: PlanScene,
  plan: BoardPlan,
  speech: { phrases: readonly Phrase[]; transcripts: TranscriptMap },
  options: CutOptions,
  old?: DisplayScene,
): DisplayScene {
  return displayScene(
    scene,
    plan.scenes.find((p) => p.sceneId === scene.id),
    speech,
    options,
    old,
  );
}
