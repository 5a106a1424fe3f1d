// The scene animations of the storyboard outside any screen: one record per scene key that keeps
// its run, versions and note while the dialog is closed (a run that ends then is applied at once
// with a toast), the queue that animates many scenes with at most three at a time, and the
// batch's status line. Runs are injected so the rules can be checked without the AI.
import type { AnimationVideo } from "../../bridge/animation";
import { errorText, isErrorRecord } from "../../bridge/errors";
import { thAnim } from "../../i18n/thAnim";
import type { AnimationDraft, AnimationRequest, MakeResult, Stage } from "./generate";
import { clampAnimationSec } from "./theme";

export type JobStatus = "idle" | "working" | "ready" | "error";

export interface AnimationResult {
  draft: AnimationDraft;
  video: AnimationVideo;
}

export interface AnimationVersion {
  result: AnimationResult;
  label: string;
}

/** How a result is applied to its scene; `label` is the undo step's. */
export type UseResult = (result: AnimationResult, how: { label: string; batch: boolean }) => void;

export interface AnimationJob {
  key: string;
  status: JobStatus;
  stage: { pct: number; text: string };
  result?: AnimationResult;
  note: string;
  versions: AnimationVersion[];
  cur: number;
  open: boolean;
  background: boolean;
  abort?: AbortController;
  onUse?: UseResult;
  label: string;
  /** The failure's message after a background failure (the chip's title). */
  error?: string;
}

export const MAX_VERSIONS = 20;
export const TOAST_MS = 4500;

const T = thAnim.jobs;

/** The tracked flow job of a run. */
export interface TrackedRun {
  progress(pct: number, message: string): void;
  finish(error?: unknown): void;
}

export interface JobHost {
  toast(text: string, tone: "ok" | "error"): void;
  /** A flow job of kind `animation` around one run of the record `key`. */
  track?(label: string, abort: AbortController, key: string): TrackedRun;
}

export type MakeFn = (
  input: AnimationRequest,
  options: {
    signal: AbortSignal;
    onStage: (stage: Stage, pct: number, message: string) => void;
  },
) => Promise<MakeResult>;

export interface SceneItem {
  key: string;
  label: string;
  input: AnimationRequest;
  onUse?: UseResult;
}

export interface RunOptions {
  /** The version's label ("สร้าง", "ทำใหม่", "ไอเดีย", "แก้: …", "ปรับเอง"), maybe from its result. */
  versionLabel: string | ((made: MakeResult) => string);
  /** The first stage text ("ส่งฉากให้ AI ออกแบบ" or "ส่งคำสั่งแก้ให้ AI"). */
  firstText?: string;
  /** Stage texts of the queue rather than the dialog. */
  queued?: boolean;
  /** Part of a batch: applied under the batch's one undo step. */
  batch?: boolean;
  make: MakeFn;
  /** The note the dialog shows after the run. */
  notes?: (made: MakeResult) => string;
}

const blank = (key: string, label: string): AnimationJob => ({
  key,
  status: "idle",
  stage: { pct: 0, text: "" },
  note: "",
  versions: [],
  cur: -1,
  open: false,
  background: false,
  label,
});

/** The overall percentage of a run: the AI's writing, then the render, then the rest. */
export function overallPct(stage: Stage | "other", pct: number): number {
  if (stage === "ai") return Math.round(0.55 * pct);
  if (stage === "render") return 55 + Math.round(0.35 * pct);
  return 92;
}

function defaultStageText(stage: Stage, queued: boolean): string {
  if (queued) return T.queueStage;
  if (stage === "ai") return T.aiStage;
  if (stage === "review") return T.reviewStage;
  return T.renderStage;
}

/** Versions after `cur` dropped, the new one appended, only the last twenty kept. */
export function appendVersion(
  versions: readonly AnimationVersion[],
  cur: number,
  next: AnimationVersion,
): { versions: AnimationVersion[]; cur: number } {
  const kept = [...versions.slice(0, cur + 1), next].slice(-MAX_VERSIONS);
  return { versions: kept, cur: kept.length - 1 };
}

/** The length of a scene's animation: its length (4 s when unknown) within 1.5–20 s. */
export const sceneAnimationSec = (sceneSec: number | undefined): number =>
  clampAnimationSec(typeof sceneSec === "number" && sceneSec > 0 ? sceneSec : 4);

/** A b-roll animation: the existing slot's length, else min(scene, 8). */
export const brollAnimationSec = (sceneSec: number, slotSec?: number): number =>
  clampAnimationSec(slotSec && slotSec > 0 ? slotSec : Math.min(sceneSec > 0 ? sceneSec : 4, 8));

export class AnimationJobs {
  #jobs = new Map<string, AnimationJob>();
  #listeners = new Set<() => void>();
  #host: JobHost;
  #version = 0;

  constructor(host: JobHost) {
    this.#host = host;
  }

