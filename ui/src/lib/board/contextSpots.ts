// The places whose words only the sentence can explain ("แบบ", "คือ" and the like): the AI
// smoothing and the word editor's AI look read only these, so with none there is nothing to ask.
import type { PlanScene, PlanSpeech, ScenePlan } from "../cut";
import type { Channel, Clip } from "../project/types";
import { smoothPlaces, type SmoothPlace } from "../review";

export function contextSpots(
  projectId: string,
  clip: Clip,
  channel: Channel | null | undefined,
  speech: PlanSpeech | null,
): SmoothPlace[] {
  if (!speech || !clip.board) return [];
  return smoothPlaces({
    projectId,
    clip,
    scenes: clip.board.scenes as PlanScene[],
    plans: (Array.isArray(clip.board.plans) ? clip.board.plans : []) as ScenePlan[],
    phrases: speech.phrases,
    transcripts: speech.transcripts,
    channel,
  });
}

/** The spots that overlap at least one word still heard in the clip. */
export function heardSpots(
  spots: readonly SmoothPlace[],
  words: readonly { sourceId: string; from: number; to: number; heard: boolean }[],
): SmoothPlace[] {
  return spots.filter((p) =>
    words.some(
      (w) => w.heard && w.sourceId === p.sourceId && w.from <= p.lastWord && w.to >= p.firstWord,
    ),
  );
}
