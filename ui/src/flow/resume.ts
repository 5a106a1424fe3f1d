// What an opened project's last page left running: the renders it started are taken over while
// the back end still runs them (their progress shown, their cancel working, their file recorded
// when it is written) and shown as interrupted when none runs any more (the app was closed, the
// page reloaded before the render reached the back end). A project whose status still says a
// render runs but that names none (from before renders were named) reads as interrupted too.
import type { RunningJob } from "../bridge/commands.gen";
import { normalizeError, pageError } from "../bridge/errors";
import { onJobProgress } from "../bridge/jobs";
import { mediaProbe } from "../bridge/media";
import { thFlow } from "../i18n/thFlow";
import { thRender } from "../i18n/thRender";
import { thVoiceover } from "../i18n/thVoiceover";
import { dubOf, withDub } from "../lib/dub/record";
import { editClip } from "../lib/project/clipEdit";
import { unkeepVersion } from "../lib/revise/versions";
import type { Project, Ratio, RenderJobMark } from "../lib/project/types";
import { jobEnded } from "./backendJobs";
import { changeProject, type FlowHost } from "./host";
import {
  afterFinishedRender,
  afterUnfinishedRender,
  recordFromFile,
  renderFailures,
  withRenderMark,
  type RenderPending,
} from "./renderJob";

/** The project's status texts while a render runs. */
const RENDER_STATUSES = new Set<string>([
  thRender.job.status,
  thFlow.dub.renderStatus,
  thVoiceover.render.status,
]);

/** The interrupted render's words; the earlier file is named only when the size still has one. */
export const interruptedError = (earlier: boolean) =>
  pageError("interrupted", thRender.job.interrupted, {
    hint: earlier ? thRender.job.interruptedHint : thRender.job.interruptedHintFirst,
  });

/** Whether the render target (clip id, ratio and a dub's language) has a file of its size. */
function hasRenderOf(project: Project | undefined, target: string): boolean {
  const parts = target.split(":");
  const clip = project?.clips.find((c) => c.id === parts[0]);
  if (!clip || parts.length < 3) return false;
  const ratio = `${parts[1]}:${parts[2]}` as Ratio;
  const lang = parts[3];
  const renders = lang ? dubOf(clip, lang)?.renders : clip.renders;
  return (renders?.[ratio]?.outPath ?? "") !== "";
}

/** The project with the render's result stored where it belongs (a clip's size or a dub's). */
function storeResult(
  project: Project,
  pending: RenderPending,
  record: ReturnType<typeof recordFromFile>,
): Project {
  return {
    ...editClip(project, pending.clipId, (clip) => {
      if (pending.lang) {
        const lang = pending.lang;
        return withDub(clip, lang, (old) => ({
          ...old!,
          lang,
          renders: { ...((old?.renders as object | undefined) ?? {}), [pending.ratio]: record },
        }));
      }
      return { ...clip, renders: { ...(clip.renders ?? {}), [pending.ratio]: record } };
    }),
    status: { text: thRender.job.ready, tone: "green" },
    step: Math.max(project.step, 6),
  };
}

/** Shows the render as interrupted: its job failed with the reason, the clip on its last file. */
function interrupted(host: FlowHost, projectId: string, mark: RenderJobMark): void {
  const { board } = host;
  if (!board.getView().jobs[mark.id]) {
    board.start({
      id: mark.id,
      kind: "render",
      projectId,
      label: mark.label,
      target: mark.target,
      phase: "captions",
    });
  }
  changeProject(host, projectId, (p) => ({
    ...afterUnfinishedRender(
      host,
      withRenderMark(p, mark.id, () => null),
      mark.id,
      mark.target,
    ),
    status: { text: thRender.job.interrupted, tone: "red" },
  }));
  const now = host.store.state.projects.find((p) => p.id === projectId);
  board.fail(mark.id, interruptedError(hasRenderOf(now, mark.target)));
}

