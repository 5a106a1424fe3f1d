// What the finish sections read of one clip: its scene plans on the output timeline, the words
// spoken there (loaded from the stored transcripts), the finish plan with its sound and cut cues,
// and one way to change the clip through the store as one undoable step.
import { useCallback, useEffect, useMemo, useState } from "react";
import { useFlow } from "../../../app/flow";
import { useStore } from "../../../store";
import { thFinish } from "../../../i18n/thFinish";
import { footageCaptions, rangeWordGroups } from "../../../lib/edl/footage";
import { scenePlansOf } from "../../../lib/output/plan";
import { channelAudio, finishPlan, type FinishPlan, type FinishScene } from "../../../lib/finish";
import {
  cutPoints,
  effectiveTransitionStyle,
  planTransitions,
  type PlannedTransition,
  type TransitionFinish,
} from "../../../lib/motion";
import type { SpokenWord } from "../../../lib/popups";
import type { Channel, Clip, Project, Ratio, Transcript } from "../../../lib/project/types";

export interface ClipFinishView {
  scenes: FinishScene[];
  totalSec: number;
  /** Spoken words on the output timeline. */
  words: SpokenWord[];
  plan: FinishPlan;
  cuts: PlannedTransition[];
  /** "ฉาก n" of a scene id, n its place in the board. */
  sceneName: (sceneId: string | undefined) => string;
  /** The scene beats and texts the AI tasks read. */
  sceneText: (sceneId: string) => string;
  transcriptsLoaded: boolean;
}

type Transcripts = Record<string, Transcript | undefined>;

export function useClipTranscripts(projectId: string): Transcripts | undefined {
  const flow = useFlow();
  const [loaded, setLoaded] = useState<Transcripts | undefined>(undefined);
  useEffect(() => {
    let live = true;
    flow.loadTranscripts(projectId).then(
      (all) => {
        if (!live) return;
        const out: Transcripts = {};
        for (const [id, t] of Object.entries(all))
          out[id] = { language: t.language ?? "th", duration: t.durationSec ?? 0, words: t.words };
        setLoaded(out);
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

export function clipFinishView(
  channel: Channel,
  clip: Clip,
  ratio: Ratio,
  transcripts: Transcripts | undefined,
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
  const pops = transcripts ? footageCaptions(clip, channel, ratio, transcripts).pops : [];
  const plan = finishPlan({
    channel,
    clip,
    totalSec,
    scenes,
    words,
    pops: pops.map((p) => ({ text: p.text, start: p.start, end: p.end })),
  });
  const finish = (clip.finish ?? {}) as TransitionFinish;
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
    cuts,
    sceneName: (id) => (id && order.has(id) ? thFinish.sceneNo(order.get(id)!) : thFinish.scene),
    sceneText,
    transcriptsLoaded: transcripts !== undefined,
  };
}

export function useClipFinish(
  project: Project,
  channel: Channel,
  clip: Clip,
  ratio: Ratio,
): ClipFinishView {
  const transcripts = useClipTranscripts(project.id);
  return useMemo(
    () => clipFinishView(channel, clip, ratio, transcripts),
    [channel, clip, ratio, transcripts],
  );
}

/** Changes the clip as one step of the project's history. */
export function useClipUpdate(project: Project, clip: Clip) {
  const store = useStore();
  return useCallback(
    (change: (clip: Clip) => Clip, label: string, key?: string) =>
      store.updateProject(
        project.id,
        (p) => ({ ...p, clips: p.clips.map((c) => (c.id === clip.id ? change(c) : c)) }),
        { history: true, label, ...(key ? { key } : {}) },
      ),
    [store, project.id, clip.id],
  );
}

export function useChannelUpdate(channel: Channel) {
  const store = useStore();
  return useCallback(
    (change: (channel: Channel) => Channel) => store.updateChannel(channel.id, change),
    [store, channel.id],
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
