// The long steps a caller started through the tools: each tool job follows the flow job that does
// the work (matched by kind, project, target and start time), or, for animations, its own
// progress. A registry belongs to one caller: the MCP connection's jobs are not the chat's.
import type { Job, JobKind } from "../../../flow/tracker";
import { thMcp } from "../../../i18n/thMcp";

export const MAX_TOOL_JOBS = 100;

export type Outcome = { ok: true; value: unknown } | { ok: false; error: string };

export interface ToolJob {
  id: string;
  tool: string;
  kinds: readonly JobKind[];
  projectId: string;
  target?: string;
  startedAt: number;
  /** The job's result once its flow job is done. */
  result?: () => unknown;
  /** Its own progress (animations, which run as many flow jobs). */
  progress?: () => { percent: number; message: string };
  outcome?: Outcome;
}

// Shared by every registry of the page, so two callers never hold the same id.
let counter = 0;

export function nextToolJobId(): string {
  counter += 1;
  return `mcp-${counter}`;
}

export class ToolJobs {
  #jobs = new Map<string, ToolJob>();

  add(job: ToolJob): void {
    this.#jobs.set(job.id, job);
    while (this.#jobs.size > MAX_TOOL_JOBS) {
      const oldest = this.#jobs.keys().next().value as string;
      this.#jobs.delete(oldest);
    }
  }

  get(id: string): ToolJob | undefined {
    return this.#jobs.get(id);
  }
}

/** The flow job a tool job follows: the earliest of its kinds, project and target since it began. */
export function matchingFlowJob(
  job: ToolJob,
  jobs: Readonly<Record<string, Job>>,
): Job | undefined {
  let found: Job | undefined;
  for (const id in jobs) {
    const flow = jobs[id]!;
    if (!job.kinds.includes(flow.kind) || flow.projectId !== job.projectId) continue;
    if (job.target !== undefined && flow.target !== job.target) continue;
    if (flow.startedAt < job.startedAt) continue;
    if (!found || flow.startedAt < found.startedAt) found = flow;
  }
  return found;
}

/** The status a caller sees of a tool job. */
export function toolJobStatus(
  job: ToolJob,
  jobs: Readonly<Record<string, Job>>,
): Record<string, unknown> {
  const base = { job_id: job.id, tool: job.tool, project_id: job.projectId };
  const { outcome } = job;
  if (job.progress) {
    if (outcome?.ok) return { ...base, status: "done", percent: 100, result: outcome.value };
    if (outcome) return { ...base, status: "error", error: outcome.error };
    return { ...base, status: "running", ...job.progress() };
  }
  const flow = matchingFlowJob(job, jobs);
  if (!flow) {
    if (outcome?.ok) return { ...base, status: "error", error: thMcp.notStarted };
    if (outcome) return { ...base, status: "error", error: outcome.error };
    return { ...base, status: "running", percent: 0 };
  }
  const status = flow.status === "done" && !outcome ? "running" : flow.status;
  const out: Record<string, unknown> = {
    ...base,
    status,
    percent: Math.round(flow.pct),
    step: flow.label,
  };
  if (flow.message) out.message = flow.message;
  if (flow.error) out.error = [flow.error.message, flow.error.hint].filter(Boolean).join(" · ");
  if (status === "done" && job.result) out.result = job.result();
  return out;
}
