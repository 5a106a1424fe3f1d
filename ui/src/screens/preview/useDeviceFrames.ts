// The voice-over preview's device frames as the render draws them: the render's own frames in
// its frame, clear of its caption band, with its step labels and page addresses, so the
// recording sits where the render puts it.
import { useMemo } from "react";
import { effectiveSettings } from "../../lib/ai/effective";
import { boardScenes } from "../../lib/edl/voiceover";
import {
  captionBand,
  recordingScenes,
  renderDeviceFrames,
  screenFrameOf,
} from "../../lib/finish/devices";
import { brandColorOf } from "../../lib/finish/paint";
import { outputFrame } from "../../lib/output/plan";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { captionLook, stableJson } from "../../lib/style";
import type { VoiceoverPlayerProps } from "./voiceoverPlayerRules";
import { useKeyed } from "./useClipPreview";

type Devices = NonNullable<VoiceoverPlayerProps["devices"]>;

/** The clip's device frames for the preview (null while they are drawn or when there are none). */
export function useDeviceFrames(input: {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  /** The font the render labels its frames in (the finish plan's hook font). */
  font: string;
  /** Whether the clip shows captions, which the frames keep clear of. */
  captions: boolean;
}): Devices | null {
  const { project, channel, clip, ratio, font, captions } = input;
  const request = useMemo(() => {
    const board = clip.voiceover;
    const scenes = board ? recordingScenes(boardScenes(board)) : [];
    if (scenes.length === 0) return null;
    const frame = outputFrame(channel, clip, ratio);
    const look = captionLook(
      channel.style.subtitle,
      effectiveSettings(channel, project, clip).theme.value,
      channel.style.brand?.color,
      frame,
    );
    const band = captionBand(look, frame, captions);
    return {
      clipId: clip.id,
      frame,
      scenes,
      choice: screenFrameOf(clip, channel),
      color: brandColorOf(channel),
      font,
      ...(band ? { captions: band } : {}),
    };
  }, [project, channel, clip, ratio, font, captions]);
  return useKeyed(request ? stableJson(request) : null, null, async () => ({
    frame: request!.frame,
    scenes: await renderDeviceFrames({ ...request!, inline: true }),
  }));
}
