// What a revision request costs before it is sent (one plan of the request over the clip's
// digest) and what carrying out its scene rewrites adds.
import type { SourceModels } from "../../bridge/commands.gen";
import { clipReviewView } from "../../flow/clipView";
import { channelContext } from "../../lib/ai/context";
import { combineEstimates, estimateCostFromTokens, type CostEstimate } from "../../lib/ai/cost";
import type { Channel, Clip, Project } from "../../lib/project/types";
import {
  CLIP_REVISE_EXPECTED_OUTPUT,
  CLIP_REVISE_MAX_TOKENS,
  clipDigest,
  clipReviseTask,
  LIMITS,
} from "../../lib/revise";
import { taskEstimate } from "../shared/cost";
import type { Transcripts } from "../shared/usePricing";
import { cutToLimit } from "../../lib/thai/graphemes";

/** One plan of the request, as the flow asks it: the clip's digest at its first size. */
export function revisePlanEstimate(
  models: SourceModels,
  input: {
    project: Project;
    channel: Channel;
    clip: Clip;
    transcripts: Transcripts;
    request: string;
  },
): CostEstimate | null {
  const { project, channel, clip } = input;
  const ratio = clip.ratios[0] ?? project.brief.ratio;
  const transcripts = clip.board ? input.transcripts : {};
  const digest = clipDigest(clipReviewView({ project, channel, clip, ratio, transcripts }));
  return taskEstimate(models, {
    task: clipReviseTask(digest),
    input: cutToLimit(input.request.trim(), LIMITS.requestMax),
    context: channelContext(channel, project, clip, { brief: true, brand: true }),
    maxTokens: CLIP_REVISE_MAX_TOKENS,
    expectedOutput: CLIP_REVISE_EXPECTED_OUTPUT,
  });
}

// A scene rewrite reads the scene and the clip's transcript and writes the scene back.
const SCENE_INPUT = 6000;
const SCENE_OUTPUT = 350;

/** Rewriting n scenes: n main-role calls. */
export function sceneRevisionsEstimate(models: SourceModels, n: number): CostEstimate | null {
  if (n <= 0 || !models.main) return null;
  return combineEstimates(
    Array.from({ length: n }, () => estimateCostFromTokens(models.main, SCENE_INPUT, SCENE_OUTPUT)),
  );
}
