// The preview proxy queue: the back end makes light copies of footage files for the players,
// a quick tier first and then the full one, one or two at a time, files a player is about to
// play first. One queue per page (inside the desktop shell), living until the page reloads.
import { normalizeError } from "../../bridge/errors";
import { onJobProgress, type ProgressEvent } from "../../bridge/jobs";
import { mediaCancel } from "../../bridge/media";
import type { ProxyReply } from "../../bridge/media";
import { mediaProxy } from "../../bridge/mediaSources";

export type ProxyTier = "quick" | "full";

export interface ProxyEntry {
  status: "building" | "ready" | "error" | "cancelled";
  pct: number;
  stage: ProxyTier;
  queued: boolean;
  jobId?: string;
  message?: string;
  quick?: string;
  path?: string;
  fresh?: boolean;
  error?: string;
}

interface QueueItem {
  folder: string;
  hash: string;
  tier: ProxyTier;
}

export interface ProxyQueueDeps {
  proxy: (
    folder: string,
    hash: string,
    jobId: string,
    tier: ProxyTier,
    foreground: boolean,
  ) => Promise<ProxyReply>;
  cancel: (jobId: string) => Promise<unknown>;
  onProgress: (jobId: string, handler: (progress: ProgressEvent) => void) => () => void;
  /** Logical processors, when the machine reports them. */
  processors: () => number | undefined;
  /** Whether the page is visible and has the focus. */
  foreground: () => boolean;
}

const keyOf = (folder: string, hash: string) => `${folder}\n${hash}`;

export class ProxyQueue {
  readonly #deps: ProxyQueueDeps;
  readonly #entries = new Map<string, ProxyEntry>();
  readonly #queue: QueueItem[] = [];
  readonly #snapshots = new Map<string, Readonly<Record<string, ProxyEntry>>>();
  readonly #listeners = new Set<() => void>();
  #prioritised = new Set<string>();
  #running = 0;
  #sequence = 0;

  constructor(deps: ProxyQueueDeps) {
    this.#deps = deps;
  }

  get slots(): number {
    return (this.#deps.processors() ?? 1) >= 8 ? 2 : 1;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  /** Hash → entry of a folder; the same object until that folder changes. */
  snapshot(folder: string): Readonly<Record<string, ProxyEntry>> {
    let found = this.#snapshots.get(folder);
    if (!found) {
      const made: Record<string, ProxyEntry> = {};
      const prefix = `${folder}\n`;
      for (const [key, entry] of this.#entries) {
        if (key.startsWith(prefix)) made[key.slice(prefix.length)] = entry;
      }
      found = made;
      this.#snapshots.set(folder, found);
    }
    return found;
  }

  get(folder: string, hash: string): ProxyEntry | undefined {
    return this.#entries.get(keyOf(folder, hash));
  }

  #set(folder: string, hash: string, entry: ProxyEntry | undefined): void {
    const key = keyOf(folder, hash);
    if (entry) this.#entries.set(key, entry);
    else this.#entries.delete(key);
    this.#snapshots.delete(folder);
    for (const listener of [...this.#listeners]) listener();
  }

  ensure(folder: string, hashes: readonly string[]): void {
    for (const hash of hashes) {
      if (this.#entries.has(keyOf(folder, hash))) continue;
      this.#set(folder, hash, { status: "building", pct: 0, stage: "quick", queued: true });
      this.#queue.push({ folder, hash, tier: "quick" });
    }
    this.#pump();
  }

  prioritize(folder: string, hashes: readonly string[]): void {
    const next = new Set(hashes.map((hash) => keyOf(folder, hash)));
    const same =
      next.size === this.#prioritised.size && [...next].every((key) => this.#prioritised.has(key));
    if (!same) this.#prioritised = next;
  }

  retry(folder: string, hash: string): void {
    const entry = this.get(folder, hash);
    if (!entry || (entry.status !== "error" && entry.status !== "cancelled")) return;
    const tier: ProxyTier = entry.quick ? "full" : "quick";
    this.#set(folder, hash, {
      status: "building",
      pct: 0,
      stage: tier,
      queued: true,
      ...(entry.quick ? { quick: entry.quick } : {}),
    });
    this.#queue.push({ folder, hash, tier });
    this.#pump();
  }

  cancel(folder: string, hash: string): void {
    const entry = this.get(folder, hash);
    if (!entry || entry.status !== "building") return;
    for (let i = this.#queue.length - 1; i >= 0; i -= 1) {
      const item = this.#queue[i];
      if (item.folder === folder && item.hash === hash) this.#queue.splice(i, 1);
    }
    if (entry.jobId && !entry.queued) void this.#deps.cancel(entry.jobId).catch(() => undefined);
    this.#set(folder, hash, {
      status: "cancelled",
      pct: 0,
      stage: entry.stage,
      queued: false,
      ...(entry.quick ? { quick: entry.quick } : {}),
    });
  }

