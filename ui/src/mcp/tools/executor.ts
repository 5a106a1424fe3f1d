// The executor of the tools: one per caller (the MCP listener for the whole page session, each
// chat panel while it is open), each with its own registry of long steps. A call checks its
// arguments, works on the live project store and the flow's operations, and answers the result
// object or throws an error whose message the caller sees.
import { thMcp } from "../../i18n/thMcp";
import { TOOL_NAMES } from "../manifest";
import { animateScenes } from "./animate";
import { type Args, fail, requiredText } from "./args";
import { createProjectFromScript, importFootage, render, saveVideo, setFinish } from "./clip";
import { ToolContext, type ToolHost } from "./context";
import { matchingFlowJob, toolJobStatus } from "./jobs";
import { getCredits, getProject, listChannels, listProjects, listScenes } from "./read";
import { findVisuals, setSceneText, setSceneVisual, synthesizeVoice } from "./scenes";
import { isJsonRecord } from "../../lib/json/record";

export type { ToolHost } from "./context";

export interface Executor {
  names: readonly string[];
  /** The status of a job this executor started, or null. */
  job(jobId: string): Record<string, unknown> | null;
  call(name: string, args: Args): Promise<unknown>;
}

type Tool = (ctx: ToolContext, args: Args) => unknown;

function getJobStatus(ctx: ToolContext, args: Args) {
  const id = requiredText(args, "job_id");
  const job = ctx.jobs.get(id) ?? fail(thMcp.noJob(id));
  return toolJobStatus(job, ctx.host.board.getView().jobs);
}

async function cancelJob(ctx: ToolContext, args: Args) {
  const id = requiredText(args, "job_id");
  const job = ctx.jobs.get(id) ?? fail(thMcp.noJobToCancel(id));
  const { board } = ctx.host;
  const jobs = board.getView().jobs;
  if (job.progress) {
    const running = Object.values(jobs).filter(
      (j) =>
        j.kind === "animation" &&
        j.status === "running" &&
        j.projectId === job.projectId &&
        j.startedAt >= job.startedAt,
    );
    if (job.outcome || running.length === 0) fail(thMcp.notRunning);
    (await ctx.host.animations()).cancelQueue();
    for (const j of running) board.cancel(j.id);
  } else {
    const flow = matchingFlowJob(job, jobs);
    if (!flow || flow.status !== "running") fail(thMcp.notRunning);
    board.cancel(flow!.id);
  }
  return { ok: true, message: thMcp.cancelled };
}

const TOOLS: Record<string, Tool> = {
  list_channels: listChannels,
  list_projects: listProjects,
  get_project: getProject,
  create_project_from_script: createProjectFromScript,
  list_scenes: listScenes,
  set_scene_text: setSceneText,
  synthesize_voice: synthesizeVoice,
  find_visuals: findVisuals,
  set_scene_visual: setSceneVisual,
  animate_scenes: animateScenes,
  import_footage: importFootage,
  set_finish: setFinish,
  render,
  save_video: saveVideo,
  get_job_status: getJobStatus,
  cancel_job: cancelJob,
  get_credits: getCredits,
};

export function createExecutor(host: ToolHost): Executor {
  const ctx = new ToolContext(host);
  return {
    names: TOOL_NAMES,
    job(jobId) {
      const job = ctx.jobs.get(jobId);
      return job ? toolJobStatus(job, host.board.getView().jobs) : null;
    },
    async call(name, args) {
      const tool = Object.hasOwn(TOOLS, name) ? TOOLS[name] : undefined;
      if (!tool) fail(thMcp.unknownTool(name));
      return tool!(ctx, isJsonRecord(args) ? args : {});
    },
  };
}

/** The names the executor runs, for the check that they are the manifest's. */
export const EXECUTED_TOOLS: readonly string[] = Object.keys(TOOLS);
