// Previews the page waits for, each fetched under a job the page names so that an abandoned one
// is stopped with `media_cancel` instead of running on to its deadline. Callers asking for the
// same preview while it is fetched share it: the job is cancelled once the last caller that can
// leave has left (its signal aborted); a caller without a signal never leaves.
import { newJobId, type JobPrefix } from "./jobs";
import { mediaCancel } from "./media";

interface Running {
  jobId: string;
  users: number;
  abandoned: boolean;
}

export class PreviewJobs {
  readonly #running = new Map<string, Running>();
  readonly #prefix: JobPrefix;
  readonly #cancel: (jobId: string) => Promise<unknown>;

  constructor(prefix: JobPrefix, cancel: (jobId: string) => Promise<unknown> = mediaCancel) {
    this.#prefix = prefix;
    this.#cancel = cancel;
  }

  /**
   * Runs `call` under a new job for `key`. `abandoned` tells a call still waiting for its turn
   * that every caller has left, so it need not start.
   */
  start<T>(key: string, call: (jobId: string, abandoned: () => boolean) => Promise<T>): Promise<T> {
    const entry: Running = { jobId: newJobId(this.#prefix), users: 0, abandoned: false };
    this.#running.set(key, entry);
    return call(entry.jobId, () => entry.abandoned).finally(() => {
      if (this.#running.get(key) === entry) this.#running.delete(key);
    });
  }

  /** One more caller waits for the fetch of `key` under way (none: nothing to follow). */
  join(key: string, signal?: AbortSignal): void {
    const entry = this.#running.get(key);
    if (!entry) return;
    if (!signal) {
      entry.users = Number.POSITIVE_INFINITY;
      return;
    }
    entry.users += 1;
    const leave = () => {
      entry.users -= 1;
      if (entry.users > 0 || this.#running.get(key) !== entry) return;
      this.#running.delete(key);
      entry.abandoned = true;
      void this.#cancel(entry.jobId).catch(() => undefined);
    };
    if (signal.aborted) leave();
    else signal.addEventListener("abort", leave, { once: true });
  }
}
