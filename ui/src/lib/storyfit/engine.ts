// The cut engine behind the fitters: real board planning (without b-roll slots, which do not
// change the length) and the cold-open line score.
import { coldOpenScore, createPlanner } from "../cut";
import type { StoryFitEngine } from "./types";

/**
 * The cold-open score of a body sentence: its words only. The score's length bonus is for a
 * line that opens the clip; a NaN length matches none of its ranges, so no length term applies.
 */
export const bodyLineScore = (text: string): number => coldOpenScore(text, Number.NaN);

export const cutStoryFitEngine: StoryFitEngine = {
  planner(speech, options) {
    const planner = createPlanner({ ...speech, options, broll: false });
    return {
      totalSec: (scenes) => planner.plan(scenes).totalSec,
      phrasesSec: (ids) => planner.phrasesLength(ids),
    };
  },
  lineScore: bodyLineScore,
};