/** Follows a render the back end still runs until it ends, then records its file. */
async function takeOver(
  host: FlowHost,
  projectId: string,
  dir: string,
  mark: RenderJobMark,
  running: RunningJob,
): Promise<void> {
  const { board } = host;
  board.start({
    id: mark.id,
    kind: "render",
    projectId,
    label: mark.label,
    target: mark.target,
    phase: running.phase === "matte" ? "compose" : (running.phase ?? "captions"),
  });
  board.progress(mark.id, { pct: running.pct });
  const unlisten = onJobProgress(mark.id, (progress) =>
    board.progress(mark.id, {
      phase: progress.phase === "matte" ? "compose" : progress.phase,
      pct: progress.pct,
      message: progress.message,
    }),
  );
  try {
    await jobEnded(dir, mark.id);
  } finally {
    unlisten();
  }
  if (board.isCancelled(mark.id)) {
    changeProject(host, projectId, (p) => ({
      ...afterUnfinishedRender(
        host,
        withRenderMark(p, mark.id, () => null),
        mark.id,
        mark.target,
      ),
      status: { text: thRender.job.cancelled, tone: "plain" },
    }));
    board.fail(mark.id, pageError("cancelled", thRender.job.cancelled));
    return;
  }
  await settle(host, projectId, mark);
}

/**
 * A render the back end no longer runs: the back end answered a page that is gone, so the file
 * it wrote, when it wrote one, is the result (the file of the last render was kept as a version
 * before this one started, so a file there is this render's). Without one it was interrupted.
 */
async function settle(host: FlowHost, projectId: string, mark: RenderJobMark): Promise<void> {
  const pending = host.store.state.projects
    .find((p) => p.id === projectId)
    ?.renderJobs?.find((m) => m.id === mark.id)?.pending;
  const file = pending ? await mediaProbe(pending.outPath).catch(() => null) : null;
  if (!pending || !file || !(file.duration > 0)) {
    interrupted(host, projectId, mark);
    return;
  }
  const record = recordFromFile(pending, file);
  changeProject(host, projectId, (p) =>
    withRenderMark(
      afterFinishedRender(storeResult(p, pending, record), mark.target),
      mark.id,
      () => null,
    ),
  );
  if (host.board.getView().jobs[mark.id]?.status === "running") {
    host.board.succeed(mark.id, thRender.job.takenOver);
  }
}

/**
 * Takes over the project's renders that still run and shows the others as interrupted. The
 * renders taken over go on in the background; the answer comes once each was looked at.
 */
export async function resumeRenders(
  host: FlowHost,
  projectId: string,
  dir: string,
  running: readonly RunningJob[],
): Promise<void> {
  const project = host.store.state.projects.find((p) => p.id === projectId);
  if (!project) return;
  // The reasons of renders that failed before the restart show again where they did.
  for (const failure of renderFailures(project)) {
    if (host.board.getView().jobs[failure.id]) continue;
    host.board.start({
      id: failure.id,
      kind: "render",
      projectId,
      label: failure.label,
      target: failure.target,
      phase: "captions",
    });
    host.board.fail(failure.id, failure.error);
  }
  const marks = project.renderJobs ?? [];
  for (const mark of marks) {
    if (host.board.getView().jobs[mark.id]?.status === "running") continue;
    const job = running.find((entry) => entry.jobId === mark.id);
    if (job) {
      void takeOver(host, projectId, dir, mark, job).catch((error: unknown) =>
        host.board.fail(mark.id, normalizeError(error)),
      );
    } else {
      await settle(host, projectId, mark);
    }
  }
  const renderRuns = Object.values(host.board.getView().jobs).some(
    (job) => job.kind === "render" && job.status === "running" && job.projectId === projectId,
  );
  if (marks.length === 0 && !renderRuns && RENDER_STATUSES.has(project.status.text)) {
    changeProject(host, projectId, (p) => ({
      ...p,
      clips: p.clips.map(unkeepVersion),
      status: { text: thRender.job.interrupted, tone: "red" },
    }));
  }
}
