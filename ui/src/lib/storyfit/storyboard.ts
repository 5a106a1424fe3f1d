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
import { chooseDrop, fitTarget, isCloserBeat, isHookBeat, round2, type FitTarget } from "./choose";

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

/** Lengths of one board's speech with fixed cut options. */
export interface StoryFitPlanner {
  totalSec(scenes: readonly PlanScene[]): number;
  /** Planned length of a set of phrases played as one scene. */
  phrasesSec(ids: readonly string[]): number;
}

/** What the fitter needs of the cut engine: the length of a board and how good a line is. */
export interface StoryFitEngine {
  planner(
    speech: { phrases: readonly Phrase[]; transcripts: TranscriptMap },
    options: CutOptions,
  ): StoryFitPlanner;
  /** The cold-open line score of a body sentence (higher = more worth keeping). */
  lineScore(text: string): number;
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
  const planTotal = (scenes: readonly PlanScene[]): number => planner.totalSec(scenes);
  const byId = new Map(input.phrases.map((phrase) => [phrase.id, phrase]));
  const protectedIds = new Set(input.protectedPhraseIds ?? []);

  let scenes: S[] = input.scenes.map((scene) => ({
    ...scene,
    keepPhraseIds: [...scene.keepPhraseIds],
  }));
  const beforeSec = planTotal(scenes);
  let total = beforeSec;
  const dropped: DroppedLines[] = [];
  const result = (held: boolean): StoryboardFit<S> => ({
    scenes,
    dropped,
    beforeSec: round2(beforeSec),
    afterSec: round2(total),
    targetSec: target.targetSec,
    ...(held && total > target.upperSec ? { heldForStory: true } : {}),
  });
  if (total <= target.upperSec) return result(false);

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
  const scoreOf = (scene: PlanScene, ids: readonly string[]): number => {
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
  };
  /** The next group leans on this one: it opens with a back reference or this one is open. */
  const leansOn = (previous: Group, next: Group): boolean =>
    ending(previous.ids[previous.ids.length - 1]) === "open" ||
    isContinuationStart(byId.get(next.ids[0])?.text ?? "");

  let held = false;

  for (let round = 0; round < MAX_SENTENCE_DROPS && total > target.upperSec; round += 1) {
    const groups = sentenceGroups(scenes, ending);
    const lastGroup = groups.length - 1;
    const candidates: Candidate[] = [];
    for (let index = 0; index < groups.length; index += 1) {
      const group = groups[index];
      const scene = scenes[group.sceneIndex];
      if (index === lastGroup || isProtectedScene(scene, group.sceneIndex)) continue;
      if (group.ids.some((id) => protectedIds.has(id))) continue;
      const taken = [...group.ids];
      let end = index;
      let blocked = false;
      while (end < lastGroup && leansOn(groups[end], groups[end + 1])) {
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
        held = true;
        continue;
      }
      if (taken.length >= scene.keepPhraseIds.length) continue;
      candidates.push({
        sceneIndex: group.sceneIndex,
        ids: taken,
        sec: planner.phrasesSec(taken),
        score: scoreOf(scene, taken),
      });
    }
    const pick = chooseDrop(candidates, total, target);
    if (!pick) break;
    const scene = scenes[pick.sceneIndex];
    const gone = new Set(pick.ids);
    scenes = scenes.map((candidate, index) =>
      index === pick.sceneIndex
        ? { ...candidate, keepPhraseIds: candidate.keepPhraseIds.filter((id) => !gone.has(id)) }
        : candidate,
    );
    const after = planTotal(scenes);
    dropped.push({
      sceneId: scene.id,
      phraseIds: pick.ids,
      text: textOf(pick.ids),
      sec: round2(total - after),
    });
    total = after;
  }

  if (input.wholeScenes !== false) {
    for (
      let round = 0;
      round < MAX_SCENE_DROPS && total > target.sceneDropSec && scenes.length > MIN_SCENES;
      round += 1
    ) {
      const groups = sentenceGroups(scenes, ending);
      let lastSpoken = -1;
      scenes.forEach((scene, index) => {
        if (scene.keepPhraseIds.length > 0) lastSpoken = index;
      });
      const candidates: Candidate[] = [];
      scenes.forEach((scene, index) => {
        if (index === lastSpoken || isProtectedScene(scene, index)) return;
        if (scene.keepPhraseIds.some((id) => protectedIds.has(id))) return;
        const own = groups.filter((group) => group.sceneIndex === index);
        const lastOwn = own[own.length - 1];
        const following = lastOwn ? groups[groups.indexOf(lastOwn) + 1] : undefined;
        if (lastOwn && following && leansOn(lastOwn, following)) {
          held = true;
          return;
        }
        candidates.push({
          sceneIndex: index,
          ids: [...scene.keepPhraseIds],
          sec: planTotal([scene]),
          score: scoreOf(scene, scene.keepPhraseIds),
        });
      });
      const pick = chooseDrop(candidates, total, target);
      if (!pick) break;
      const scene = scenes[pick.sceneIndex];
      scenes = scenes.filter((_, index) => index !== pick.sceneIndex);
      const after = planTotal(scenes);
      dropped.push({
        sceneId: scene.id,
        phraseIds: pick.ids,
        text: textOf(pick.ids),
        sec: round2(total - after),
        wholeScene: true,
      });
      total = after;
    }
  }

  return result(held);
}
