// What the story and storyboard screens use of the flow context: its jobs and the operations of
// those steps. Read through this one hook so the screens name exactly what they rely on.
import { useFlow } from "../../app/flow";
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

/** The flow as these screens use it. */
export function useBoardFlow(): BoardFlow {
  return useFlow();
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
