// A clip as the AI's revision and score read it at one size: its scenes on the output timeline,
// the words spoken there, the finish as it would render and the transcript phrases. Built from
// the stored transcripts the flow loads; a clip without them (a voice-over clip) reads as its
// scenes alone.
import { effectiveSettings } from "../lib/ai";
import { footageCaptions, rangeWordGroups } from "../lib/edl/footage";
import { finishPlan, type FinishPlan, type FinishScene } from "../lib/finish";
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
export function transcriptsOf(
  cached: Readonly<Record<string, CachedTranscript>>,
): Record<string, Transcript> {
  const out: Record<string, Transcript> = {};
  for (const [id, t] of Object.entries(cached)) {
    out[id] = {
      language: t.language ?? "th",
      duration: t.durationSec ?? t.words.at(-1)?.end ?? 0,
      words: t.words,
    };
  }
  return out;
}

export function clipReviewView(input: {
  project: Project;
  channel: Channel;
  clip: Clip;
  ratio: Ratio;
  transcripts: Readonly<Record<string, CachedTranscript>>;
}): ClipReviewView {
  const { project, channel, clip, ratio } = input;
  const transcripts = transcriptsOf(input.transcripts);
  const plans = scenePlansOf(clip);
  const boardScenes = (clip.board?.scenes ?? []) as { id: string; beat?: string }[];
  const scenes: FinishScene[] = plans.map((p) => ({
    sceneId: p.sceneId,
    outStart: p.outStart,
    outEnd: p.outEnd,
    ranges: p.ranges,
    beat: p.beat || boardScenes.find((s) => s.id === p.sceneId)?.beat || "",
    highlights: p.highlights ?? [],
  }));
  const totalSec =
    typeof clip.board?.totalSec === "number" && clip.board.totalSec > 0
      ? clip.board.totalSec
      : (plans.at(-1)?.outEnd ?? 0);
  const ranges = plans.flatMap((p) => p.ranges);
  const words = rangeWordGroups(ranges, transcripts)
    .flat()
    .filter((w) => w.type !== "spacing" && w.type !== "audio_event" && w.text.trim())
    .map((w) => ({ text: w.text, start: w.start, end: w.end }));
  const subtitles = effectiveSettings(channel, project, clip).subtitles.value;
  const pops = footageCaptions(clip, channel, ratio, transcripts, subtitles).pops;
  const finish = finishPlan({
    channel,
    clip,
    totalSec,
    scenes,
    words,
    pops: pops.map((p) => ({ text: p.text, start: p.start, end: p.end })),
  });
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
