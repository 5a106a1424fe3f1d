// What the finish reads of one clip: its scene plans on the output timeline, the words spoken
// there, the finish plan with its sound and cut cues. The finish sections, the previews and the
// render all take the clip's decorations from here, so they never disagree.
import { footageCaptions, rangeWordGroups, type CaptionBuild } from "../edl/footage";
import { scenePlansOf } from "../output/plan";
import {
  cutPoints,
  effectiveTransitionStyle,
  planTransitions,
  type PlannedTransition,
} from "../motion";
import type { SpokenWord } from "../popups";
import type { Channel, Clip, Ratio, Transcript } from "../project/types";
import { thFinish } from "../../i18n/thFinish";
import { finishPlan, type FinishInput, type FinishPlan, type FinishScene } from "./plan";

export interface ClipFinishView {
  scenes: FinishScene[];
  totalSec: number;
  /** Spoken words on the output timeline. */
  words: SpokenWord[];
  plan: FinishPlan;
  /** The captions' cues and pop words in the channel's style (none when captions are off). */
  captions: CaptionBuild;
  cuts: PlannedTransition[];
  /** "ฉาก n" of a scene id, n its place in the board. */
  sceneName: (sceneId: string | undefined) => string;
  /** The scene beats and texts the AI tasks read. */
  sceneText: (sceneId: string) => string;
  transcriptsLoaded: boolean;
}

type Transcripts = Readonly<Record<string, Transcript | undefined>>;

export function clipFinishView(
  channel: Channel,
  clip: Clip,
  ratio: Ratio,
  transcripts: Transcripts | undefined,
  /** Whether the clip shows captions; their pop words also time the pop sounds. */
  captionsOn = true,
  /** The editor exports' hook accent and their dubs without pop-ups. */
  options: Pick<FinishInput, "hookAccent" | "noPopups"> = {},
): ClipFinishView {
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
  const words: SpokenWord[] = transcripts
    ? rangeWordGroups(ranges, transcripts)
        .flat()
        .filter((w) => w.type !== "spacing" && w.type !== "audio_event" && w.text.trim())
        .map((w) => ({ text: w.text, start: w.start, end: w.end }))
    : [];
  const captions: CaptionBuild = transcripts
    ? footageCaptions(clip, channel, ratio, transcripts, captionsOn)
    : { cues: [], pops: [] };
  const pops = captions.pops;
  const plan = finishPlan({
    channel,
    clip,
    totalSec,
    scenes,
    words,
    pops: pops.map((p) => ({ text: p.text, start: p.start, end: p.end })),
    ...options,
  });
  const finish = clip.finish ?? {};
  const cuts = planTransitions(
    cutPoints(scenes, totalSec),
    effectiveTransitionStyle(channel.style.transitions, finish),
    finish,
    totalSec,
  );
  const order = new Map(
    (boardScenes.length ? boardScenes.map((s) => s.id) : plans.map((p) => p.sceneId)).map(
      (id, i) => [id, i + 1],
    ),
  );
  const sceneText = (sceneId: string) => {
    const display = clip.scenes.find((s) => s.id === sceneId);
    if (display?.text) return display.text;
    const plan = scenes.find((s) => s.sceneId === sceneId);
    return plan
      ? words
          .filter((w) => w.start >= plan.outStart && w.start < plan.outEnd)
          .map((w) => w.text)
          .join(" ")
      : "";
  };
  return {
    scenes,
    totalSec,
    words,
    plan,
    captions,
    cuts,
    sceneName: (id) => (id && order.has(id) ? thFinish.sceneNo(order.get(id)!) : thFinish.scene),
    sceneText,
    transcriptsLoaded: transcripts !== undefined,
  };
}

/** The transcripts as the flow loads them, in the shape the engines read. */
export function loadedTranscripts(
  loaded: Readonly<
    Record<string, { language?: string; durationSec?: number; words: Transcript["words"] }>
  >,
): Record<string, Transcript> {
  const out: Record<string, Transcript> = {};
  for (const [id, t] of Object.entries(loaded))
    out[id] = {
      language: t.language ?? "th",
      duration: t.durationSec ?? t.words.at(-1)?.end ?? 0,
      words: t.words,
    };
  return out;
}
