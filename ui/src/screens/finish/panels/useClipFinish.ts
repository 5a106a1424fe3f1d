// What the finish sections read of one clip: its scene plans on the output timeline, the words
// spoken there (loaded from the stored transcripts) and the finish plan with its sound and cut
// cues (the clip's edits are `useFinishEdits`, the channel's `useChannelEdits`).
import { useEffect, useMemo, useState } from "react";
import { useFlow } from "../../../app/flow";
import { effectiveSettings } from "../../../lib/ai/effective";
import { channelAudio } from "../../../lib/finish";
import {
  clipFinishView,
  loadedTranscripts,
  type ClipFinishView,
} from "../../../lib/finish/clipView";
import type { Channel, Clip, Project, Ratio, Transcript } from "../../../lib/project/types";

export { clipFinishView, type ClipFinishView };

type Transcripts = Record<string, Transcript | undefined>;

export function useClipTranscripts(projectId: string): Transcripts | undefined {
  const flow = useFlow();
  const [loaded, setLoaded] = useState<Transcripts | undefined>(undefined);
  useEffect(() => {
    let live = true;
    flow.loadTranscripts(projectId).then(
      (all) => {
        if (!live) return;
        setLoaded(loadedTranscripts(all));
      },
      () => live && setLoaded({}),
    );
    return () => {
      live = false;
    };
    // The transcripts change only with the project; the flow's view changes with every job.
  }, [projectId]);
  return loaded;
}

export function useClipFinish(
  project: Project,
  channel: Channel,
  clip: Clip,
  ratio: Ratio,
): ClipFinishView {
  const transcripts = useClipTranscripts(project.id);
  return useMemo(
    () =>
      clipFinishView(
        channel,
        clip,
        ratio,
        transcripts,
        effectiveSettings(channel, project, clip).subtitles.value !== false,
      ),
    [project, channel, clip, ratio, transcripts],
  );
}

/** "m:ss.s" */
export function clockText(seconds: number): string {
  const s = Math.max(0, seconds);
  const m = Math.floor(s / 60);
  const rest = s - m * 60;
  return `${m}:${rest.toFixed(1).padStart(4, "0")}`;
}

export { channelAudio };
