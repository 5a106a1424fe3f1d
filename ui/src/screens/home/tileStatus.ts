// The home tile's status after a restart: a project's stored status can still say a job runs
// (the app was closed while it ran), and the tile reads the project without opening it. Each job
// kind that stores a running status names the jobs it ran with the project, so the back end's
// list of running jobs tells a status still backed from one left behind, which reads as
// interrupted. Opening the project does the same and takes over what still runs.
import type { RunningJob } from "../../bridge/commands.gen";
import { thFlow } from "../../i18n/thFlow";
import { thHome } from "../../i18n/thHome";
import { thRender } from "../../i18n/thRender";
import { thVoiceover } from "../../i18n/thVoiceover";
import type { Project, StatusTone } from "../../lib/project/types";

/**
 * Every job kind that stores a running status on its project: the statuses it stores, the ids
 * of the jobs it keeps with the project, and what its status reads as once none of them runs.
 */
export const STORED_RUNNING_STATUSES: readonly {
  kind: "render" | "transcribe";
  statuses: readonly string[];
  jobIds: (project: Project) => string[];
  /**
   * Whether the status alone says a job was left running; otherwise a job named with the project
   * must be (a transcription queue paused in this session leaves its line without one).
   */
  statusSays: boolean;
  interrupted: { text: string; tone: StatusTone };
}[] = [
  {
    // A footage clip's, a dub's and a voice-over clip's render.
    kind: "render",
    statuses: [thRender.job.status, thFlow.dub.renderStatus, thVoiceover.render.status],
    jobIds: (project) => (project.renderJobs ?? []).map((mark) => mark.id),
    // A render's status changes when it ends in this session, and older projects named none.
    statusSays: true,
    interrupted: { text: thRender.job.interrupted, tone: "red" },
  },
  {
    // The import's and the transcription queue's line.
    kind: "transcribe",
    statuses: [thFlow.transcribe.projectRunning],
    jobIds: (project) =>
      project.footage.flatMap((item) =>
        item.transcriptStatus === "running" && item.transcriptJob ? [item.transcriptJob] : [],
      ),
    statusSays: false,
    interrupted: { text: thHome.recent.transcribeInterrupted, tone: "red" },
  },
];

/** The kind whose running status the project stores, or none. */
export const storedRun = (project: Project) =>
  STORED_RUNNING_STATUSES.find((entry) => entry.statuses.includes(project.status?.text ?? ""));

/**
 * What the tile shows in place of a stored running status that no job of the back end backs;
 * null when the status is not a running one, a job backs it, or the back end cannot tell.
 */
export function interruptedStatus(
  project: Project,
  running: readonly RunningJob[] | null,
): { text: string; tone: StatusTone } | null {
  const entry = storedRun(project);
  if (!entry || !running) return null;
  const ids = new Set(entry.jobIds(project));
  if (ids.size === 0 && !entry.statusSays) return null;
  return running.some((job) => ids.has(job.jobId)) ? null : entry.interrupted;
}
