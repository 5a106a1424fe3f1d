// Shortening a footage storyboard to a target length by dropping its least important
// sentences, then, when far too long, whole scenes. The hook, the closer, the clip's last
// sentence and anything the creator protected always stay, and a sentence that the next one
// leans on ("ก็…", "ดังนั้น…") only goes together with it.
import type { CutOptions, PlanScene, TranscriptMap } from "../cut";
import {
  findRedoMarker,
  findRetakes,
  isContinuationStart,
  phraseEndings,
  takeStumbles,
  type Phrase,
  type PhraseEnding,
} from "../thai";
import { cutStoryFitEngine } from "./engine";
import type { StoryFitEngine, StoryFitPlanner } from "./types";
import { chooseDrop, fitTarget, isCloserBeat, isHookBeat, round2, type FitTarget } from "./choose";

export type { StoryFitEngine, StoryFitPlanner } from "./types";

export interface DroppedLines {
  sceneId: string;
  phraseIds: string[];
  text: string;
  sec: number;
  wholeScene?: boolean;
}

export interface StoryboardFit<S extends PlanScene = PlanScene> {
  scenes: S[];
  dropped: DroppedLines[];
  beforeSec: number;
  afterSec: number;
  targetSec: number;
  /** Still too long because cutting more would break the story's thread. */
  heldForStory?: boolean;
}

export interface StoryboardFitInput<S extends PlanScene = PlanScene> {
  scenes: readonly S[];
  phrases: readonly Phrase[];
  transcripts: TranscriptMap;
  options: CutOptions;
  targetSec?: number | null;
  auto?: boolean;
  protectedPhraseIds?: Iterable<string>;
  /** Whole scenes may go when sentences are not enough; on unless turned off. */
  wholeScenes?: boolean;
}

const MAX_SENTENCE_DROPS = 500;
const MAX_SCENE_DROPS = 100;
const MIN_SCENES = 2;
const WEAK_TAKE_COST = 4;

interface Group {
  sceneIndex: number;
  ids: string[];
}

interface Candidate {
  sceneIndex: number;
  ids: string[];
  sec: number;
  score: number;
}

const squash = (text: string): string => text.replace(/\s+/gu, "").toLowerCase();

function isProtectedScene(scene: PlanScene, index: number): boolean {
  if (index === 0) return true;
  if (scene.kind === "hook" || scene.kind === "closer") return true;
  if (scene.coldOpenOf || scene.wordSpan) return true;
  return isHookBeat(scene.beat) || isCloserBeat(scene.beat);
}

/** Sentence groups of the board in playing order: kept phrases joined while a thought is open. */
function sentenceGroups(
  scenes: readonly PlanScene[],
  ending: (id: string) => PhraseEnding,
): Group[] {
  const groups: Group[] = [];
  scenes.forEach((scene, sceneIndex) => {
    let current: string[] = [];
    for (const id of scene.keepPhraseIds) {
      current.push(id);
      if (ending(id) !== "open") {
        groups.push({ sceneIndex, ids: current });
        current = [];
      }
    }
    if (current.length > 0) groups.push({ sceneIndex, ids: current });
  });
  return groups;
}

/** What the fitter reads off the speech: how each sentence ends and what a set of lines is worth. */
interface SpeechReading {
  ending(id: string): PhraseEnding;
  textOf(ids: readonly string[]): string;
  scoreOf(scene: PlanScene, ids: readonly string[]): number;
  /** The next group leans on this one: it opens with a back reference or this one is open. */
  leansOn(previous: Group, next: Group): boolean;
}

