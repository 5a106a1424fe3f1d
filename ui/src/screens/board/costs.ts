// What the storyboard's AI actions would cost: smoothing a clip's cut (one request over the
// places whose filler or restart the sentence decides; the word editor's AI look and the
// tightness tools ask the same) and revising one scene by the creator's words.
import { channelContext } from "../../lib/ai/context";
import type { SmoothPlace } from "../../lib/review/smoothStep";
import { SMOOTH_MAX_TOKENS, smoothTask } from "../../lib/review/smoothStep";
import type { PlanScene, PlanSpeech, ScenePlan } from "../../lib/cut/types";
import type { Channel, Clip } from "../../lib/project/types";
import { clipCutOptions } from "../../lib/cut/levels";
import type { SpeechClip } from "../../lib/story/stories";
import { stepModelRequest } from "../../lib/writing/common";
import {
  REVISE_EXPECTED_OUTPUT,
  REVISE_TASK,
  reviseSceneStep,
  type ReviseRequest,
} from "../../lib/writing/revise";
import type { Project } from "../../lib/project/types";
import { requestEstimate, taskEstimate, type Pricer } from "../shared/cost";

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

/** The speech of the footage clips, per source, as the scene tasks read it. */
export function speechClips(project: Project, speech: PlanSpeech): SpeechClip[] {
  return project.footage.flatMap((item) => {
    const transcript = speech.transcripts[item.id];
    if (!transcript || item.visual?.kind === "visual") return [];
    return [
      {
        sourceId: item.id,
        name: item.name,
        phrases: speech.phrases.filter((phrase) => phrase.sourceId === item.id),
        durationSec: transcript.duration,
      },
    ];
  });
}

/** Revising the scene by the instruction (or the plain "revise this scene" when none is typed). */
export function sceneRevisePricer(
  project: Project,
  clip: Clip,
  channel: Channel | null | undefined,
  sceneId: string,
  speech: PlanSpeech,
  instruction: string,
  history: ReviseRequest["history"],
): Pricer {
  return (models) => {
    const scene = ((clip.board?.scenes ?? []) as PlanScene[]).find((s) => s.id === sceneId);
    if (!scene) return null;
    const request: ReviseRequest = {
      context: channelContext(channel, project, clip, { rules: true, brief: true, brand: true }),
      scene,
      instruction,
      history: history ?? [],
      footage: speechClips(project, speech),
      transcripts: speech.transcripts,
      options: clipCutOptions(clip, channel),
    };
    return requestEstimate(
      models,
      stepModelRequest(reviseSceneStep(request)),
      REVISE_TASK.id,
      REVISE_EXPECTED_OUTPUT,
    );
  };
}
