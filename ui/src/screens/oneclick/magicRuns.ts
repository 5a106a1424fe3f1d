// The one-click runs of the app, one per project: started, stopped, resumed and forgotten here;
// the page's parts read them through a subscription.
import {
  CANCELLED_KINDS,
  driveRun,
  newRun,
  resumedRun,
  selectedStories,
  type RunnerDeps,
} from "./runner";
import type { Run } from "./magicRules";
import { withRunRecord } from "../../flow/magicEdits";

export interface MagicView {
  runs: Readonly<Record<string, Run>>;
  /** The run started or changed last. */
  latest: Run | undefined;
  folded: boolean;
}

export class MagicRuns {
  #view: MagicView = { runs: {}, latest: undefined, folded: false };
  #listeners = new Set<() => void>();
  #cancelled = new Set<string>();
  #deps: RunnerDeps | undefined;
  /** Told when a run ends (after its summary is stored). */
  onEnd: ((run: Run) => void) | undefined;

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  getView = (): MagicView => this.#view;

  /** What the runs press and read; set by the app once its stores are there. */
  connect(deps: RunnerDeps): void {
    const first = this.#deps === undefined;
    this.#deps = deps;
    // The start buttons drawn before the app was ready can now start runs.
    if (first) this.#notify();
  }

  #notify(): void {
    for (const listener of [...this.#listeners]) listener();
  }

  get connected(): boolean {
    return this.#deps !== undefined;
  }

  #publish(run: Run): void {
    this.#view = {
      ...this.#view,
      runs: { ...this.#view.runs, [run.projectId]: run },
      latest: run,
    };
    this.#notify();
  }

  setFolded = (folded: boolean): void => {
    if (this.#view.folded === folded) return;
    this.#view = { ...this.#view, folded };
    this.#notify();
  };

  /** Opens the panel on the project's run. */
  show = (projectId: string): void => {
    const run = this.#view.runs[projectId];
    if (!run) return;
    this.#view = { ...this.#view, latest: run, folded: false };
    this.#notify();
  };

  /** Starts a run unless one runs for the project; answers whether it started. */
  start(projectId: string, allStories: boolean): boolean {
    const deps = this.#deps;
    if (!deps || this.#view.runs[projectId]?.status === "running") return false;
    const project = deps.project(projectId);
    if (!project) return false;
    const run = newRun(projectId, allStories, selectedStories(project).length > 0, deps.now());
    this.#go(run, deps);
    return true;
  }

  /** Goes on from the failed or stopped step; nothing while it runs. */
  resume(projectId: string): boolean {
    const deps = this.#deps;
    const run = this.#view.runs[projectId];
    if (!deps || !run || run.status === "running") return false;
    this.#go(resumedRun(run), deps);
    return true;
  }

  cancel(projectId: string): void {
    const run = this.#view.runs[projectId];
    if (!run || run.status !== "running") return;
    this.#cancelled.add(run.id);
    const deps = this.#deps;
    if (!deps) return;
    for (const job of Object.values(deps.jobs())) {
      if (
        job.projectId === projectId &&
        job.status === "running" &&
        CANCELLED_KINDS.includes(job.kind)
      ) {
        deps.cancelJob(job.id);
      }
    }
  }

  /** Forgets a run that is not running. */
  dismiss(projectId: string): void {
    const run = this.#view.runs[projectId];
    if (!run || run.status === "running") return;
    const runs = { ...this.#view.runs };
    delete runs[projectId];
    const latest = this.#view.latest?.projectId === projectId ? undefined : this.#view.latest;
    this.#view = { ...this.#view, runs, latest };
    this.#notify();
  }

  #go(run: Run, deps: RunnerDeps): void {
    this.#cancelled.delete(run.id);
    this.#view = { ...this.#view, folded: false };
    this.#publish(run);
    void driveRun(
      run,
      deps,
      (next) => this.#publish(next),
      () => this.#cancelled.has(run.id),
    ).then((ended) => {
      // A run stopped before it chose a story leaves nothing worth keeping on the project.
      if (!(ended.status === "cancelled" && !ended.record.story)) {
        deps.update(ended.projectId, (p) => withRunRecord(p, ended.record));
      }
      this.onEnd?.(ended);
    });
  }
}

/** The app's one set of runs. */
export const magicRuns = new MagicRuns();