function readSpeech(input: StoryboardFitInput, engine: StoryFitEngine): SpeechReading {
  const byId = new Map(input.phrases.map((phrase) => [phrase.id, phrase]));
  // Endings are read per source in transcript order, as the speaker said them.
  const bySource = new Map<string, Phrase[]>();
  for (const phrase of input.phrases) {
    const list = bySource.get(phrase.sourceId) ?? [];
    list.push(phrase);
    bySource.set(phrase.sourceId, list);
  }
  const endings = new Map<string, PhraseEnding>();
  for (const list of bySource.values()) {
    list.sort((a, b) => a.start - b.start);
    for (const [id, value] of phraseEndings(list)) endings.set(id, value);
  }
  const ending = (id: string): PhraseEnding => endings.get(id) ?? "complete";
  const weakerTakes = new Set(
    findRetakes(input.phrases, { fillers: input.options.fillerWords }).groups.flatMap(
      (group) => group.dropIds,
    ),
  );
  const textOf = (ids: readonly string[]): string =>
    ids
      .map((id) => byId.get(id)?.text ?? "")
      .join(" ")
      .replace(/\s+/gu, " ")
      .trim();

  return {
    ending,
    textOf,
    scoreOf(scene, ids) {
      const text = textOf(ids);
      const flat = squash(text);
      let score = engine.lineScore(text);
      // Stored boards may hold half-written entries; only real words count.
      const contains = (word: unknown): boolean =>
        typeof word === "string" && squash(word) !== "" && flat.includes(squash(word));
      for (const word of scene.captionHighlights ?? []) if (contains(word)) score += 2;
      for (const idea of scene.broll ?? []) if (contains(idea?.keyword)) score += 1;
      const shaky =
        ids.some((id) => weakerTakes.has(id)) ||
        findRedoMarker(text) !== null ||
        ids.some(
          (id) => takeStumbles(byId.get(id)?.text ?? "", input.options.fillerWords).length > 0,
        );
      return shaky ? score - WEAK_TAKE_COST : score;
    },
    leansOn: (previous, next) =>
      ending(previous.ids[previous.ids.length - 1]) === "open" ||
      isContinuationStart(byId.get(next.ids[0])?.text ?? ""),
  };
}

/** The board as the fit goes: its scenes, its planned length, what went and whether the story held. */
interface FitState<S extends PlanScene> {
  scenes: S[];
  total: number;
  dropped: DroppedLines[];
  held: boolean;
}

interface FitContext {
  reading: SpeechReading;
  planner: StoryFitPlanner;
  target: FitTarget;
  protectedIds: ReadonlySet<string>;
}

/**
 * The sentence groups that may go, each with the groups that lean on it; a group the clip's last
 * sentence or a protected one leans on holds the story instead.
 */
function sentenceCandidates<S extends PlanScene>(
  state: FitState<S>,
  { reading, planner, protectedIds }: FitContext,
): Candidate[] {
  const groups = sentenceGroups(state.scenes, reading.ending);
  const lastGroup = groups.length - 1;
  const candidates: Candidate[] = [];
  for (let index = 0; index < groups.length; index += 1) {
    const group = groups[index];
    const scene = state.scenes[group.sceneIndex];
    if (index === lastGroup || isProtectedScene(scene, group.sceneIndex)) continue;
    if (group.ids.some((id) => protectedIds.has(id))) continue;
    const taken = [...group.ids];
    let end = index;
    let blocked = false;
    while (end < lastGroup && reading.leansOn(groups[end], groups[end + 1])) {
      const next = groups[end + 1];
      if (next.sceneIndex !== group.sceneIndex || next.ids.some((id) => protectedIds.has(id))) {
        blocked = true;
        break;
      }
      taken.push(...next.ids);
      end += 1;
    }
    // The clip's last sentence always stays, so leaning on it holds the story as well.
    if (blocked || end === lastGroup) {
      state.held = true;
      continue;
    }
    if (taken.length >= scene.keepPhraseIds.length) continue;
    candidates.push({
      sceneIndex: group.sceneIndex,
      ids: taken,
      sec: planner.phrasesSec(taken),
      score: reading.scoreOf(scene, taken),
    });
  }
  return candidates;
}

