// The finishing choices a clip gets from its channel, as the finish step lists them before a
// render: what the one-click run names when it decorates a clip.
import type { CachedTranscript } from "../../flow/transcription";
import type { Channel, Clip, Project } from "../../lib/project/types";
import { finishSummary } from "../../lib/revise";
import { clipFinishView } from "../finish/panels/useClipFinish";
import type { DecorationItem } from "./runner";

export function decorationItems(
  channel: Channel,
  clip: Clip,
  project: Project,
  cached: Readonly<Record<string, CachedTranscript>>,
): DecorationItem[] {
  const transcripts = Object.fromEntries(
    Object.entries(cached).map(([id, t]) => [
      id,
      { language: t.language ?? "th", duration: t.durationSec ?? 0, words: t.words },
    ]),
  );
  const view = clipFinishView(channel, clip, clip.ratios[0] ?? project.brief.ratio, transcripts);
  return finishSummary({
    channel,
    clip,
    finish: view.plan,
    scenes: view.scenes,
    totalSec: view.totalSec,
  }).map(({ id, label, value }) => ({ id, label, value }));
}
