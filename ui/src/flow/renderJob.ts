// The outcome of a render job, the same for every render of a size (a footage clip, a voice-over
// clip, a dub): the job on the board and the project's status while it runs, then the record
// stored with the ready status and the summary line, or the failure (a cancel is not one), with
// the usage events of the renders that report them.
import type { RenderResult } from "../bridge/commands.gen";
import { normalizeError } from "../bridge/errors";
import { newJobId } from "../bridge/jobs";
import { thRender } from "../i18n/thRender";
import { track } from "../lib/analytics";
import type { Project, RenderRecord } from "../lib/project/types";
import { changeProject, type FlowHost } from "./host";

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

export interface RenderJob {
  readonly jobId: string;
  /** The output is planned: the usage events name its size from here on. */
  planned(output: { width: number; height: number; fps: number; codec: string }): void;
  /** Stores the record (`store`), marks the project ready and ends the job with the summary. */
  succeed(result: RenderResult, store: (project: Project) => Project, summary: string[]): void;
  /** Ends the job with the error; a cancel leaves the project's status plain, not failed. */
  fail(thrown: unknown): void;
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
  changeProject(host, projectId, (p) => ({
    ...p,
    status: { text: start.status, tone: "cyan" },
  }));
  let resolution = "other";

  return {
    jobId,
    planned(output) {
      resolution = resolutionOf(output.width, output.height);
      if (start.usage) {
        track("render_start", { resolution, fps: output.fps, codec: output.codec });
      }
    },
    succeed(result, store, summary) {
      changeProject(host, projectId, (p) => ({
        ...store(p),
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
      const cancelled = error.code === "cancelled" || board.isCancelled(jobId);
      if (!cancelled && start.usage) {
        track("render_fail", {
          duration_s: Math.round((Date.now() - startedAt) / 100) / 10,
          resolution,
          error_code: error.code || "unknown",
        });
      }
      changeProject(host, projectId, (p) => ({
        ...p,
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
