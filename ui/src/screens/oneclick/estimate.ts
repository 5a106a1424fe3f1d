// The local cost estimate of a one-click run, for creators who pay their AI provider directly:
// the AI's story proposal from the project's footage, then for each story to make its storyboard
// call and a short fast call; a rough guide, never a bill.
import type { SourceModels } from "../../lib/ai";
import { combineEstimates, estimateCostFromTokens, type CostEstimate } from "../../lib/ai/cost";

/** Per story to make: the storyboard (main role) and a short fast-role call. */
const BOARD_INPUT_SHARE = 0.7;
const BOARD_INPUT_EXTRA = 1500;
const BOARD_OUTPUT = 1800;
const FAST_INPUT = 2500;
const FAST_OUTPUT = 500;
/** An all-stories run without a selection makes what the AI proposes: three stories. */
const PROPOSED_STORIES = 3;

/** The whole run: the proposal, then per story its storyboard and a fast call. */
export function runEstimate(
  proposal: CostEstimate,
  models: Pick<SourceModels, "main" | "fast">,
  stories: number,
): CostEstimate {
  const perStory = [
    estimateCostFromTokens(
      models.main,
      Math.round(BOARD_INPUT_SHARE * proposal.inputTokens) + BOARD_INPUT_EXTRA,
      BOARD_OUTPUT,
    ),
    estimateCostFromTokens(models.fast, FAST_INPUT, FAST_OUTPUT),
  ];
  const parts = [proposal];
  for (let i = 0; i < stories; i++) parts.push(...perStory);
  return {
    ...combineEstimates(parts),
    model: [proposal.model, models.main, models.fast].join(" + "),
  };
}

/** How many stories a run makes: the selected ones (or what the AI proposes) for all stories. */
export function storiesOfRun(allStories: boolean, selected: number): number {
  return allStories ? selected || PROPOSED_STORIES : 1;
}
