// The progress run of the fake back end's long jobs: four ticks per phase, 20 ms apart, then
// `done`, on `media://progress` like a real job. A cancelled job stops with the cancelled error.
import { jobCancelledError } from "../errors";
import { emit } from "./events";

const PROGRESS_EVENT = "media://progress";
const TICKS_PER_PHASE = 4;
const TICK_MS = 20;

// The ids that run now and those cancelled.
const running = new Set<string>();
const cancelled = new Set<string>();

/** Marks a job cancelled; answers whether it was running. */
export function cancelJob(jobId: string): boolean {
  cancelled.add(jobId);
  return running.has(jobId);
}

export async function runProgress(jobId: string, phases: readonly string[]): Promise<void> {
  running.add(jobId);
  try {
    const total = TICKS_PER_PHASE * phases.length;
    let tick = 0;
    for (const phase of phases) {
      for (let step = 0; step < TICKS_PER_PHASE; step += 1) {
        await new Promise((resolve) => setTimeout(resolve, TICK_MS));
        if (cancelled.has(jobId)) throw jobCancelledError();
        tick += 1;
        emit(PROGRESS_EVENT, { jobId, phase, pct: Math.round((tick / total) * 1000) / 10 });
      }
    }
    if (cancelled.has(jobId)) throw jobCancelledError();
    emit(PROGRESS_EVENT, { jobId, phase: "done", pct: 100 });
  } finally {
    running.delete(jobId);
    cancelled.delete(jobId);
  }
}
