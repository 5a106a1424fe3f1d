// The jobs the back end runs in a project, as a page that did not start them sees them: the
// list with each job's last progress, and the wait until one of them ends.
import type { RunningJob } from "../bridge/commands.gen";
import { mediaJobsRunning } from "../bridge/jobs";

/** How often a job taken over is asked after, until the back end no longer runs it. */
const POLL_MS = 1000;

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The jobs the back end runs in the project, or null when it cannot tell. */
export function runningJobs(dir: string): Promise<RunningJob[] | null> {
  return mediaJobsRunning(dir).catch(() => null);
}

/**
 * Resolves once the back end no longer runs `jobId` in the project (or can no longer be asked:
 * a project folder that went ends the wait too).
 */
export async function jobEnded(dir: string, jobId: string): Promise<void> {
  for (;;) {
    await wait(POLL_MS);
    const running = await runningJobs(dir);
    if (!running || !running.some((job) => job.jobId === jobId)) return;
  }
}
