// What the fitters need of the cut engine, apart from the engine itself (engine.ts), so the
// engine and the storyboard fitter that defaults to it both import it.
import type { CutOptions, PlanScene, TranscriptMap } from "../cut";
import type { Phrase } from "../thai";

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
