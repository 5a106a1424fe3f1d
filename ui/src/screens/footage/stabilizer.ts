// Shake removal of the footage, one clip at a time while the footage step is open: the first
// clip that still needs the analysis is sent to the back end, its answer is kept on the clip,
// and a failure is remembered for that clip and mode so the same request is not repeated
// (changing the mode asks again).
import { useEffect, useMemo, useSyncExternalStore } from "react";
import { normalizeError } from "../../bridge/errors";
import { newJobId } from "../../bridge/jobs";
import { mediaStabilize, type StabilizeResult } from "../../bridge/media";
import { BackendJob } from "../../flow/follow";
import { thFootage } from "../../i18n/thFootage";
import { stabilizeMode, stabilizeNeedsAnalysis } from "../../lib/output/plan";
import type { FootageItem } from "../../lib/project/types";

export const STABILIZE_FAILED = thFootage.stabilize.failed;

export interface StabilizeState {
  running: { id: string; pct: number } | null;
  /** Failure messages by "<clip id>:<mode>". */
  errors: Readonly<Record<string, string>>;
}

export function failureKey(item: FootageItem, channelRule: unknown): string {
  return `${item.id}:${stabilizeMode(item, channelRule)}`;
}

/** The first clip, in list order, that needs the analysis and has not failed in its mode here. */
export function stabilizeCandidate(
  footage: readonly FootageItem[],
  channelRule: unknown,
  failed: Readonly<Record<string, string>>,
): FootageItem | null {
  return (
    footage.find(
      (item) =>
        !!item.media?.hash &&
        stabilizeNeedsAnalysis(item, channelRule) &&
        !(failureKey(item, channelRule) in failed),
    ) ?? null
  );
}

/** A followed job: its cancel, and the end of the following once its command has answered. */
export interface FollowedStabilize {
  cancel(): void;
  stop(): void;
}

export interface StabilizerDeps {
  stabilize: (dir: string, hash: string, mode: "auto" | "on", jobId: string) => Promise<unknown>;
  follow: (jobId: string, handler: (phase: string, pct: number) => void) => FollowedStabilize;
  /** Keeps the analysis on the clip (the runner never writes the project itself). */
  store: (itemId: string, stab: Record<string, unknown>) => void;
}

/** The runner's calls through the shell. */
export const stabilizerDeps = (store: StabilizerDeps["store"]): StabilizerDeps => ({
  stabilize: mediaStabilize,
  follow: (jobId, handler) => new BackendJob(jobId, (p) => handler(p.phase, p.pct)),
  store,
});

export class Stabilizer {
  #state: StabilizeState = { running: null, errors: {} };
  #listeners = new Set<() => void>();
  #job: { id: string; followed: FollowedStabilize } | null = null;
  #closed = false;

  constructor(
    private readonly folder: string,
    private readonly deps: StabilizerDeps,
  ) {}

  get state(): StabilizeState {
    return this.#state;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  #set(next: StabilizeState) {
    this.#state = next;
    for (const listener of this.#listeners) listener();
  }

  /** Starts the next candidate when idle; the caller calls it again whenever the footage changes. */
  next(footage: readonly FootageItem[], channelRule: unknown): void {
    if (this.#closed || this.#state.running) return;
    const item = stabilizeCandidate(footage, channelRule, this.#state.errors);
    if (!item) return;
    const mode = stabilizeMode(item, channelRule) as "auto" | "on";
    const key = failureKey(item, channelRule);
    const jobId = newJobId("stab");
    this.#set({ ...this.#state, running: { id: item.id, pct: 0 } });
    const followed = this.deps.follow(jobId, (phase, pct) => {
      const running = this.#state.running;
      if (phase !== "stabilize" || this.#job?.id !== jobId || !running) return;
      this.#set({ ...this.#state, running: { ...running, pct: Math.round(pct) } });
    });
    this.#job = { id: jobId, followed };
    const finish = (errors: StabilizeState["errors"]) => {
      followed.stop();
      if (this.#job?.id === jobId) this.#job = null;
      this.#set({ running: null, errors });
    };
    this.deps.stabilize(this.folder, item.media.hash, mode, jobId).then(
      (reply) => {
        const result = reply as StabilizeResult;
        if (!this.#closed) {
          this.deps.store(item.id, {
            mode,
            apply: result.apply,
            shake: Math.round(result.shake * 1000) / 1000,
            zoom: result.zoom,
            full: result.full,
          });
        }
        finish(this.#state.errors);
      },
      (error: unknown) => {
        const failure = normalizeError(error);
        finish(
          failure.code === "cancelled"
            ? this.#state.errors
            : { ...this.#state.errors, [key]: failure.message || STABILIZE_FAILED },
        );
      },
    );
  }

  /** Leaving the screen: the running job is cancelled and nothing new starts. */
  close(): void {
    this.#closed = true;
    this.#job?.followed.cancel();
  }
}

const IDLE: StabilizeState = { running: null, errors: {} };

/** The screen's runner: one per project folder, fed with the footage as it changes. */
export function useStabilizer(
  folder: string | null,
  enabled: boolean,
  footage: readonly FootageItem[],
  channelRule: unknown,
  store: StabilizerDeps["store"],
): StabilizeState {
  const runner = useMemo(
    () => (folder && enabled ? new Stabilizer(folder, stabilizerDeps(store)) : null),
    [folder, enabled],
  );
  useEffect(() => (runner ? () => runner.close() : undefined), [runner]);
  const state = useSyncExternalStore(runner?.subscribe ?? noSubscribe, () => runner?.state ?? IDLE);
  useEffect(() => {
    runner?.next(footage, channelRule);
  }, [runner, footage, channelRule, state.running]);
  return state;
}

const noSubscribe = () => () => undefined;