/** Drops the least important sentences until the board fits or nothing more may go. */
function dropSentences<S extends PlanScene>(state: FitState<S>, context: FitContext): void {
  const { target, planner, reading } = context;
  for (let round = 0; round < MAX_SENTENCE_DROPS && state.total > target.upperSec; round += 1) {
    const pick = chooseDrop(sentenceCandidates(state, context), state.total, target);
    if (!pick) break;
    const scene = state.scenes[pick.sceneIndex];
    const gone = new Set(pick.ids);
    state.scenes = state.scenes.map((candidate, index) =>
      index === pick.sceneIndex
        ? { ...candidate, keepPhraseIds: candidate.keepPhraseIds.filter((id) => !gone.has(id)) }
        : candidate,
    );
    const after = planner.totalSec(state.scenes);
    state.dropped.push({
      sceneId: scene.id,
      phraseIds: pick.ids,
      text: reading.textOf(pick.ids),
      sec: round2(state.total - after),
    });
    state.total = after;
  }
}

/** Whole scenes that may go: not protected, not the last spoken one, not leaned on. */
function sceneCandidates<S extends PlanScene>(
  state: FitState<S>,
  { reading, planner, protectedIds }: FitContext,
): Candidate[] {
  const groups = sentenceGroups(state.scenes, reading.ending);
  let lastSpoken = -1;
  state.scenes.forEach((scene, index) => {
    if (scene.keepPhraseIds.length > 0) lastSpoken = index;
  });
  const candidates: Candidate[] = [];
  state.scenes.forEach((scene, index) => {
    if (index === lastSpoken || isProtectedScene(scene, index)) return;
    if (scene.keepPhraseIds.some((id) => protectedIds.has(id))) return;
    const own = groups.filter((group) => group.sceneIndex === index);
    const lastOwn = own[own.length - 1];
    const following = lastOwn ? groups[groups.indexOf(lastOwn) + 1] : undefined;
    if (lastOwn && following && reading.leansOn(lastOwn, following)) {
      state.held = true;
      return;
    }
    candidates.push({
      sceneIndex: index,
      ids: [...scene.keepPhraseIds],
      sec: planner.totalSec([scene]),
      score: reading.scoreOf(scene, scene.keepPhraseIds),
    });
  });
  return candidates;
}

/** When sentences were not enough: drops whole scenes while the board is far too long. */
function dropScenes<S extends PlanScene>(state: FitState<S>, context: FitContext): void {
  const { target, planner, reading } = context;
  for (
    let round = 0;
    round < MAX_SCENE_DROPS &&
    state.total > target.sceneDropSec &&
    state.scenes.length > MIN_SCENES;
    round += 1
  ) {
    const pick = chooseDrop(sceneCandidates(state, context), state.total, target);
    if (!pick) break;
    const scene = state.scenes[pick.sceneIndex];
    state.scenes = state.scenes.filter((_, index) => index !== pick.sceneIndex);
    const after = planner.totalSec(state.scenes);
    state.dropped.push({
      sceneId: scene.id,
      phraseIds: pick.ids,
      text: reading.textOf(pick.ids),
      sec: round2(state.total - after),
      wholeScene: true,
    });
    state.total = after;
  }
}

/** Fits the storyboard to the target; the board is unchanged when it already fits. */
export function fitStoryboard<S extends PlanScene>(
  input: StoryboardFitInput<S>,
  engine: StoryFitEngine = cutStoryFitEngine,
): StoryboardFit<S> {
  const target: FitTarget = fitTarget(input.targetSec, input.auto);
  const planner = engine.planner(
    { phrases: input.phrases, transcripts: input.transcripts },
    input.options,
  );
  const scenes: S[] = input.scenes.map((scene) => ({
    ...scene,
    keepPhraseIds: [...scene.keepPhraseIds],
  }));
  const beforeSec = planner.totalSec(scenes);
  const state: FitState<S> = { scenes, total: beforeSec, dropped: [], held: false };
  if (state.total > target.upperSec) {
    const context: FitContext = {
      reading: readSpeech(input, engine),
      planner,
      target,
      protectedIds: new Set(input.protectedPhraseIds ?? []),
    };
    dropSentences(state, context);
    if (input.wholeScenes !== false) dropScenes(state, context);
  }
  return {
    scenes: state.scenes,
    dropped: state.dropped,
    beforeSec: round2(beforeSec),
    afterSec: round2(state.total),
    targetSec: target.targetSec,
    ...(state.held && state.total > target.upperSec ? { heldForStory: true } : {}),
  };
}
