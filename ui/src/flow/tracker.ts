// The job tracker's records and the pure rules that move them: start, progress, finish, dismiss
// and the per-project pause of the transcription queue. Every rule answers a new state (or the
// same object when nothing changed), so subscribers re-draw only on real changes.
import type { PageError } from "../bridge/errors";
import type { JOB_KIND_LABELS } from "../i18n/thFlow";

export type JobKind =
  | "import"
  | "transcribe"
  | "footage-look"
  | "script"
  | "script-revise"
  | "stories"
  | "highlights"
  | "storyboard"
  | "revise"
  | "render"
  | "save"
  | "dub"
  | "voice"
  | "visuals"
  | "oneclick"
  | "broll"
  | "trim"
  | "smooth"
  | "clip-revise"
  | "animation";

/** A kind's running label; a kind added without its label in the catalogue fails to compile. */
export type JobKindLabel = (typeof JOB_KIND_LABELS)[JobKind];

export type JobStatus = "running" | "done" | "error" | "cancelled";

export interface Job {
  id: string;
  kind: JobKind;
  projectId: string;
  label: string;
  /** A footage id, a clip id, or clip id + ":" + ratio [+ ":" + language]. */
  target?: string;
  phase: string;
  /** Phases seen so far, in order. */
  phases: string[];
  status: JobStatus;
  pct: number;
  startedAt: number;
  finishedAt?: number;
  message: string;
  error?: PageError;
  /** Waiting for the AI's first answer since then (milliseconds). */
  waitSince?: number;
  /** When the job expects to end (milliseconds). */
  etaAt?: number;
}

export interface JobsState {
  jobs: Readonly<Record<string, Job>>;
  /** Project id → whether its transcription queue is paused. */
  paused: Readonly<Record<string, boolean>>;
}

export const EMPTY_JOBS: JobsState = { jobs: {}, paused: {} };

export interface JobStart {
  id: string;
  kind: JobKind;
  projectId: string;
  label: string;
  target?: string;
  phase?: string;
}

/** A progress report: each field only when given; null clears `waitSince` or `etaAt`. */
export interface JobProgress {
  phase?: string;
  pct?: number;
  message?: string;
  waitSince?: number | null;
  etaAt?: number | null;
}

export type JobOutcome =
  { ok: true; message?: string } | { ok: false; error: PageError; cancelRequested?: boolean };

const withJob = (state: JobsState, job: Job): JobsState => ({
  ...state,
  jobs: { ...state.jobs, [job.id]: job },
});

export function startJob(state: JobsState, start: JobStart, now: number): JobsState {
  const phase = start.phase ?? "";
  const job: Job = {
    id: start.id,
    kind: start.kind,
    projectId: start.projectId,
    label: start.label,
    phase,
    phases: phase ? [phase] : [],
    status: "running",
    pct: 0,
    startedAt: now,
    message: "",
  };
  if (start.target !== undefined) job.target = start.target;
  return withJob(state, job);
}

/** Progress for a job that is not running changes nothing. */
export function progressJob(state: JobsState, id: string, progress: JobProgress): JobsState {
  const job = state.jobs[id];
  if (!job || job.status !== "running") return state;
  const next: Job = { ...job };
  // Events can arrive out of order; one whose percentage lies behind what is shown is older than
  // the phase on screen, and taking its phase would move the checklist backwards.
  const behind =
    typeof progress.pct === "number" && Number.isFinite(progress.pct) && progress.pct < job.pct;
  if (progress.phase && !behind) {
    next.phase = progress.phase;
    if (!job.phases.includes(progress.phase)) next.phases = [...job.phases, progress.phase];
  }
  if (typeof progress.pct === "number" && Number.isFinite(progress.pct)) {
    next.pct = Math.min(100, Math.max(job.pct, progress.pct));
  }
  if (progress.message !== undefined) next.message = progress.message;
  if (progress.waitSince === null) delete next.waitSince;
  else if (progress.waitSince !== undefined) next.waitSince = progress.waitSince;
  if (progress.etaAt === null) delete next.etaAt;
  else if (progress.etaAt !== undefined) next.etaAt = progress.etaAt;
  return withJob(state, next);
}

/**
 * Ends a running job: done with its summary, cancelled (the error says `cancelled`, or the user
 * asked to cancel this job), else failed with the error record. A job that already ended stays
 * as it ended.
 */
export function finishJob(
  state: JobsState,
  id: string,
  outcome: JobOutcome,
  now: number,
): JobsState {
  const job = state.jobs[id];
  if (!job || job.status !== "running") return state;
  const next: Job = { ...job, finishedAt: now };
  delete next.waitSince;
  delete next.etaAt;
  if (outcome.ok) {
    next.status = "done";
    next.pct = 100;
    next.phase = "done";
    if (!job.phases.includes("done")) next.phases = [...job.phases, "done"];
    next.message = outcome.message ?? "";
  } else if (outcome.cancelRequested || outcome.error.code === "cancelled") {
    next.status = "cancelled";
    next.message = outcome.error.code === "cancelled" ? outcome.error.message : job.message;
  } else {
    next.status = "error";
    next.error = outcome.error;
    next.message = outcome.error.message;
  }
  return withJob(state, next);
}

/** Removes a finished job from the list; a running job stays. */
export function dismissJob(state: JobsState, id: string): JobsState {
  const job = state.jobs[id];
  if (!job || job.status === "running") return state;
  const jobs = { ...state.jobs };
  delete jobs[id];
  return { ...state, jobs };
}

export function setPaused(state: JobsState, projectId: string, paused: boolean): JobsState {
  if ((state.paused[projectId] ?? false) === paused) return state;
  return { ...state, paused: { ...state.paused, [projectId]: paused } };
}

/** Jobs whose own command ends them when cancelled; the others are marked cancelled at once. */
export const SELF_ENDING_KINDS: ReadonlySet<JobKind> = new Set(["import", "transcribe", "render"]);

export function anyJobRunning(jobs: JobsState["jobs"]): boolean {
  for (const id in jobs) if (jobs[id].status === "running") return true;
  return false;
}

/** The job target of a size's render, whichever flow renders it. */
export const renderTarget = (clipId: string, ratio: string) => `${clipId}:${ratio}`;

/** The newest job of a kind and target in the project, running or ended. */
export function latestJobOf(
  jobs: JobsState["jobs"],
  projectId: string,
  kind: JobKind,
  target: string,
): Job | undefined {
  let last: Job | undefined;
  for (const job of Object.values(jobs)) {
    if (job.projectId !== projectId || job.kind !== kind || job.target !== target) continue;
    if (!last || job.startedAt >= last.startedAt) last = job;
  }
  return last;
}

/** The running job of a kind and target, if any (one job per kind and target). */
export function runningJobOf(
  jobs: JobsState["jobs"],
  projectId: string,
  kind: JobKind,
  target?: string,
): Job | undefined {
  for (const id in jobs) {
    const job = jobs[id];
    if (
      job.status === "running" &&
      job.projectId === projectId &&
      job.kind === kind &&
      (target === undefined || job.target === target)
    ) {
      return job;
    }
  }
  return undefined;
}
