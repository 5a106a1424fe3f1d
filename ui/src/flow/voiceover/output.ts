// What a voice-over clip becomes: its render, its subtitle cues and its timeline for an editor.
import { pageError } from "../../bridge/errors";
import { thVoiceover as T } from "../../i18n/thVoiceover";
import type { Ratio } from "../../lib/project/types";
import { channelOf, latestProject } from "../host";
import {
  renderVoiceover,
  voiceoverSrtCues,
  voiceoverTimeline,
  type VoiceoverTimelineInput,
} from "../voiceoverRender";
import type { VoiceoverContext } from "./context";
import type { BeatOperations } from "./beats";
import type { VoiceOperations } from "./voice";

export interface OutputOperations {
  render(projectId: string, clipId: string, ratio: Ratio): Promise<void>;
  srtCues(
    projectId: string,
    clipId: string,
    ratio: Ratio,
  ): Promise<{ start: number; end: number; text: string }[]>;
  exportTimeline(
    projectId: string,
    clipId: string,
    ratio: Ratio,
    projectDir: string | null,
    target?: string,
  ): ReturnType<typeof voiceoverTimeline>;
}

export function createOutputOperations(
  ctx: VoiceoverContext,
  { beatCutStale, fromBeats }: BeatOperations,
  { staleVoices, synthesize }: Pick<VoiceOperations, "staleVoices" | "synthesize">,
): OutputOperations {
  const { host, findClip } = ctx;
  const render = (projectId: string, clipId: string, ratio: Ratio) =>
    renderVoiceover(host, projectId, clipId, ratio, {
      beatCutStale,
      recut: async (id, clip) => {
        await fromBeats(id, clip);
      },
      staleVoices,
      revoice: (id, clip, sceneIds) => synthesize(id, clip, sceneIds),
    });

  return {
    render,
    async srtCues(projectId, clipId, ratio) {
      const project = latestProject(host, projectId);
      const channel = channelOf(host, project);
      if (!channel) throw pageError("not_found", T.notFound);
      return voiceoverSrtCues(project, channel, findClip(projectId, clipId), ratio);
    },
    async exportTimeline(projectId, clipId, ratio, projectDir, target = "capcut") {
      const project = latestProject(host, projectId);
      const channel = channelOf(host, project);
      if (!channel) throw pageError("not_found", T.notFound);
      const voices = await staleVoices(projectId, clipId);
      const input: VoiceoverTimelineInput = {
        project,
        channel,
        clip: findClip(projectId, clipId),
        ratio,
        projectDir,
        target,
        ...(voices ? { voiceKey: voices.keyOf } : {}),
      };
      return voiceoverTimeline(input);
    },
  };
}
