// Matte previews of the scene player: for each b-roll slot with a cut-out speaker, the back end
// renders a short preview of the speaker over the b-roll. Finished results are kept for the
// page's life by request key; one preview renders at a time; new slot lists settle for 700 ms
// before they reach the queue, and a slot that changed or left while it rendered is cancelled.
import type { MattePreviewRequest, MattePreviewResult } from "../../bridge/broll";
import { thBoard } from "../../i18n/thBoard";

export type MatteStatus = "waiting" | "running" | "ready" | "error";

export interface MatteState {
  key: string;
  status: MatteStatus;
  pct: number;
  message: string;
  result?: MattePreviewResult;
}

/** One slot that wants a preview. */
export interface MatteSlot {
  id: string;
  request: MattePreviewRequest;
}

export interface MatteQueueDeps {
  preview(request: MattePreviewRequest, jobId: string): Promise<MattePreviewResult>;
  cancel(jobId: string): void;
  onProgress(jobId: string, handler: (pct: number, message?: string) => void): () => void;
  isCancelled(error: unknown): boolean;
  errorText(error: unknown): string;
  now?(): number;
}

export const MATTE_DEBOUNCE_MS = 700;
const DEFAULT_ZOOM = 1.15;

const ms3 = (v: number) => Math.round(v * 1000);

/** The key of a preview request: every input that changes the picture, joined by "|". */
export function matteKey(r: MattePreviewRequest): string {
  return [
    r.sourcePath,
    ms3(r.start),
    ms3(r.end),
    r.brollPath,
    r.zoom ?? DEFAULT_ZOOM,
    r.width,
    r.height,
    r.fit ?? "crop-center",
  ].join("|");
}

// Finished previews, for the page's life.
const finished = new Map<string, MattePreviewResult>();
let jobCounter = 0;

export class MatteQueue {
  #deps: MatteQueueDeps;
  #slots: MatteSlot[] = [];
  #states = new Map<string, MatteState>();
  #running: { slotId: string; key: string; jobId: string; off: () => void } | null = null;
  #timer: ReturnType<typeof setTimeout> | null = null;
  #listeners = new Set<() => void>();
  #closed = false;

  constructor(deps: MatteQueueDeps) {
    this.#deps = deps;
  }

  subscribe(listener: () => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  state(slotId: string): MatteState | undefined {
    return this.#states.get(slotId);
  }

  states(): ReadonlyMap<string, MatteState> {
    return this.#states;
  }

  /** A new slot list; it reaches the queue 700 ms after the last change. */
  update(slots: readonly MatteSlot[]): void {
    if (this.#timer) clearTimeout(this.#timer);
    this.#timer = setTimeout(() => {
      this.#timer = null;
      this.apply(slots);
    }, MATTE_DEBOUNCE_MS);
  }

