// What an opened project's last page left voicing: each voice job is kept with the project while
// it runs, so a page opened after a reload follows the one the back end still runs (its progress
// shown, its cancel working, then the rest of its lines voiced, the line it was speaking
// answered by the back end's voice cache) and shows the one no longer running as interrupted
// (the app was closed mid-line).
import type { RunningJob } from "../bridge/commands.gen";
import { pageError, jobCancelledError, normalizeError } from "../bridge/errors";
import { onJobProgress } from "../bridge/jobs";
import { thVoiceover as T } from "../i18n/thVoiceover";
import { isJsonRecord } from "../lib/json/record";
import type { Project } from "../lib/project/types";
import { jobEnded } from "./backendJobs";
import { changeProject, type FlowHost } from "./host";

/** A voice job of a clip as the project keeps it while it runs. */
export interface VoiceJobMark {
  id: string;
  clipId: string;
  /** The scenes it was asked to voice; none: every line that needs a voice. */
  only?: string[];
}

const MARKS = "voiceJobs";

/** The project's voice job marks, as stored (unreadable entries dropped). */
export function voiceJobMarks(project: Project): VoiceJobMark[] {
  const stored = project[MARKS];
  if (!Array.isArray(stored)) return [];
  return stored.flatMap((entry) => {
    if (!isJsonRecord(entry) || typeof entry.id !== "string" || typeof entry.clipId !== "string")
      return [];
    const only = Array.isArray(entry.only)
      ? entry.only.filter((id): id is string => typeof id === "string")
      : undefined;
    return [{ id: entry.id, clipId: entry.clipId, ...(only ? { only } : {}) }];
  });
}

/** The project with the mark added. */
export function withVoiceJobMark(project: Project, mark: VoiceJobMark): Project {
  return { ...project, [MARKS]: [...voiceJobMarks(project).filter((m) => m.id !== mark.id), mark] };
}

/** The project without the mark `id` (and without the list once it is empty). */
export function withoutVoiceJobMark(project: Project, id: string): Project {
  if (!(MARKS in project)) return project;
  const marks = voiceJobMarks(project).filter((m) => m.id !== id);
  const next: Project = { ...project, [MARKS]: marks };
  if (marks.length === 0) delete next[MARKS];
  return next;
}

export const voiceInterruptedError = () =>
  pageError("interrupted", T.voice.interrupted, { hint: T.voice.interruptedHint });

/** Voices the clip's lines that still need it (the given ones only, when some were given). */
export type VoiceRest = (projectId: string, clipId: string, only?: string[]) => Promise<unknown>;

async function follow(
  host: FlowHost,
  projectId: string,
  dir: string,
  mark: VoiceJobMark,
  running: RunningJob,
  voiceRest: VoiceRest,
): Promise<void> {
  const { board } = host;
  board.start({
    id: mark.id,
    kind: "voice",
    projectId,
    label: T.voice.label,
    target: mark.clipId,
    phase: "voice",
  });
  if (running.pct > 0) board.progress(mark.id, { pct: running.pct });
  const unlisten = onJobProgress(mark.id, (progress) =>
    board.progress(mark.id, { pct: progress.pct, message: progress.message }),
  );
  try {
    await jobEnded(dir, mark.id);
  } finally {
    unlisten();
  }
  changeProject(host, projectId, (p) => withoutVoiceJobMark(p, mark.id));
  if (board.isCancelled(mark.id)) {
    board.fail(mark.id, jobCancelledError());
    return;
  }
  board.succeed(mark.id, T.voice.takenOver);
  await voiceRest(projectId, mark.clipId, mark.only);
}

/**
 * Follows the project's voice jobs the back end still runs and shows the others as interrupted;
 * the ones followed go on in the background.
 */
export function resumeVoices(
  host: FlowHost,
  projectId: string,
  dir: string,
  running: readonly RunningJob[],
  voiceRest: VoiceRest,
): void {
  const project = host.store.state.projects.find((p) => p.id === projectId);
  if (!project) return;
  for (const mark of voiceJobMarks(project)) {
    if (host.board.getView().jobs[mark.id]?.status === "running") continue;
    const job = running.find((entry) => entry.jobId === mark.id);
    if (job && project.clips.some((c) => c.id === mark.clipId)) {
      void follow(host, projectId, dir, mark, job, voiceRest).catch((error: unknown) =>
        host.board.fail(mark.id, normalizeError(error)),
      );
      continue;
    }
    changeProject(host, projectId, (p) => withoutVoiceJobMark(p, mark.id));
    if (!project.clips.some((c) => c.id === mark.clipId)) continue;
    host.board.start({
      id: mark.id,
      kind: "voice",
      projectId,
      label: T.voice.label,
      target: mark.clipId,
      phase: "voice",
    });
    host.board.fail(mark.id, voiceInterruptedError());
  }
}
