// The outcome of a render job, the same for every render of a size (a footage clip, a voice-over
// clip, a dub): the job on the board and the project's status while it runs, then the record
// stored with the ready status and the summary line, or the failure (a cancel is not one), with
// the usage events of the renders that report them.
import { editClip } from "../lib/project/clipEdit";
import type { RenderResult } from "../bridge/commands.gen";
import { normalizeError, pageError, type PageError } from "../bridge/errors";
import { newJobId } from "../bridge/jobs";
import { thRender } from "../i18n/thRender";
import { track } from "../lib/analytics";
import { isJsonRecord } from "../lib/json/record";
import { unkeepVersion, withoutRevisedFrom } from "../lib/revise/versions";
import type { Project, RenderJobMark, RenderRecord } from "../lib/project/types";
import { changeProject, type FlowHost } from "./host";
import { pageLeaving } from "./pageLeaving";

/** The usage events' name of a frame size: its short side's common name, else "other". */
export const resolutionOf = (width: number, height: number) => {
  const short = Math.min(width, height);
  const named: Record<number, string> = {
    480: "480p",
    720: "720p",
    1080: "1080p",
    1440: "1440p",
    2160: "2160p",
  };
  return named[short] ?? "other";
};

/** The usage events' name of a video codec. */
export const codecOf = (codec: string) =>
  /hevc|265/i.test(codec) ? "hevc" : /h264|avc/i.test(codec) ? "h264" : "other";

export interface RenderJobStart {
  projectId: string;
  label: string;
  target: string;
  /** The phase the bar shows first. */
  phase: string;
  /** The project's status while the job runs. */
  status: string;
  abort?: AbortController;
  /** Whether the render's start, success and failure go to the usage events. */
  usage: boolean;
}

/** Where a render's result goes and the record the written file's facts complete. */
export type RenderPending = NonNullable<RenderJobMark["pending"]>;

export interface RenderJob {
  readonly jobId: string;
  /**
   * The render is handed to the back end: kept with the project, so that a page opened while it
   * runs can take it over and store its result.
   */
  launching(pending: RenderPending): void;
  /** The output is planned: the usage events name its size from here on. */
  planned(output: { width: number; height: number; fps: number; codec: string }): void;
  /** Stores the record (`store`), marks the project ready and ends the job with the summary. */
  succeed(result: RenderResult, store: (project: Project) => Project, summary: string[]): void;
  /** Ends the job with the error; a cancel leaves the project's status plain, not failed. */
  fail(thrown: unknown): void;
}

/** The project with the render mark `id` changed, or left out when `change` answers null. */
export function withRenderMark(
  project: Project,
  id: string,
  change: (mark: RenderJobMark) => RenderJobMark | null,
): Project {
  const marks = (project.renderJobs ?? []).flatMap((mark) => {
    if (mark.id !== id) return [mark];
    const next = change(mark);
    return next ? [next] : [];
  });
  const next: Project = { ...project, renderJobs: marks };
  if (marks.length === 0) delete next.renderJobs;
  return next;
}

/**
 * The clip of a plain render's target (clip id, ":" and the ratio, itself "w:h"); a dub's target
 * adds ":" and its language, and a dub keeps no versions.
 */
export function plainClipOf(target: string): string | null {
  const parts = target.split(":");
  return parts.length === 3 ? parts[0]! : null;
}

/**
 * The project after a render of `target` ended without a file: the clip goes back on the
 * version the render had kept, unless another render of the clip still runs.
 */
export function afterUnfinishedRender(
  host: Pick<FlowHost, "board">,
  project: Project,
  jobId: string,
  target: string,
): Project {
  const clipId = plainClipOf(target);
  if (!clipId) return project;
  const others = Object.values(host.board.getView().jobs).some(
    (job) =>
      job.id !== jobId &&
      job.kind === "render" &&
      job.status === "running" &&
      job.projectId === project.id &&
      (job.target ?? "").startsWith(`${clipId}:`),
  );
  if (others) return project;
  return editClip(project, clipId, unkeepVersion);
}

/**
 * A render that failed, kept with the project until that size is rendered again: the reason
 * shows again on the render step after a restart, where the job list starts empty.
 */
export interface RenderFailure {
  id: string;
  label: string;
  target: string;
  error: PageError;
}

const FAILURES = "renderFailures";

/** The project's stored render failures (unreadable entries dropped). */
export function renderFailures(project: Project): RenderFailure[] {
  const stored = project[FAILURES];
  if (!Array.isArray(stored)) return [];
  return stored.flatMap((entry) => {
    if (
      !isJsonRecord(entry) ||
      typeof entry.id !== "string" ||
      typeof entry.label !== "string" ||
      typeof entry.target !== "string" ||
      !isJsonRecord(entry.error) ||
      typeof entry.error.message !== "string"
    )
      return [];
    const e = entry.error;
    const error = pageError(typeof e.code === "string" ? e.code : "unknown", e.message as string, {
      ...(typeof e.hint === "string" ? { hint: e.hint } : {}),
    });
    return [{ id: entry.id, label: entry.label, target: entry.target, error }];
  });
}

