// Job and stream identifiers made by the page, progress subscriptions, and the progress run
// that the mocks play outside the shell.
import { pageError } from "./errors";
import { emitPageLocal, subscribe, type Unlisten } from "./events";
import { th } from "../i18n/th";

export type JobPrefix =
  | "job"
  | "import"
  | "stt"
  | "render"
  | "proxy"
  | "stab"
  | "vscan"
  | "energy"
  | "astats"
  | "sttdl"
  | "broll"
  | "matte"
  | "mattepv";

/**
 * A prefix, a hyphen and 16 hexadecimal digits of a random UUID (12 base-36 random characters
 * where the page has no UUID source). Always within the back end's rule: 1 to 64 letters,
 * digits, hyphens or underscores.
 */
export function newJobId(prefix: JobPrefix = "job"): string {
  const uuid = globalThis.crypto?.randomUUID?.bind(globalThis.crypto);
  if (uuid) return `${prefix}-${uuid().replaceAll("-", "").slice(0, 16)}`;
  let fallback = "";
  while (fallback.length < 12) fallback += Math.floor(Math.random() * 36).toString(36);
  return `${prefix}-${fallback}`;
}

let streamCounter = 0;

/** "s" + the time in base 36 + "-" + a per-page counter; the agent's turns use "agent-". */
export function newStreamId(kind: "stream" | "agent" = "stream"): string {
  streamCounter += 1;
  const body = `${Date.now().toString(36)}-${streamCounter}`;
  return kind === "agent" ? `agent-${body}` : `s${body}`;
}

/** Payload of `media://progress`. */
export interface ProgressEvent {
  jobId: string;
  phase: string;
  /** 0 to 100, one decimal. */
  pct: number;
  message?: string;
}

export const PROGRESS_EVENT = "media://progress";

/** Progress of every job; the returned function ends the subscription. */
export function onMediaProgress(handler: (progress: ProgressEvent) => void): Unlisten {
  return subscribe<ProgressEvent>(PROGRESS_EVENT, ({ payload }) => handler(payload));
}

/** Progress of one job. */
export function onJobProgress(jobId: string, handler: (progress: ProgressEvent) => void): Unlisten {
  return onMediaProgress((progress) => {
    if (progress.jobId === jobId) handler(progress);
  });
}

// Mock jobs outside the shell: the ids that run now and those cancelled.
const mockRunning = new Set<string>();
const mockCancelled = new Set<string>();

/** Marks a mock job cancelled; answers whether it was running. */
export function cancelMockJob(jobId: string): boolean {
  mockCancelled.add(jobId);
  return mockRunning.has(jobId);
}

const TICKS_PER_PHASE = 4;
const TICK_MS = 20;

/**
 * Four ticks per phase, 20 ms apart, then `done`. Rejects `cancelled` as soon as the job is
 * cancelled.
 */
export async function runMockProgress(jobId: string, phases: readonly string[]): Promise<void> {
  mockRunning.add(jobId);
  try {
    const total = TICKS_PER_PHASE * phases.length;
    let tick = 0;
    for (const phase of phases) {
      for (let step = 0; step < TICKS_PER_PHASE; step += 1) {
        await new Promise((resolve) => setTimeout(resolve, TICK_MS));
        if (mockCancelled.has(jobId)) throw pageError("cancelled", th.errors.jobCancelled);
        tick += 1;
        emitPageLocal<ProgressEvent>(PROGRESS_EVENT, {
          jobId,
          phase,
          pct: Math.round((tick / total) * 1000) / 10,
        });
      }
    }
    if (mockCancelled.has(jobId)) throw pageError("cancelled", th.errors.jobCancelled);
    emitPageLocal<ProgressEvent>(PROGRESS_EVENT, { jobId, phase: "done", pct: 100 });
  } finally {
    mockRunning.delete(jobId);
    mockCancelled.delete(jobId);
  }
}
