// The page's one job board: the tracker's state behind a subscription, the set of jobs the user
// cancelled, the abort handle of each job's AI request, and `track` for work that runs outside
// the flow's own operations. Every flow step asks `throwIfCancelled` between its awaits; the
// back-end command a job runs is followed through `follow`, which hears a cancel again at the
// command's first report; `runJob` ends a flow job by what its body answers or throws.
import { jobCancelledError, normalizeError } from "../bridge/errors";
import { newJobId, type ProgressEvent } from "../bridge/jobs";
import { trackJobs } from "../lib/errors/crashReports";
import type { ScriptLine } from "../lib/project/types";
import type { RevisionPlan } from "../lib/revise";
import { followJob, type JobFollow, sendJobCancel } from "./follow";
import {
  dismissJob,
  EMPTY_JOBS,
  finishJob,
  type JobKind,
  type JobProgress,
  type JobsState,
  type JobStart,
  progressJob,
  SELF_ENDING_KINDS,
  setPaused,
  startJob,
} from "./tracker";

/** A clip's change plan waiting for the creator's choice; `charged` notes what the AI cost. */
export type RevisePlanView = RevisionPlan & { charged?: string };

/** What the flow context publishes. */
export interface BoardView extends JobsState {
  /** Project id → the script draft while the AI writes it. */
  scriptDrafts: Readonly<Record<string, ScriptLine[]>>;
  /** `<project id>:<clip id>` → the clip's change plan waiting to be applied. */
  revisePlans: Readonly<Record<string, RevisePlanView>>;
  /** The development stub answers the AI steps instead of a model. */
  stub: boolean;
}

/** A job tracked from outside the flow's operations. */
export interface TrackedHandle {
  id: string;
  progress(pct: number, message?: string): void;
  /** Ends the job: done without an error, else cancelled or failed by the error. */
  finish(error?: unknown): void;
}

export interface JobBoardOptions {
  now?: () => number;
  /** Sends the back end's cancel for a job id. */
  cancelCommand?: (jobId: string) => Promise<unknown>;
  /** Fed with the job list after every change (the crash trail). */
  observe?: (jobs: JobsState["jobs"]) => void;
}

export class JobBoard {
  #view: BoardView = { ...EMPTY_JOBS, scriptDrafts: {}, revisePlans: {}, stub: false };
  #listeners = new Set<() => void>();
  #cancelled = new Set<string>();
  #aborts = new Map<string, AbortController>();
  #now: () => number;
  #cancelCommand: (jobId: string) => Promise<unknown>;
  #observe: (jobs: JobsState["jobs"]) => void;

  constructor(options: JobBoardOptions = {}) {
    this.#now = options.now ?? Date.now;
    this.#cancelCommand = options.cancelCommand ?? sendJobCancel;
    this.#observe = options.observe ?? ((jobs) => trackJobs(Object.values(jobs)));
  }

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  getView = (): BoardView => this.#view;