  setHost(host: JobHost): void {
    this.#host = host;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  /** A number that changes with every change, for `useSyncExternalStore`. */
  version = (): number => this.#version;

  get(key: string): AnimationJob | undefined {
    return this.#jobs.get(key);
  }

  #publish(key: string, job: AnimationJob | undefined): void {
    if (job) this.#jobs.set(key, job);
    else this.#jobs.delete(key);
    this.#version += 1;
    for (const listener of this.#listeners) listener();
  }

  #patch(key: string, change: Partial<AnimationJob>): AnimationJob {
    const job = { ...(this.#jobs.get(key) ?? blank(key, "")), ...change };
    this.#publish(key, job);
    return job;
  }

  /** Shows the dialog on a record (made when there is none). */
  open(key: string, label: string, onUse?: UseResult): AnimationJob {
    const job = this.#jobs.get(key) ?? blank(key, label);
    return this.#patch(key, {
      ...job,
      label,
      open: true,
      background: false,
      ...(onUse ? { onUse } : {}),
    });
  }

  /** Hides the dialog: the record stays while it works or holds a background result. */
  close(key: string): void {
    const job = this.#jobs.get(key);
    if (!job) return;
    if (job.status === "working" || job.background) this.#patch(key, { open: false });
    else this.#publish(key, undefined);
  }

  /** Shows another version. */
  show(key: string, index: number): void {
    const job = this.#jobs.get(key);
    const version = job?.versions[index];
    if (!job || !version) return;
    this.#patch(key, { cur: index, result: version.result });
  }

  cancel(key: string): void {
    this.#jobs.get(key)?.abort?.abort();
  }

  /** Applies the shown result to its scene, as from the dialog's "use" button. */
  use(key: string): boolean {
    const job = this.#jobs.get(key);
    if (!job?.result || !job.onUse) return false;
    job.onUse(job.result, { label: T.usedOne(job.label), batch: false });
    this.#host.toast(T.usedToast(job.label), "ok");
    return true;
  }

  /** Runs one generation for a scene; true when it gave a result. */
  async run(item: SceneItem, options: RunOptions): Promise<boolean> {
    const abort = new AbortController();
    const previous = this.#jobs.get(item.key) ?? blank(item.key, item.label);
    this.#patch(item.key, {
      ...previous,
      label: item.label,
      ...(item.onUse ? { onUse: item.onUse } : {}),
      status: "working",
      stage: { pct: 2, text: options.firstText ?? T.firstNew },
      note: "",
      abort,
      background: false,
      error: undefined,
    });
    const tracked = this.#host.track?.(T.jobLabel(item.label), abort, item.key);
    const holds = () => this.#jobs.get(item.key)?.abort === abort;
    try {
      const made = await options.make(item.input, {
        signal: abort.signal,
        onStage: (stage, pct, message) => {
          if (!holds()) return;
          const overall = overallPct(stage, pct);
          const text = message || defaultStageText(stage, options.queued === true);
          this.#patch(item.key, { stage: { pct: overall, text } });
          tracked?.progress(overall, text);
        },
      });
      if (abort.signal.aborted) throw { code: "cancelled", message: "" };
      tracked?.finish();
      if (!holds()) return true;
      const job = this.#jobs.get(item.key)!;
      const result: AnimationResult = { draft: made.draft, video: made.video };
      const label =
        typeof options.versionLabel === "function"
          ? options.versionLabel(made)
          : options.versionLabel;
      const next = appendVersion(job.versions, job.cur, { result, label });
      const note = options.notes?.(made) ?? "";
      const done = this.#patch(item.key, {
        ...next,
        result,
        status: "ready",
        stage: { pct: 100, text: "" },
        note,
        abort: undefined,
      });
      if (!done.open) {
        done.onUse?.(result, {
          label: options.batch ? T.usedBatch : T.usedClosed(done.label),
          batch: options.batch === true,
        });
        this.#patch(item.key, { background: true });
        this.#host.toast(T.doneToast(done.label), "ok");
      }
      return true;
    } catch (error) {
      const cancelled =
        abort.signal.aborted || (isErrorRecord(error) && error.code === "cancelled");
      tracked?.finish(cancelled ? { code: "cancelled", message: T.cancelled } : error);
      if (!holds()) return false;
      const job = this.#jobs.get(item.key)!;
      if (cancelled) {
        this.#patch(item.key, {
          status: job.result ? "ready" : "idle",
          stage: { pct: 0, text: "" },
          abort: undefined,
        });
        return false;
      }
      const message = errorText(error);
      const failed = this.#patch(item.key, {
        status: "error",
        stage: { pct: 0, text: "" },
        note: message,
        abort: undefined,
      });
      if (!failed.open) {
        this.#patch(item.key, { background: true, error: message });
        this.#host.toast(T.failedToast(failed.label, message), "error");
      }
      return false;
    }
  }

  // -------------------------------------------------------------------------------------------
  // The queue

  #waiting: { item: SceneItem; options: RunOptions; resolve: (ok: boolean | null) => void }[] = [];
  #running = new Set<string>();
  #concurrency = 3;

  queueState(): { pending: number; running: number; keys: string[] } {
    return {
      pending: this.#waiting.length,
      running: this.#running.size,
      keys: [...this.#waiting.map((w) => w.item.key), ...this.#running],
    };
  }

  isQueued(key: string): boolean {
    return this.#waiting.some((w) => w.item.key === key);
  }

  #pump(): void {
    while (this.#running.size < this.#concurrency && this.#waiting.length > 0) {
      const next = this.#waiting.shift()!;
      this.#running.add(next.item.key);
      this.#version += 1;
      void this.run(next.item, next.options).then(
        (ok) => {
          this.#running.delete(next.item.key);
          next.resolve(ok);
          this.#pump();
        },
        () => {
          this.#running.delete(next.item.key);
          next.resolve(false);
          this.#pump();
        },
      );
    }
    for (const listener of this.#listeners) listener();
  }

  /**
   * Animates many scenes, at most `concurrency` at a time. Each finished concept joins the
   * batch's list; later items get up to six neighbours: their own first, then the batch's.
   */
  async animateAll(
    items: readonly SceneItem[],
    options: Omit<RunOptions, "batch" | "queued"> & { concurrency?: number },
  ): Promise<{ ok: number; failed: number }> {
    this.#concurrency = Math.max(1, options.concurrency ?? 3);
    const batchConcepts: { key: string; label: string; concept: string }[] = [];
    let ok = 0;
    let failed = 0;
    const conceptOf = (result: AnimationResult) => {
      const sheet = result.draft.concept;
      const c = sheet?.concepts[sheet.pick];
      return c
        ? [c.title, [c.layout, c.motion].filter(Boolean).join(" · ")].filter(Boolean).join(" — ")
        : "";
    };
    const waits = items.map(
      (item) =>
        new Promise<void>((resolve) => {
          const queuedItem: SceneItem = {
            ...item,
            get input() {
              const own = item.input.neighbours ?? [];
              const others = batchConcepts
                .filter((c) => c.key !== item.key)
                .map((c) => ({ label: c.label, concept: c.concept }));
              return { ...item.input, neighbours: [...own, ...others].slice(0, 6) };
            },
          };
          this.#waiting.push({
            item: queuedItem,
            options: { ...options, batch: true, queued: true },
            resolve: (result) => {
              if (result === true) {
                ok += 1;
                const job = this.#jobs.get(item.key);
                const concept = job?.result ? conceptOf(job.result) : "";
                if (concept) batchConcepts.push({ key: item.key, label: item.label, concept });
              } else if (result === false) failed += 1;
              resolve();
            },
          });
        }),
    );
    this.#pump();
    await Promise.all(waits);
    return { ok, failed };
  }

  /** Drops the waiting items (neither success nor failure); running ones go on. */
  cancelQueue(): void {
    const dropped = this.#waiting.splice(0);
    for (const entry of dropped) entry.resolve(null);
    this.#version += 1;
    for (const listener of this.#listeners) listener();
  }
}

