// The price of asking the AI to smooth a clip's cut: one request over the places whose filler
// or restart the sentence decides. The word editor's AI look and the tightness tools ask the same.
import { channelContext } from "../../lib/ai/context";
import type { SmoothPlace } from "../../lib/review/smoothStep";
import { SMOOTH_MAX_TOKENS, smoothTask } from "../../lib/review/smoothStep";
import type { PlanScene, PlanSpeech, ScenePlan } from "../../lib/cut/types";
import type { Channel, Clip } from "../../lib/project/types";
import { taskEstimate, type Pricer } from "../shared/cost";

/** A pick per place: its id and a few words of why. */
const expectedOutput = (places: number) => 120 + 30 * places;

export function smoothPricer(
  projectId: string,
  clip: Clip,
  channel: Channel | null | undefined,
  speech: PlanSpeech,
  places: readonly SmoothPlace[],
): Pricer {
  return (models) =>
    taskEstimate(models, {
      task: smoothTask(places),
      input: {
        projectId,
        clip,
        scenes: (clip.board?.scenes ?? []) as PlanScene[],
        plans: (Array.isArray(clip.board?.plans) ? clip.board.plans : []) as ScenePlan[],
        phrases: speech.phrases,
        transcripts: speech.transcripts,
        channel,
      },
      context: channelContext(channel, null, clip, { rules: true }),
      maxTokens: SMOOTH_MAX_TOKENS,
      expectedOutput: expectedOutput(places.length),
    });
}
