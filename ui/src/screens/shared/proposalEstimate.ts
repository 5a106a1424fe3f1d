// The local cost estimate of the AI's story proposal from the project's footage, built from the
// same request the proposal sends, so it grows with the footage; a rough guide, never a bill.
import type { CachedTranscript } from "../../flow/transcription";
import {
  buildSystemPrompt,
  channelContext,
  effectiveSettings,
  type SourceModels,
} from "../../lib/ai";
import { estimateRequestCost, type CostEstimate } from "../../lib/ai/cost";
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
