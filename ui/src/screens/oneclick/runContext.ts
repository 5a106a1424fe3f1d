// What every step of a one-click run shares: the run as it stands (each change published), the
// project read afresh, waits on the job board that give up when the run is cancelled, and the
// stories and clips the run makes.
import { normalizeError, pageError, type PageError } from "../../bridge/errors";
import type { Job, JobKind } from "../../flow/tracker";
import type { Channel, Clip, Project, Ratio, StoryOption } from "../../lib/project/types";
import { optionStoryMode } from "../../lib/story/storyStep";
import type { Run, RunStep, StepId } from "./magicRules";

export const POLL_MS = 250;
export const APPEAR_MS = 4000;

/** The flow actions the run presses. */
export interface RunnerFlow {
  openProject(projectId: string): Promise<void>;
  setTranscriptionPaused(projectId: string, paused: boolean): Promise<void>;
  proposeStories(projectId: string): Promise<void>;
  buildStoryboards(projectId: string): Promise<void>;
  renderClip(projectId: string, clipId: string, ratio: Ratio): Promise<void>;
  renderReusable(projectId: string, clipId: string, ratio: Ratio): Promise<boolean>;
  autoPickBroll(projectId: string, clipId: string): Promise<void>;
  /**
   * The voice-over flows' "make every missing voice and picture" of a clip; until the app offers
   * it, a voice-over clip stops at `media` and is voiced on its storyboard.
   */
  voiceover?: { makeAll(projectId: string, clipId: string): Promise<void> };
}

/** One row of a clip's finishing choices, as the finish step lists them. */
export interface DecorationItem {
  id: string;
  label: string;
  value: string;
}

export interface RunnerDeps {
  flow: RunnerFlow;
  project(projectId: string): Project | undefined;
  channel(project: Project): Channel | undefined;
  jobs(): Readonly<Record<string, Job>>;
  paused(projectId: string): boolean;
  /** A change of the project that is never an undo step. */
  update(projectId: string, change: (project: Project) => Project): void;
  cancelJob(jobId: string): void;
  /** The clip's finishing choices with the channel's settings. */
  decorationItems(project: Project, channel: Channel, clip: Clip): Promise<DecorationItem[]>;
  sleep(ms: number): Promise<void>;
  now(): number;
}

export const FAILED_STEP = "ทำขั้นนี้ไม่สำเร็จ";
export const BOARD_HINT = "เปิดขั้น Storyboard แล้วลองใหม่";

/** The run was stopped: its step goes back to waiting and the run reads cancelled. */
export class RunCancelled extends Error {
  constructor() {
    super("cancelled");
  }
}

export const fail = (code: string, message: string, hint?: string): PageError =>
  pageError(code, message, hint ? { hint } : {});

export const withClip = (project: Project, clipId: string): Clip | undefined =>
  project.clips.find((c) => c.id === clipId);

/** The selected stories the run can make, in the project's story order. */
export function selectedStories(project: Project): StoryOption[] {
  return project.storyOptions.filter((o) => o.selected && o.ratios.length > 0 && !!o.concept);
}

export const isVoiceoverStory = (option: StoryOption) => optionStoryMode(option) === "footage-vo";

export const clipOfStory = (project: Project, option: StoryOption) =>
  project.clips.find((c) => c.storyOptionId === option.id);

export const voiceoverScenes = (clip: Clip): readonly unknown[] | undefined =>
  Array.isArray(clip.voiceover?.scenes) ? clip.voiceover.scenes : undefined;

/** A clip voiced by the AI over pictures, rather than cut from the creator's speech. */
export const isVoiceoverClip = (project: Project, clip: Clip): boolean => {
  if (clip.board) return false;
  if (clip.voiceover) return true;
  const option = project.storyOptions.find((o) => o.id === clip.storyOptionId);
  return !!option && isVoiceoverStory(option);
};

export const boardLength = (clip: Clip): number | undefined => {
  const total = clip.board?.totalSec;
  return typeof total === "number" && total > 0 ? total : undefined;
};

export class RunContext {
  /** The run as it stands; every change goes through `set`, which publishes it. */
  run: Run;
  readonly projectId: string;
  readonly allStories: boolean;
  readonly deps: RunnerDeps;
  readonly isCancelled: () => boolean;
  private readonly publish: (run: Run) => void;

  constructor(
    start: Run,
    deps: RunnerDeps,
    publish: (run: Run) => void,
    isCancelled: () => boolean,
  ) {
    this.run = start;
    this.projectId = start.projectId;
    this.allStories = start.allStories;
    this.deps = deps;
    this.publish = publish;
    this.isCancelled = isCancelled;
  }

  set(change: Partial<Run>) {
    this.run = { ...this.run, ...change };
    this.publish(this.run);
  }

