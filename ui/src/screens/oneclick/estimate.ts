// The local cost estimate of a one-click run, for creators who pay their AI provider directly:
// the AI's story proposal from the project's footage, then for each story to make its storyboard
// call and a short fast call. Built from the same requests the proposal sends, so it grows with
// the footage; a rough guide, never a bill.
import type { CachedTranscript } from "../../flow/transcription";
import {
  buildSystemPrompt,
  channelContext,
  effectiveSettings,
  type SourceModels,
} from "../../lib/ai";
import {
  combineEstimates,
  estimateCostFromTokens,
  estimateRequestCost,
  type CostEstimate,
} from "../../lib/ai/cost";
import type { Channel, Project } from "../../lib/project/types";
import {
  FOOTAGE_VO_INSTRUCTIONS,
  FOOTAGE_VO_TASK,
  footageVoExpectedOutput,
  footageVoSchema,
  footageVoUserMessage,
  type FootageVoRequest,
} from "../../lib/story/footageVo";
import { pictureClipOf, speakerPicture, type PictureClip } from "../../lib/story/pictures";
import {
  storiesExpectedOutput,
  storiesRequest,
  type SpeechClip,
  type StoriesRequest,
} from "../../lib/story/stories";
import { projectStoryMode } from "../../lib/story/storyStep";
import { buildPhrases } from "../../lib/thai";

/** Per story to make: the storyboard (main role) and a short fast-role call. */
const BOARD_INPUT_SHARE = 0.7;
const BOARD_INPUT_EXTRA = 1500;
const BOARD_OUTPUT = 1800;
const FAST_INPUT = 2500;
const FAST_OUTPUT = 500;
/** An all-stories run without a selection makes what the AI proposes: three stories. */
const PROPOSED_STORIES = 3;

/** The footage as the proposal reads it: the transcribed speech and the picture clips. */
function footageOf(project: Project, transcripts: Readonly<Record<string, CachedTranscript>>) {
  const speech: SpeechClip[] = [];
  const pictures: PictureClip[] = [];
  for (const item of project.footage) {
    if (!item.media?.hash || item.sourceState === "missing") continue;
    const transcript = transcripts[item.id];
    const silent = item.visual?.kind === "visual" || item.transcriptStatus === "no-audio";
    if (silent || !transcript) {
      if (silent) pictures.push(pictureClipOf(item));
      continue;
    }
    speech.push({
      sourceId: item.id,
      name: item.name,
      phrases: buildPhrases(transcript.words, item.id),
      durationSec: transcript.durationSec ?? item.media.durationSec,
    });
  }
  return { speech, pictures };
}

/** The estimate of the AI's story proposal for the project as it stands. */
export function proposalEstimate(
  project: Project,
  channel: Channel | undefined,
  transcripts: Readonly<Record<string, CachedTranscript>>,
  models: SourceModels,
): CostEstimate {
  const { speech, pictures } = footageOf(project, transcripts);
  const context = channelContext(channel, project, null, { rules: true, brief: true, brand: true });
  const length = effectiveSettings(channel, project).lengthSec.value;
  const targetSec = length === "auto" ? {} : { targetSec: length };
  if (projectStoryMode(project) === "footage-vo") {
    const clips = [
      ...pictures,
      ...speech.map((clip) => ({
        ...pictureClipOf(project.footage.find((item) => item.id === clip.sourceId)!),
        ...speakerPicture(clip.phrases.map((p) => p.text).join(" ")),
      })),
    ];
    const request: FootageVoRequest = { clips, speech, count: 3, context, ...targetSec };
    const schema = footageVoSchema(3, new Set(clips.map((clip) => clip.id)));
    return estimateRequestCost(
      {
        system: buildSystemPrompt({
          taskId: FOOTAGE_VO_TASK.id,
          instructions: FOOTAGE_VO_INSTRUCTIONS,
          context,
          schema: schema.describe(),
        }),
        messages: [{ role: "user", content: footageVoUserMessage(request) }],
        maxTokens: 8000,
        role: "reason",
      },
      models.reason,
      footageVoExpectedOutput(request),
    );
  }
  const request: StoriesRequest = {
    footage: speech.filter((clip) => clip.phrases.length > 0),
    visuals: pictures,
    count: 3,
    totalClips: project.footage.length,
    context,
    ...targetSec,
  };
  const { model } = storiesRequest(request);
  return estimateRequestCost(
    { ...model, role: "reason" },
    models.reason,
    storiesExpectedOutput(request),
  );
}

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