  #apply(change: (state: JobsState) => JobsState): void {
    const before = this.#view;
    const next = change(before);
    if (next === before) return;
    this.#publish({ ...before, jobs: next.jobs, paused: next.paused });
  }

  #publish(view: BoardView): void {
    const jobsChanged = view.jobs !== this.#view.jobs;
    this.#view = view;
    if (jobsChanged) this.#observe(view.jobs);
    for (const listener of [...this.#listeners]) listener();
  }

  /** Starts a running job; its id is made from the kind unless given. */
  start(start: Omit<JobStart, "id"> & { id?: string; abort?: AbortController }): string {
    const id = start.id ?? newJobId(start.kind);
    if (start.abort) this.#aborts.set(id, start.abort);
    this.#apply((state) => startJob(state, { ...start, id }, this.#now()));
    return id;
  }

  progress(id: string, progress: JobProgress): void {
    this.#apply((state) => progressJob(state, id, progress));
  }

  succeed(id: string, message?: string): void {
    this.#aborts.delete(id);
    this.#apply((state) => finishJob(state, id, { ok: true, message }, this.#now()));
  }

  fail(id: string, error: unknown): void {
    this.#aborts.delete(id);
    const cancelRequested = this.#cancelled.has(id);
    this.#apply((state) =>
      finishJob(
        state,
        id,
        { ok: false, error: normalizeError(error), cancelRequested },
        this.#now(),
      ),
    );
  }

  /**
   * Remembers the job as cancelled, aborts its AI request and asks the back end to stop it. Jobs
   * whose command ends them on its own (import, transcription, render) end through their error;
   * the others are marked cancelled at once.
   */
  cancel(id: string): void {
    const job = this.#view.jobs[id];
    this.#cancelled.add(id);
    this.#aborts.get(id)?.abort();
    this.#sendCancel(id);
    if (job && !SELF_ENDING_KINDS.has(job.kind)) this.fail(id, jobCancelledError());
  }

  /**
   * Follows the back-end command that runs under the job's id: its reports go to `onProgress`,
   * and a cancel made before its first report is sent again then (the first may have found the
   * job not registered yet).
   */
  follow(id: string, onProgress?: (event: ProgressEvent) => void): JobFollow {
    return followJob(id, {
      ...(onProgress ? { onProgress } : {}),
      cancelled: () => this.#cancelled.has(id),
      resend: () => this.#sendCancel(id),
    });
  }

  #sendCancel(id: string): void {
    void this.#cancelCommand(id).catch(() => undefined);
  }

  isCancelled(id: string): boolean {
    return this.#cancelled.has(id);
  }

  /** Stops a flow step whose job the user cancelled. */
  throwIfCancelled(id: string): void {
    if (this.#cancelled.has(id)) throw jobCancelledError();
  }

  dismiss(id: string): void {
    this.#apply((state) => dismissJob(state, id));
  }

  setPaused(projectId: string, paused: boolean): void {
    this.#apply((state) => setPaused(state, projectId, paused));
  }

  isPaused(projectId: string): boolean {
    return this.#view.paused[projectId] ?? false;
  }

  setScriptDraft(projectId: string, draft: ScriptLine[] | null): void {
    const scriptDrafts = { ...this.#view.scriptDrafts };
    if (draft) scriptDrafts[projectId] = draft;
    else if (projectId in scriptDrafts) delete scriptDrafts[projectId];
    else return;
    this.#publish({ ...this.#view, scriptDrafts });
  }

  /** Publishes (or with null drops) the waiting change plan of `<project id>:<clip id>`. */
  setRevisePlan(key: string, plan: RevisePlanView | null): void {
    const current = this.#view.revisePlans[key];
    if (current === (plan ?? undefined)) return;
    const revisePlans = { ...this.#view.revisePlans };
    if (plan) revisePlans[key] = plan;
    else delete revisePlans[key];
    this.#publish({ ...this.#view, revisePlans });
  }

  setStub(stub: boolean): void {
    if (this.#view.stub === stub) return;
    this.#publish({ ...this.#view, stub });
  }

  track(
    kind: JobKind,
    projectId: string,
    label: string,
    target?: string,
    abort?: AbortController,
  ): TrackedHandle {
    const id = this.start({ kind, projectId, label, target, abort });
    return {
      id,
      progress: (pct, message) => this.progress(id, { pct, message }),
      finish: (error) => (error === undefined ? this.succeed(id) : this.fail(id, error)),
    };
  }
}

/** Runs one job: its summary ends it, a thrown value fails it (cancellation included). */
export async function runJob<T>(
  board: JobBoard,
  jobId: string,
  body: () => Promise<{ value: T; message?: string }>,
): Promise<T | undefined> {
  try {
    const { value, message } = await body();
    board.succeed(jobId, message);
    return value;
  } catch (thrown) {
    board.fail(jobId, thrown);
    return undefined;
  }
}