  setStep(id: StepId, change: Partial<RunStep>) {
    this.set({ steps: this.run.steps.map((s) => (s.id === id ? { ...s, ...change } : s)) });
  }

  /** The step's line, shown on its row and kept in the run's record. */
  note(id: StepId, text: string) {
    this.setStep(id, { note: text });
    this.set({ record: { ...this.run.record, notes: { ...this.run.record.notes, [id]: text } } });
  }

  project(): Project {
    const found = this.deps.project(this.projectId);
    if (!found) throw fail("not_found", "ไม่พบโปรเจกต์นี้");
    return found;
  }

  /** A change of the project that is never an undo step. */
  update(change: (project: Project) => Project) {
    this.deps.update(this.projectId, change);
  }

  async waitFor<T>(check: () => T, limitMs?: number): Promise<T | undefined> {
    const until = limitMs === undefined ? undefined : this.deps.now() + limitMs;
    for (;;) {
      const value = check();
      if (value) return value;
      if (this.isCancelled()) throw new RunCancelled();
      if (until !== undefined && this.deps.now() >= until) return undefined;
      await this.deps.sleep(POLL_MS);
    }
  }

  jobsOf(kind: JobKind, key?: string): Job[] {
    return Object.values(this.deps.jobs())
      .filter(
        (j) =>
          j.projectId === this.projectId &&
          j.kind === kind &&
          (key === undefined || j.target === key),
      )
      .sort((a, b) => a.startedAt - b.startedAt);
  }

  /** Starts the job unless one runs, waits for it to show and then to end. */
  async runJob(
    kind: JobKind,
    key: string | undefined,
    start: () => Promise<unknown>,
  ): Promise<Job | undefined> {
    const before = this.jobsOf(kind, key);
    const running = before.find((j) => j.status === "running");
    const lastId = before.at(-1)?.id;
    if (!running) {
      // The action's own failure shows on its job; one that fails before any job shows as none.
      void start().catch(() => undefined);
    }
    const shown = await this.waitFor(() => {
      const all = this.jobsOf(kind, key);
      return running
        ? all.find((j) => j.id === running.id)
        : all.find((j) => j.id !== lastId && !before.some((b) => b.id === j.id));
    }, APPEAR_MS);
    if (!shown) return undefined;
    return this.waitFor(() => {
      const job = this.deps.jobs()[shown.id];
      return job && job.status !== "running" ? job : undefined;
    });
  }

  /** The job that ended well; none, a cancelled or a failed one end the step. */
  check(job: Job | undefined, error: PageError): Job {
    if (!job) throw error;
    if (job.status === "cancelled") throw new RunCancelled();
    if (job.status === "error") {
      throw job.error ?? fail("internal", FAILED_STEP);
    }
    return job;
  }

  /** One action per item; with several, a failed item becomes a note instead of the step's end. */
  async perItem<T>(
    items: readonly T[],
    action: (item: T) => Promise<string>,
    name: (item: T) => string,
  ): Promise<string> {
    const notes: string[] = [];
    let firstFailure: unknown;
    let succeeded = 0;
    for (const item of items) {
      try {
        notes.push(await action(item));
        succeeded += 1;
      } catch (error) {
        if (items.length === 1 || error instanceof RunCancelled) throw error;
        firstFailure ??= error;
        const message = normalizeError(error).message || "ทำไม่สำเร็จ";
        notes.push(`ข้าม "${name(item)}" (${message})`);
      }
    }
    if (succeeded === 0 && firstFailure !== undefined) throw firstFailure;
    return notes.length === 1 ? notes[0]! : notes.map((n, i) => `เรื่อง ${i + 1}: ${n}`).join(" · ");
  }

  /** The stories this run makes: every selected one, or the first. */
  storiesToMake(): StoryOption[] {
    const selected = selectedStories(this.project());
    return this.allStories ? selected : selected.slice(0, 1);
  }

  /** The clips the run made boards for, else the first selected story's clip. */
  runClips(): Clip[] {
    const p = this.project();
    const { record } = this.run;
    const ids = record.clipIds ?? (record.clipId ? [record.clipId] : []);
    const byRecord = ids.map((id) => withClip(p, id)).filter((c): c is Clip => !!c);
    if (byRecord.length > 0) return byRecord;
    const first = selectedStories(p)[0];
    const clip = first ? clipOfStory(p, first) : undefined;
    return clip ? [clip] : [];
  }

  /** A job of the clip (its id, or its id and a part) that was not there before. */
  newJobOf(kind: JobKind, clipId: string, before: ReadonlySet<string>): Job | undefined {
    return this.jobsOf(kind)
      .filter((j) => j.target === clipId || !!j.target?.startsWith(`${clipId}:`))
      .find((j) => !before.has(j.id) && j.status !== "running");
  }

  jobIds(kind: JobKind): Set<string> {
    return new Set(this.jobsOf(kind).map((j) => j.id));
  }
}
