// What the story and storyboard screens use of the flow context: its jobs and the operations of
// those steps. Read through this one hook so the screens name exactly what they rely on.
import { useMemo } from "react";
import { useFlow } from "../../app/flow";
import { pageError } from "../../bridge/errors";
import { thBoard } from "../../i18n/thBoard";
import type { CutTools } from "../../lib/cut/tools";
import type { PageError } from "../../bridge/errors";
import type { SourceTranscript } from "../../lib/cut/types";
import type { HighlightChoice } from "../../lib/board/story";

export interface BoardJob {
  id: string;
  kind: string;
  projectId: string;
  label: string;
  target?: string;
  phase: string;
  status: "running" | "done" | "error" | "cancelled";
  pct: number;
  startedAt: number;
  message: string;
  error?: PageError;
  waitSince?: number;
  etaAt?: number;
}

/** A footage item's stored transcript, as the flow loads it. */
export interface LoadedTranscript {
  sourceId: string;
  language?: string;
  durationSec?: number;
  model?: string;
  words: SourceTranscript["words"];
  energy?: SourceTranscript["energy"];
}

export interface BoardFlow {
  jobs: Readonly<Record<string, BoardJob>>;
  openProject(projectId: string): Promise<void>;
  loadTranscripts(projectId: string): Promise<Record<string, LoadedTranscript>>;
  proposeStories(projectId: string, request?: string): Promise<void>;
  findHighlights(projectId: string, args: { choice: HighlightChoice; ask?: string }): Promise<void>;
  makeHighlightClips(projectId: string): Promise<void>;
  buildStoryboards(projectId: string): Promise<void>;
  autoPickBroll(projectId: string, clipId: string): Promise<void>;
  reviseScene(
    projectId: string,
    clipId: string,
    sceneId: string,
    instruction: string,
  ): Promise<void>;
  tightness: CutTools;
  cancel(jobId: string): void;
  dismiss(jobId: string): void;
}

const OPERATIONS = [
  "openProject",
  "loadTranscripts",
  "proposeStories",
  "findHighlights",
  "makeHighlightClips",
  "buildStoryboards",
  "autoPickBroll",
  "reviseScene",
] as const;

/**
 * The flow as these screens use it. An operation the flow does not offer yet answers with a
 * refusal the screens show, instead of breaking the screen that asked.
 */
export function useBoardFlow(): BoardFlow {
  const flow = useFlow() as unknown as BoardFlow & Record<string, unknown>;
  return useMemo(() => {
    const missing = OPERATIONS.filter((name) => typeof flow[name] !== "function");
    if (missing.length === 0) return flow;
    const refuse = () => Promise.reject(pageError("unsupported", thBoard.notYet));
    return { ...flow, ...Object.fromEntries(missing.map((name) => [name, refuse])) } as BoardFlow;
  }, [flow]);
}

/** The newest job of a kind (and target) for a project, running first. */
export function latestJob(
  jobs: Readonly<Record<string, BoardJob>>,
  projectId: string,
  kind: string,
  target?: string,
): BoardJob | undefined {
  const list = Object.values(jobs).filter(
    (j) =>
      j.projectId === projectId && j.kind === kind && (target === undefined || j.target === target),
  );
  list.sort(
    (a, b) =>
      Number(b.status === "running") - Number(a.status === "running") || b.startedAt - a.startedAt,
  );
  return list[0];
}