  forgetFinished(): void {
    for (const [key, entry] of [...this.#entries]) {
      if (entry.status !== "building") this.#entries.delete(key);
    }
    this.#snapshots.clear();
    for (const listener of [...this.#listeners]) listener();
  }

  #take(): QueueItem | undefined {
    let best = -1;
    let bestScore = Infinity;
    this.#queue.forEach((item, index) => {
      const score =
        (this.#prioritised.has(keyOf(item.folder, item.hash)) ? 0 : 2) +
        (item.tier === "quick" ? 0 : 1);
      if (score < bestScore) {
        best = index;
        bestScore = score;
      }
    });
    return best < 0 ? undefined : this.#queue.splice(best, 1)[0];
  }

  #pump(): void {
    while (this.#running < this.slots && this.#queue.length > 0) {
      const item = this.#take();
      if (item) this.#start(item);
    }
  }

  #start({ folder, hash, tier }: QueueItem): void {
    this.#sequence += 1;
    const jobId = `proxy-${hash.slice(0, 12)}-${this.#sequence}`;
    const before = this.get(folder, hash);
    this.#set(folder, hash, {
      status: "building",
      pct: 0,
      stage: tier,
      queued: false,
      jobId,
      ...(before?.quick ? { quick: before.quick } : {}),
    });
    this.#running += 1;
    const unlisten = this.#deps.onProgress(jobId, (progress) => {
      const entry = this.get(folder, hash);
      if (progress.phase !== "proxy" || entry?.jobId !== jobId || entry.status !== "building")
        return;
      this.#set(folder, hash, {
        ...entry,
        pct: progress.pct,
        ...(progress.message ? { message: progress.message } : {}),
      });
    });
    const current = () => {
      const entry = this.get(folder, hash);
      return entry?.jobId === jobId && entry.status === "building" ? entry : undefined;
    };
    this.#deps
      .proxy(folder, hash, jobId, tier, this.#deps.foreground())
      .then(
        (reply) => {
          const entry = current();
          if (!entry) return;
          const fresh = !reply.cached;
          if ((reply.tier ?? "full") === "quick") {
            this.#set(folder, hash, {
              status: "building",
              pct: 0,
              stage: "full",
              queued: true,
              quick: reply.path,
              fresh,
            });
            this.#queue.push({ folder, hash, tier: "full" });
          } else {
            this.#set(folder, hash, {
              status: "ready",
              pct: 100,
              stage: "full",
              queued: false,
              path: reply.path,
              fresh,
              ...(entry.quick ? { quick: entry.quick } : {}),
            });
          }
        },
        (thrown: unknown) => {
          const entry = current();
          if (!entry) return;
          const error = normalizeError(thrown);
          const kept = entry.quick ? { quick: entry.quick } : {};
          this.#set(
            folder,
            hash,
            error.code === "cancelled"
              ? { status: "cancelled", pct: 0, stage: entry.stage, queued: false, ...kept }
              : {
                  status: "error",
                  pct: 0,
                  stage: entry.stage,
                  queued: false,
                  error: error.message,
                  ...kept,
                },
          );
        },
      )
      .finally(() => {
        unlisten();
        this.#running -= 1;
        this.#pump();
      });
  }
}