  /** Takes a slot list at once (the debounced path ends here). */
  apply(slots: readonly MatteSlot[]): void {
    if (this.#closed) return;
    this.#slots = [...slots];
    const next = new Map<string, MatteState>();
    for (const slot of slots) {
      const key = matteKey(slot.request);
      const old = this.#states.get(slot.id);
      const done = finished.get(key);
      if (done) next.set(slot.id, { key, status: "ready", pct: 100, message: "", result: done });
      else if (old && old.key === key) next.set(slot.id, old);
      else next.set(slot.id, { key, status: "waiting", pct: 0, message: "" });
    }
    const run = this.#running;
    if (run && next.get(run.slotId)?.key !== run.key) {
      this.#stop();
    }
    this.#states = next;
    this.#emit();
    this.#pump();
  }

  /** A failed slot goes back to waiting. */
  retry(slotId: string): void {
    const s = this.#states.get(slotId);
    if (!s || s.status !== "error") return;
    this.#states.set(slotId, { key: s.key, status: "waiting", pct: 0, message: "" });
    this.#emit();
    this.#pump();
  }

  /** The player closed: the running job is cancelled, nothing more starts. */
  close(): void {
    this.#closed = true;
    if (this.#timer) clearTimeout(this.#timer);
    this.#stop();
    this.#listeners.clear();
  }

  #stop(): void {
    const run = this.#running;
    if (!run) return;
    this.#running = null;
    run.off();
    this.#deps.cancel(run.jobId);
  }

  #emit(): void {
    for (const l of [...this.#listeners]) l();
  }

  #set(slotId: string, key: string, change: Partial<MatteState>): void {
    const s = this.#states.get(slotId);
    if (!s || s.key !== key) return;
    this.#states.set(slotId, { ...s, ...change });
    this.#emit();
  }

  #pump(): void {
    if (this.#running || this.#closed) return;
    const slot = this.#slots.find((s) => this.#states.get(s.id)?.status === "waiting");
    if (!slot) return;
    const key = matteKey(slot.request);
    const now = this.#deps.now?.() ?? Date.now();
    jobCounter += 1;
    const jobId = `mattepv-${now.toString(36)}-${jobCounter}`;
    const off = this.#deps.onProgress(jobId, (pct, message) => {
      if (this.#running?.jobId !== jobId) return;
      this.#set(slot.id, key, {
        pct: Math.max(0, Math.min(100, pct)),
        message: message ?? thBoard.player.mattePreparing,
      });
    });
    this.#running = { slotId: slot.id, key, jobId, off };
    this.#set(slot.id, key, { status: "running", pct: 0, message: thBoard.player.mattePreparing });
    this.#deps.preview(slot.request, jobId).then(
      (result) => {
        finished.set(key, result);
        this.#done(jobId, () =>
          this.#set(slot.id, key, { status: "ready", pct: 100, message: "", result }),
        );
      },
      (error) => {
        this.#done(jobId, () => {
          if (this.#deps.isCancelled(error)) return;
          this.#set(slot.id, key, {
            status: "error",
            pct: 0,
            message: this.#deps.errorText(error) || thBoard.player.matteFailed,
          });
        });
      },
    );
  }

  #done(jobId: string, apply: () => void): void {
    if (this.#running?.jobId !== jobId) return;
    this.#running.off();
    this.#running = null;
    apply();
    this.#pump();
  }
}

/** The corner label of a matte slot by its preview state. */
export function matteLabel(state: MatteState | undefined): string {
  const T = thBoard.player;
  if (!state) return T.matteNone;
  switch (state.status) {
    case "ready":
      return T.matteReady;
    case "running":
      return T.matteRunning(Math.round(state.pct));
    case "waiting":
      return T.matteWaiting;
    default:
      return T.matteError;
  }
}

/** The summary under the player: ready r/n, the running one, the first failure. */
export function matteSummary(states: readonly MatteState[]): string | null {
  if (states.length === 0) return null;
  const T = thBoard.player;
  const ready = states.filter((s) => s.status === "ready").length;
  let text = T.matteSummary(ready, states.length);
  const running = states.find((s) => s.status === "running");
  if (running) text += T.matteSummaryRunning(Math.round(running.pct), running.message);
  const failed = states.find((s) => s.status === "error");
  if (failed) text += T.matteSummaryError(failed.message);
  return text;
}

/** A stretch of a source file as it plays in the output. */
export interface MatteRange {
  sourcePath: string;
  start: number;
  end: number;
}

/** A b-roll slot of the output that puts the speaker in front. */
export interface MatteItem {
  id: string;
  /** Output seconds. */
  start: number;
  duration: number;
  brollPath: string;
  zoom?: number;
}

const MIN_MATTE_SEC = 0.8;

/**
 * The preview requests of the matte slots: the speaker's source under the slot, limited to the
 * one cut range the slot starts in (a preview of footage the cut removed would be wrong), and
 * left out when that part is shorter than 0.8 s.
 */
export function matteSlotsOf(
  items: readonly MatteItem[],
  ranges: readonly MatteRange[],
  outStart: number,
  frame: { width: number; height: number },
  fit: "crop-center" | "blur-pad" | "fit" = "crop-center",
): MatteSlot[] {
  const slots: MatteSlot[] = [];
  for (const item of items) {
    let at = outStart;
    for (const range of ranges) {
      const length = range.end - range.start;
      if (item.start >= at - 1e-6 && item.start < at + length - 1e-6) {
        const into = item.start - at;
        const part = Math.min(item.duration, length - into);
        if (part + 1e-6 >= MIN_MATTE_SEC) {
          slots.push({
            id: item.id,
            request: {
              sourcePath: range.sourcePath,
              start: Math.round((range.start + into) * 1000) / 1000,
              end: Math.round((range.start + into + part) * 1000) / 1000,
              brollPath: item.brollPath,
              zoom: item.zoom ?? DEFAULT_ZOOM,
              width: frame.width,
              height: frame.height,
              fit,
            },
          });
        }
        break;
      }
      at += length;
    }
  }
  return slots;
}
