// What the footage and story steps' AI work would cost: building the storyboards of the chosen
// stories (or of the chosen highlights), and searching long recordings for highlights. Each is
// priced from the requests the flow will send, made from the project's transcripts, which are read
// only for a creator the estimate is shown to.
import type { SourceModels } from "../../bridge/commands.gen";
import { highlightsRequestFor, withHighlightStories } from "../../flow/highlights";
import { clipsForStories, storyboardRequestFor } from "../../flow/storyboards";
import type { CostEstimate } from "../../lib/ai/cost";
import { highlightsCalls } from "../../lib/aimedia/highlights";
import type { HighlightChoice } from "../../lib/board/story";
import type { Channel, Project } from "../../lib/project/types";
import { stepModelRequest } from "../../lib/writing/common";
import {
  STORYBOARD_EXPECTED_OUTPUT,
  STORYBOARD_TASK,
  storyboardStep,
} from "../../lib/writing/storyboard";
import { callsEstimate, type PlannedCall } from "./cost";
import type { Transcripts } from "./usePricing";

/** Building the storyboards of the selected stories that have none yet. */
export function storyboardsEstimate(
  models: SourceModels,
  project: Project,
  channel: Channel | null | undefined,
  transcripts: Transcripts,
): CostEstimate | null {
  const { clips, built } = clipsForStories(project);
  const calls: PlannedCall[] = [];
  for (const id of built) {
    const clip = clips.find((entry) => entry.id === id);
    const option = project.storyOptions.find((entry) => entry.id === clip?.storyOptionId);
    // A clip with a board keeps it; a sample story becomes its clip without the AI.
    if (!clip || clip.board || !option?.concept) continue;
    const request = storyboardRequestFor(project, channel, clip, option, { ...transcripts });
    calls.push({
      request: stepModelRequest(storyboardStep(request)),
      taskId: STORYBOARD_TASK.id,
      expectedOutput: STORYBOARD_EXPECTED_OUTPUT,
    });
  }
  return callsEstimate(models, calls);
}

/** Making clips of the selected highlights: the storyboards of those without a clip. */
export function highlightClipsEstimate(
  models: SourceModels,
  project: Project,
  channel: Channel | null | undefined,
  transcripts: Transcripts,
): CostEstimate | null {
  const cached = { ...transcripts };
  return storyboardsEstimate(models, withHighlightStories(project, cached), channel, cached);
}

/** One search for highlights; null when it could not run (no transcript, a bad length). */
export function highlightSearchEstimate(
  models: SourceModels,
  project: Project,
  channel: Channel | null | undefined,
  transcripts: Transcripts,
  choice: HighlightChoice,
  ask?: string,
): CostEstimate | null {
  try {
    const request = highlightsRequestFor(project, channel, { ...transcripts }, choice, ask);
    return callsEstimate(models, highlightsCalls(request));
  } catch {
    return null;
  }
}
