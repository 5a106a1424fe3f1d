// Before projects are deleted their work stops: transcription is paused and every job still
// running for them is cancelled.
import type { FlowValue } from "../../app/flow";

/** Pauses the projects' transcription and cancels their running jobs; answers how many. */
export async function stopProjectsWork(
  flow: Pick<FlowValue, "jobs" | "cancel" | "setTranscriptionPaused">,
  projectIds: readonly string[],
): Promise<number> {
  const ids = new Set(projectIds);
  await Promise.all(
    [...ids].map((id) => flow.setTranscriptionPaused(id, true).catch(() => undefined)),
  );
  let cancelled = 0;
  for (const job of Object.values(flow.jobs)) {
    if (job.status !== "running" || !ids.has(job.projectId)) continue;
    try {
      flow.cancel(job.id);
      cancelled += 1;
    } catch {
      // A job that cannot be cancelled ends by itself; the deletion goes on.
    }
  }
  return cancelled;
}