// ---------------------------------------------------------------------------------------------
// Batch status

export type BatchView =
  | { kind: "running"; finished: number; total: number; pct: number; queued: number }
  | { kind: "finished"; ok: number; failed: number };

/**
 * The status of a clip's scenes in a batch: working items with their percentage, queued ones as
 * not finished, ready ones done once they have more versions than `baseline` counted.
 */
export function batchStatus(
  jobs: Pick<AnimationJobs, "get" | "isQueued">,
  keys: readonly string[],
  baseline: Readonly<Record<string, number>>,
): BatchView | undefined {
  if (keys.length === 0) return undefined;
  let done = 0;
  let failed = 0;
  let working = 0;
  let workingPct = 0;
  let queued = 0;
  for (const key of keys) {
    const job = jobs.get(key);
    if (jobs.isQueued(key)) queued += 1;
    else if (job?.status === "working") {
      working += 1;
      workingPct += job.stage.pct;
    } else if (job?.status === "error") failed += 1;
    else if (job && job.versions.length > (baseline[key] ?? 0)) done += 1;
  }
  const total = keys.length;
  if (working > 0 || queued > 0) {
    return {
      kind: "running",
      finished: done + failed,
      total,
      pct: Math.round(((done + failed) * 100 + workingPct) / total),
      queued,
    };
  }
  if (done + failed === 0) return undefined;
  return { kind: "finished", ok: done, failed };
}

/** The line of a batch view. */
export function batchLine(view: BatchView): string {
  if (view.kind === "running") return T.batchRunning(view.finished, view.total, view.pct);
  if (view.ok === 0) return T.batchFailedAll(view.failed);
  return T.batchDone(view.ok) + (view.failed > 0 ? T.batchFailedSome(view.failed) : "");
}

/** A scene's chip: its progress while working, or its background failure. */
export function sceneChip(
  job: AnimationJob | undefined,
): { text: string; title?: string } | undefined {
  if (!job) return undefined;
  if (job.status === "working") return { text: T.chipWorking(job.stage.pct) };
  if (job.status === "error" && job.background) {
    return { text: T.chipFailed, ...(job.error ? { title: job.error } : {}) };
  }
  return undefined;
}
