// What every tool works with: the live project store, the flow's job board and operations, where
// the page runs, and the helpers the tools share (the confirmation of costly steps, starting a
// tool job, waiting for the store to show a change).
import { errorText } from "../../../bridge/errors";
import type { Job, JobKind } from "../../../flow/tracker";
import { runningJobOf } from "../../../flow/tracker";
import { thMcp } from "../../../i18n/thMcp";
import type { Project, Ratio, StartMode } from "../../project/types";
import type { StoreState, UndoScope, UpdateOptions } from "../../../store/types";
import type { Args } from "./args";
import { findProject } from "./project";
import { nextToolJobId, type ToolJob, ToolJobs } from "./jobs";

/** The store operations the tools use. */
export interface ToolStore {
  readonly state: StoreState;
  createProject(channelId: string, startMode: StartMode, title?: string): string;
  updateProject(id: string, change: (project: Project) => Project, options?: UpdateOptions): void;
  openScope(projectId: string, label: string, options?: { toast?: boolean }): UndoScope;
  projectDir(id: string): Promise<string | null>;
}

/** The flow's operations the tools start. */
export interface ToolFlow {
  planFromPaste(projectId: string, text: string): Promise<string>;
  synthesize(projectId: string, clipId: string, only?: string[]): Promise<boolean>;
  visuals(projectId: string, clipId: string, only?: string[], kind?: string): Promise<boolean>;
  pickAndImport(projectId: string): Promise<void>;
  renderClip(projectId: string, clipId: string, ratio: Ratio): Promise<void>;
  saveRender(projectId: string, clipId: string, ratio: Ratio): Promise<string | null>;
  saveSrt(projectId: string, clipId: string, ratio: Ratio): Promise<string | null>;
}

export interface ToolBoard {
  getView(): { jobs: Readonly<Record<string, Job>> };
  cancel(jobId: string): void;
}

/** One animation of the queue: its key, label and what it is asked to animate. */
export interface AnimationItem {
  key: string;
  label: string;
  input: unknown;
  /** Applies a finished animation to its scene. */
  apply(result: unknown): void;
}

/** The page's animation queue (a few scenes at a time), as the tools drive it. */
export interface AnimationQueue {
  /** Animates every item; `onSettled` runs once per item as it ends. */
  animate(items: readonly AnimationItem[], onSettled: () => void): Promise<void>;
  /** Drops the items still waiting. */
  cancelQueue(): void;
  /** Applies a finished run's result: the scene's picture (a change of the project). */
  visualOf(result: unknown): Record<string, unknown>;
}

/** A picture pasted into the chat panel. */
export interface PastedImage {
  id: string;
  path: string;
}

export interface ToolHost {
  store: ToolStore;
  board: ToolBoard;
  flow: ToolFlow;
  inShell: boolean;
  /** The animation queue, loaded with the first animation. */
  animations(): Promise<AnimationQueue>;
  /** The chat panel's pasted pictures; absent for MCP callers. */
  pastedImages?: () => readonly PastedImage[];
  /** Reads a pasted picture's size and kind. */
  probeImage?: (path: string) => Promise<{ width: number; height: number }>;
  now?: () => number;
  sleep?: (ms: number) => Promise<void>;
}

export interface JobSpec {
  tool: string;
  kinds: readonly JobKind[];
  projectId: string;
  target?: string;
  result?: () => unknown;
  progress?: () => { percent: number; message: string };
}

const POLL_MS = 25;
export const STORE_WAIT_MS = 4000;
export const PICKER_WAIT_MS = 1500;

const defaultSleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export class ToolContext {
  readonly host: ToolHost;
  readonly jobs = new ToolJobs();
  readonly now: () => number;
  readonly #sleep: (ms: number) => Promise<void>;

  constructor(host: ToolHost) {
    this.host = host;
    this.now = host.now ?? Date.now;
    this.#sleep = host.sleep ?? defaultSleep;
  }

  project(id: string): Project {
    return findProject(this.host.store.state.projects, id);
  }

  /** One change: an undo step with its label, or silent without one. */
  update(projectId: string, change: (project: Project) => Project, label?: string): void {
    this.host.store.updateProject(
      projectId,
      change,
      label ? { history: true, label } : { history: false },
    );
  }

  /**
   * The answer of a costly step before the user agreed: null once `confirm` is exactly true,
   * else the note the caller shows the user.
   */
  confirmFirst(
    args: Args,
    cost: string,
    extra: Record<string, unknown> = {},
  ): Record<string, unknown> | null {
    if (args.confirm === true) return null;
    return { needs_confirm: true, message: cost + thMcp.confirmTail, ...extra };
  }

  /**
   * Registers a tool job. A flow job of its kinds already running for the project (and target)
   * is followed rather than started again; otherwise `start` runs and its outcome settles the job.
   */
  startJob(spec: JobSpec, start: () => Promise<unknown>): string {
    const job: ToolJob = { ...spec, id: nextToolJobId(), startedAt: this.now() };
    const jobs = this.host.board.getView().jobs;
    const running = spec.kinds
      .map((kind) => runningJobOf(jobs, spec.projectId, kind, spec.target))
      .find((found) => found !== undefined);
    this.jobs.add(job);
    // A job with its own progress (animations) cannot follow another run.
    if (running && !spec.progress) {
      job.startedAt = running.startedAt;
      job.outcome = { ok: true, value: null };
      return job.id;
    }
    void Promise.resolve()
      .then(start)
      .then(
        (value) => (job.outcome = { ok: true, value }),
        (error: unknown) => (job.outcome = { ok: false, error: errorText(error) }),
      );
    return job.id;
  }

  /** Polls until `check` holds, for at most `limitMs`; whether it did. */
  async waitFor(check: () => boolean, limitMs = STORE_WAIT_MS): Promise<boolean> {
    const end = this.now() + limitMs;
    for (;;) {
      if (check()) return true;
      if (this.now() >= end) return false;
      await this.#sleep(POLL_MS);
    }
  }
}