/** The project without the failure of `target`, and with `failure` when one is given. */
export function withRenderFailure(
  project: Project,
  target: string,
  failure?: RenderFailure,
): Project {
  if (!failure && !(FAILURES in project)) return project;
  const kept = renderFailures(project).filter((f) => f.target !== target);
  const all = failure ? [...kept, failure] : kept;
  const next: Project = { ...project, [FAILURES]: all };
  if (all.length === 0) delete next[FAILURES];
  return next;
}

/** The project after a render of `target` wrote its file: a revision's change is rendered. */
export function afterFinishedRender(project: Project, target: string): Project {
  const clipId = plainClipOf(target);
  return clipId ? editClip(project, clipId, withoutRevisedFrom) : project;
}

export function startRenderJob(host: FlowHost, start: RenderJobStart): RenderJob {
  const { board } = host;
  const { projectId } = start;
  const jobId = board.start({
    id: newJobId("render"),
    kind: "render",
    projectId,
    label: start.label,
    target: start.target,
    phase: start.phase,
    ...(start.abort ? { abort: start.abort } : {}),
  });
  const startedAt = Date.now();
  const mark: RenderJobMark = { id: jobId, label: start.label, target: start.target, startedAt };
  changeProject(host, projectId, (p) => ({
    ...withRenderMark(withRenderFailure(p, start.target), jobId, () => null),
    renderJobs: [...(p.renderJobs ?? []).filter((m) => m.id !== jobId), mark],
    status: { text: start.status, tone: "cyan" },
  }));
  let resolution = "other";

  return {
    jobId,
    launching(pending) {
      changeProject(host, projectId, (p) => withRenderMark(p, jobId, (m) => ({ ...m, pending })));
    },
    planned(output) {
      resolution = resolutionOf(output.width, output.height);
      if (start.usage) {
        track("render_start", { resolution, fps: output.fps, codec: output.codec });
      }
    },
    succeed(result, store, summary) {
      changeProject(host, projectId, (p) => ({
        ...withRenderMark(afterFinishedRender(store(p), start.target), jobId, () => null),
        status: { text: thRender.job.ready, tone: "green" },
        step: Math.max(p.step, 6),
      }));
      board.succeed(jobId, summary.filter(Boolean).join(" · "));
      if (start.usage) {
        track("render_success", {
          duration_s: Math.round(result.duration * 10) / 10,
          resolution: resolutionOf(result.width, result.height),
          fps: result.fps,
          codec: codecOf(result.videoCodec),
        });
      }
    },
    fail(thrown) {
      const error = normalizeError(thrown);
      // The page is going: the render may well go on, for the next page to take up.
      if (pageLeaving()) {
        board.fail(jobId, error);
        return;
      }
      const cancelled = error.code === "cancelled" || board.isCancelled(jobId);
      if (!cancelled && start.usage) {
        track("render_fail", {
          duration_s: Math.round((Date.now() - startedAt) / 100) / 10,
          resolution,
          error_code: error.code || "unknown",
        });
      }
      // Kept with only the words shown: the detail stays in this session's job.
      const kept: RenderFailure = {
        id: jobId,
        label: start.label,
        target: start.target,
        error: pageError(error.code, error.message, error.hint ? { hint: error.hint } : {}),
      };
      changeProject(host, projectId, (p) => ({
        ...afterUnfinishedRender(
          host,
          withRenderMark(
            cancelled ? p : withRenderFailure(p, start.target, kept),
            jobId,
            () => null,
          ),
          jobId,
          start.target,
        ),
        status: cancelled
          ? { text: thRender.job.cancelled, tone: "plain" }
          : { text: thRender.job.failed, tone: "red" },
      }));
      board.fail(jobId, error);
    },
  };
}

/** The facts of a rendered file every render record keeps, beside what its render adds. */
export function renderedFile(
  result: RenderResult,
  captions: number,
  settingsKey: string,
): RenderRecord {
  return {
    outPath: result.outPath,
    durationSec: result.duration,
    width: result.width,
    height: result.height,
    fps: result.fps,
    size: result.size,
    captions,
    introSec: result.introDuration,
    settingsKey,
    renderedAt: Date.now(),
  };
}

/** The record of a render the page took over: its kept record with the written file's facts. */
export function recordFromFile(
  pending: RenderPending,
  file: { duration: number; width: number; height: number; fps: number; size: number },
): RenderRecord {
  return {
    ...pending.record,
    captions: pending.record.captions ?? 0,
    outPath: pending.outPath,
    durationSec: file.duration,
    width: file.width,
    height: file.height,
    fps: file.fps,
    size: file.size,
    renderedAt: Date.now(),
  };
}