/** The file a player plays: the full proxy when ready, else the quick one, else the original. */
export function playablePath(
  entry: ProxyEntry | undefined,
  original: string,
): { path: string; original: boolean } {
  if (entry?.status === "ready" && entry.path) return { path: entry.path, original: false };
  if (entry?.quick) return { path: entry.quick, original: false };
  return { path: original, original: true };
}

export interface ProxySummary {
  done: number;
  total: number;
  pct: number;
}

/** How far the builds are, over a snapshot (optionally some hashes); null when none builds. */
export function proxySummary(
  snapshot: Readonly<Record<string, ProxyEntry>>,
  hashes?: readonly string[],
): ProxySummary | null {
  const keys = hashes ?? Object.keys(snapshot);
  let total = 0;
  let done = 0;
  let weight = 0;
  let building = false;
  for (const hash of keys) {
    const entry = snapshot[hash];
    if (!entry || entry.status === "error" || entry.status === "cancelled") continue;
    total += 1;
    if (entry.status === "ready") {
      done += 1;
      weight += 1;
      continue;
    }
    building = true;
    const p = entry.queued ? 0 : Math.min(1, Math.max(0, entry.pct / 100));
    weight += entry.stage === "full" || entry.quick ? 0.25 + 0.75 * p : 0.25 * p;
  }
  if (!building || total === 0) return null;
  return { done, total, pct: Math.floor((100 * weight) / total) };
}

let pageQueue: ProxyQueue | undefined;

/** The page's queue, made on first use. */
export function proxyQueue(): ProxyQueue {
  pageQueue ??= new ProxyQueue({
    proxy: (folder, hash, jobId, tier, foreground) =>
      mediaProxy(folder, hash, jobId, tier, foreground),
    cancel: mediaCancel,
    onProgress: onJobProgress,
    processors: () =>
      typeof navigator === "undefined" ? undefined : navigator.hardwareConcurrency,
    foreground: () =>
      typeof document !== "undefined" &&
      document.visibilityState === "visible" &&
      document.hasFocus(),
  });
  return pageQueue;
}

// ---------------------------------------------------------------------------------------------
// Page services over the queue

interface FootageWithMedia {
  media?: { hash: string; width: number };
  sourceState?: string;
}

const EMPTY: Readonly<Record<string, ProxyEntry>> = Object.freeze({});

/**
 * The proxy states of a project: inside the shell every footage file with a picture whose source
 * has not changed is ensured, and the folder's snapshot answered; outside the shell nothing.
 */
export function projectProxies(
  folder: string | null,
  footage: readonly FootageWithMedia[],
  inShell: boolean,
): Readonly<Record<string, ProxyEntry>> {
  if (!inShell || !folder) return EMPTY;
  const queue = proxyQueue();
  queue.ensure(
    folder,
    footage
      .filter((item) => item.media && item.media.width > 0 && item.sourceState !== "changed")
      .map((item) => item.media!.hash),
  );
  return queue.snapshot(folder);
}

/** Serves these files first (the set of unique hashes, sorted). */
export function prioritizeProxies(
  folder: string,
  hashes: readonly string[],
  inShell: boolean,
): void {
  if (inShell) proxyQueue().prioritize(folder, [...new Set(hashes)].sort());
}

const reportedFallbacks = new Set<string>();

/** Sends `preview_fallback` the first time a file is played from the original this page load. */
export function reportFallback(
  folder: string,
  hash: string,
  screen: string,
  send: (name: string, params: Record<string, unknown>) => void,
): void {
  const key = keyOf(folder, hash);
  if (reportedFallbacks.has(key)) return;
  reportedFallbacks.add(key);
  send("preview_fallback", { screen, count: 1 });
}
