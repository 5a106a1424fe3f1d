// The highlight step's state: the count and length chosen (a choice that fails its checks stays
// on the screen with its message and is not stored), the search and its job, and the edits to
// the found highlights.
import { useEffect, useState } from "react";
import {
  checkCount,
  defaultHighlightChoice,
  highlightRange,
  rankedHighlights,
  readHighlightChoice,
  type HighlightChoice,
} from "../../lib/board/story";
import { planSpeech } from "../../lib/board/speech";
import type { PlanSpeech } from "../../lib/cut/types";
import type { Channel, Highlight, Project } from "../../lib/project/types";
import { latestJob, useBoardFlow } from "../board/flowAccess";
import { useProxies } from "../board/useProxies";
import { usePricingTranscripts } from "../shared/usePricing";
import { useStoryEdits } from "./useStoryEdits";

export function useHighlightScreen(project: Project, channel: Channel) {
  const flow = useBoardFlow();
  const edits = useStoryEdits(project.id);
  const [ask, setAsk] = useState("");
  const [playing, setPlaying] = useState<string | null>(null);
  const [flash, setFlash] = useState<string | null>(null);
  const [speech, setSpeech] = useState<PlanSpeech | null>(null);
  const [customCount, setCustomCount] = useState<string | null>(null);
  const proxies = useProxies(project);

  // A choice that fails its checks stays on the screen (with its message) and is not stored.
  const [pending, setPending] = useState<HighlightChoice | null>(null);
  const stored = readHighlightChoice(project.highlightChoice);
  const channelLength = channel.style?.defaultLengthSec;
  const choice = pending ?? stored ?? defaultHighlightChoice(channelLength);
  const transcribed = project.footage.filter((f) => f.transcriptStatus === "done" && f.media);
  const longest = transcribed.reduce((m, f) => Math.max(m, f.media.durationSec || 0), 0);
  const totalSec = transcribed.reduce((s, f) => s + (f.media.durationSec || 0), 0);
  const range = highlightRange(choice, longest);
  const countError =
    customCount !== null && typeof checkCount(customCount) === "string"
      ? (checkCount(customCount) as string)
      : null;
  const problem = countError ?? (range.ok ? null : range.message);
  const job = latestJob(flow.jobs, project.id, "highlights");
  const searching = job?.status === "running";
  const building = Object.values(flow.jobs).some(
    (j) => j.projectId === project.id && j.kind === "storyboard" && j.status === "running",
  );
  const highlights = rankedHighlights(project.highlights ?? []);
  const selected = highlights.filter((h) => h.selected);
  const transcripts = usePricingTranscripts(project);

  useEffect(() => {
    if (highlights.length === 0) return;
    let live = true;
    void flow.loadTranscripts(project.id).then(
      (loaded) => live && setSpeech(planSpeech(loaded)),
      () => {},
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [project.id, highlights.length > 0]);

  const store = (next: HighlightChoice) => {
    if (!highlightRange(next, longest).ok) {
      setPending(next);
      return;
    }
    setPending(null);
    edits.setHighlightChoice(next);
  };
  // A highlight's story option is named "hl-<highlight>-<first phrase>-<last phrase>".
  const clipOf = (h: Highlight) => {
    const prefix = `hl-${h.id}-`.replace(/[^A-Za-z0-9_-]/g, "_");
    return project.clips.find((c) => c.storyOptionId.startsWith(prefix));
  };

  const search = () => {
    const args: { choice: HighlightChoice; ask?: string } = { choice };
    if (ask.trim()) args.ask = ask.trim();
    void flow.findHighlights(project.id, args).catch(() => {});
  };

  return {
    flow,
    ask,
    setAsk,
    playing,
    setPlaying,
    flash,
    setFlash,
    speech,
    customCount,
    setCustomCount,
    proxies,
    stored,
    choice,
    transcribed,
    totalSec,
    range,
    problem,
    job,
    searching,
    building,
    highlights,
    selected,
    transcripts,
    store,
    edits,
    clipOf,
    search,
  };
}

export type HighlightScreenState = ReturnType<typeof useHighlightScreen>;
