// A clip as the AI's revision and score read it at one size: its scenes on the output timeline,
// the words spoken there, the finish as it would render and the transcript phrases. Built from
// the stored transcripts the flow loads; a clip without them (a voice-over clip) reads as its
// scenes alone.
import { effectiveSettings } from "../lib/ai";
import { speedValue } from "../lib/dub/voices";
import { boardTimings, boardView, voiceoverCaptions } from "../lib/edl/voiceover";
import { finishPlan, type FinishPlan, type FinishScene } from "../lib/finish";
import { clipFinishView, loadedTranscripts } from "../lib/finish/clipView";
import { scenePlansOf } from "../lib/output/plan";
import type { Channel, Clip, Project, Ratio, Transcript } from "../lib/project/types";
import type { ClipView } from "../lib/revise";
import { buildPhrases } from "../lib/thai/phrases";
import type { CachedTranscript } from "./transcription";

export interface ClipReviewView extends ClipView {
  totalSec: number;
  words: { text: string; start: number; end: number }[];
  finish: FinishPlan;
  scenes: FinishScene[];
}

/** The flow's cached transcripts in the shape the caption builders read. */
export const transcriptsOf = (
  cached: Readonly<Record<string, CachedTranscript>>,
): Record<string, Transcript> => loadedTranscripts(cached);

export function clipReviewView(input: {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  transcripts: Readonly<Record<string, CachedTranscript>>;
}): ClipReviewView {
  const { project, channel, clip, ratio } = input;
  if (clip.voiceover && !clip.board) return voiceoverReviewView(project, channel, clip, ratio);
  const transcripts = transcriptsOf(input.transcripts);
  const plans = scenePlansOf(clip);
  const subtitles = effectiveSettings(channel, project, clip).subtitles.value;
  // The finish as the finish step shows it and the render makes it.
  const view = clipFinishView(channel, clip, ratio, transcripts, subtitles !== false);
  const { scenes, totalSec, words, plan: finish } = view;
  const ranges = plans.flatMap((p) => p.ranges);
  const sources = new Set(ranges.map((r) => r.source));
  const phrases = Object.entries(input.transcripts)
    .filter(([id]) => sources.has(id))
    .flatMap(([id, t]) => buildPhrases(t.words, id));
  return {
    channel,
    clip,
    scenes,
    finish,
    phrases,
    subtitles,
    scenePlans: plans.map((p) => ({
      sceneId: p.sceneId,
      outStart: p.outStart,
      outEnd: p.outEnd,
      ranges: p.ranges,
    })),
    totalSec,
    words,
  };
}

/**
 * A voice-over clip on its own timeline, as its render lays it out: each narration line over
 * the time its voice (or its estimate) takes at the clip's voice speed, the words spoken there
 * and the finish over that length.
 */
function voiceoverReviewView(
  project: Project,
  channel: Channel,
  clip: Clip,
  ratio: Ratio,
): ClipReviewView {
  const board = clip.voiceover!;
  const settings = effectiveSettings(channel, project, clip);
  const speed = speedValue(settings.voiceSpeed.value);
  const timings = boardTimings(board, speed);
  const totalSec = timings.at(-1)?.end ?? 0;
  const subtitles = settings.subtitles.value;
  const spoken = voiceoverCaptions(board, channel, ratio, subtitles !== false, speed);
  const plans = boardView(board, timings);
  const scenes: FinishScene[] = plans.map((p) => ({
    sceneId: p.sceneId,
    outStart: p.outStart,
    outEnd: p.outEnd,
    ranges: p.ranges,
    beat: p.beat,
    highlights: p.highlights,
  }));
  const words = spoken.words.map((w) => ({ text: w.text, start: w.start, end: w.end }));
  const finish = finishPlan({
    channel,
    clip,
    totalSec,
    scenes,
    words,
    pops: spoken.pops.map((p) => ({ text: p.text, start: p.start, end: p.end })),
  });
  return {
    channel,
    clip,
    scenes,
    finish,
    phrases: [],
    subtitles,
    scenePlans: plans.map((p) => ({
      sceneId: p.sceneId,
      outStart: p.outStart,
      outEnd: p.outEnd,
      ranges: p.ranges,
    })),
    totalSec,
    words,
  };
}
