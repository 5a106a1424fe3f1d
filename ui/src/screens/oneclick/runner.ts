// The one-click run: it presses the same flow actions a creator would, step by step, and watches
// their jobs on the job board until each ends. One asynchronous loop per run; it holds no locks,
// only polls, and every wait gives up at once when the run is cancelled.
import { normalizeError } from "../../bridge/errors";
import type { JobKind } from "../../flow/tracker";
import { STEP_IDS, type MagicRecord, type Run, type RunStep, type StepId } from "./magicRules";
import { RunCancelled, RunContext, type RunnerDeps } from "./runContext";
import { RUN_STEPS } from "./runSteps";

export {
  APPEAR_MS,
  POLL_MS,
  selectedStories,
  type DecorationItem,
  type RunnerDeps,
  type RunnerFlow,
} from "./runContext";

const UNEXPECTED = "เกิดข้อผิดพลาด ลองใหม่อีกครั้ง";

export function newRun(
  projectId: string,
  allStories: boolean,
  storyPicked: boolean,
  now: number,
): Run {
  return {
    id: `magic-${now.toString(36)}`,
    projectId,
    status: "running",
    steps: STEP_IDS.map((id) => ({ id, state: "waiting" })),
    startedAt: now,
    allStories,
    storyPicked,
    record: { at: now, notes: {} },
  };
}

/**
 * The run made ready to go on: from the failed step, else the first step not done or skipped,
 * else `render`; the steps before it keep their states and notes, the rest wait again.
 */
export function resumedRun(run: Run): Run {
  const failed = run.steps.findIndex((s) => s.state === "failed");
  const open = run.steps.findIndex((s) => s.state !== "done" && s.state !== "skipped");
  const from = failed >= 0 ? failed : open >= 0 ? open : STEP_IDS.indexOf("render");
  const notes: MagicRecord["notes"] = {};
  const steps: RunStep[] = run.steps.map((step, i) => {
    if (i < from) {
      if (run.record.notes[step.id] !== undefined) notes[step.id] = run.record.notes[step.id];
      return step;
    }
    return { id: step.id, state: "waiting" };
  });
  const next: Run = { ...run, status: "running", steps, record: { ...run.record, notes } };
  delete next.error;
  delete next.finishedAt;
  return next;
}

/**
 * Drives a run to its end. `publish` receives every change; `isCancelled` is read by every
 * wait. Answers the run as it ended.
 */
export async function driveRun(
  start: Run,
  deps: RunnerDeps,
  publish: (run: Run) => void,
  isCancelled: () => boolean,
): Promise<Run> {
  const ctx = new RunContext(start, deps, publish, isCancelled);
  let current: StepId | undefined;
  try {
    for (const step of STEP_IDS) {
      const state = ctx.run.steps.find((s) => s.id === step)!.state;
      if (state === "done" || state === "skipped") continue;
      current = step;
      ctx.setStep(step, { state: "running", startedAt: deps.now() });
      await RUN_STEPS[step](ctx);
      if (isCancelled()) throw new RunCancelled();
      ctx.setStep(step, { state: "done", finishedAt: deps.now() });
    }
    current = undefined;
    ctx.set({ status: "done", finishedAt: deps.now() });
  } catch (thrown) {
    const cancelled = thrown instanceof RunCancelled || isCancelled();
    if (current) {
      ctx.setStep(current, { state: cancelled ? "waiting" : "failed", finishedAt: deps.now() });
    }
    if (cancelled) ctx.set({ status: "cancelled", finishedAt: deps.now() });
    else {
      const error = normalizeError(thrown);
      ctx.set({
        status: "failed",
        finishedAt: deps.now(),
        error: {
          code: error.code || "internal",
          message: error.message || UNEXPECTED,
          ...(error.hint ? { hint: error.hint } : {}),
          step: current ?? "render",
        },
      });
    }
  }
  return ctx.run;
}

/** Kinds of jobs a cancelled run stops. */
export const CANCELLED_KINDS: readonly JobKind[] = [
  "stories",
  "storyboard",
  "broll",
  "voice",
  "visuals",
  "render",
];
