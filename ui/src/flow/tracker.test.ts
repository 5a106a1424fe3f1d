// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { pageError } from "../bridge/errors";
import { JobBoard } from "./board";
import {
  dismissJob,
  EMPTY_JOBS,
  finishJob,
  type JobsState,
  progressJob,
  runningJobOf,
  startJob,
} from "./tracker";

const started = (phase?: string): JobsState =>
  startJob(
    EMPTY_JOBS,
    { id: "j1", kind: "stories", projectId: "p1", label: "เสนอเรื่อง", phase },
    1000,
  );

describe("job records", () => {
  it("start running at 0 with the given phase", () => {
    expect(started("transcripts").jobs.j1).toMatchObject({
      status: "running",
      pct: 0,
      startedAt: 1000,
      phase: "transcripts",
      phases: ["transcripts"],
    });
    expect(started().jobs.j1.phases).toEqual([]);
  });

  it("take progress: phases once in order, pct only rising and capped, waits set and cleared", () => {
    let state = started("a");
    state = progressJob(state, "j1", { phase: "b", pct: 40, message: "m", waitSince: 5, etaAt: 9 });
    state = progressJob(state, "j1", { phase: "a", pct: 20 });
    // A late event of an earlier phase leaves the phase where it is.
    state = progressJob(state, "j1", { phase: "c", pct: 30 });
    expect(state.jobs.j1).toMatchObject({
      phase: "b",
      phases: ["a", "b"],
      pct: 40,
      message: "m",
      waitSince: 5,
      etaAt: 9,
    });
    state = progressJob(state, "j1", { pct: 180, waitSince: null, etaAt: null });
    expect(state.jobs.j1.pct).toBe(100);
    expect(state.jobs.j1).not.toHaveProperty("waitSince");
    expect(state.jobs.j1).not.toHaveProperty("etaAt");
  });

  it.each([
    ["success", { ok: true as const, message: "เสร็จ" }, "done"],
    [
      "a cancelled error",
      { ok: false as const, error: pageError("cancelled", "ยกเลิกแล้ว") },
      "cancelled",
    ],
    [
      "any error after a cancel request",
      { ok: false as const, error: pageError("io", "อ่านไม่ได้"), cancelRequested: true },
      "cancelled",
    ],
    ["another error", { ok: false as const, error: pageError("no_key", "ไม่มี key") }, "error"],
  ])("end on %s as %s", (_name, outcome, status) => {
    const state = finishJob(started("a"), "j1", outcome, 2000);
    const job = state.jobs.j1;
    expect(job.status).toBe(status);
    expect(job.finishedAt).toBe(2000);
    if (status === "done") expect(job).toMatchObject({ pct: 100, phase: "done", message: "เสร็จ" });
    if (status === "error") expect(job.error?.code).toBe("no_key");
    else expect(job.error).toBeUndefined();
  });

  it("ignore progress and results that arrive after the job ended", () => {
    const ended = finishJob(
      started("a"),
      "j1",
      { ok: false, error: pageError("cancelled", "ยกเลิกแล้ว") },
      2000,
    );
    expect(progressJob(ended, "j1", { pct: 90, phase: "late" })).toBe(ended);
    expect(finishJob(ended, "j1", { ok: true, message: "late" }, 3000)).toBe(ended);
    expect(finishJob(ended, "j1", { ok: false, error: pageError("io", "x") }, 3000)).toBe(ended);
    expect(progressJob(ended, "nobody", { pct: 1 })).toBe(ended);
  });

  it("dismiss finished jobs only", () => {
    const running = started();
    expect(dismissJob(running, "j1")).toBe(running);
    const done = finishJob(running, "j1", { ok: true }, 2);
    expect(dismissJob(done, "j1").jobs).toEqual({});
  });

  it("find the running job of a kind and target", () => {
    const state = startJob(
      started(),
      { id: "r1", kind: "render", projectId: "p1", label: "r", target: "c1:9:16" },
      1,
    );
    expect(runningJobOf(state.jobs, "p1", "render", "c1:9:16")?.id).toBe("r1");
    expect(runningJobOf(state.jobs, "p1", "render", "c1:1:1")).toBeUndefined();
    expect(runningJobOf(state.jobs, "p2", "stories")).toBeUndefined();
  });
});

describe("the job board", () => {
  const board = () => {
    const cancelCommand = vi.fn(() => Promise.resolve(true));
    const observe = vi.fn();
    return {
      board: new JobBoard({ now: () => 7, cancelCommand, observe }),
      cancelCommand,
      observe,
    };
  };

  it("cancels an AI job at once: aborts its request, tells the back end, never an error", () => {
    const { board: b, cancelCommand } = board();
    const abort = new AbortController();
    const id = b.start({ kind: "stories", projectId: "p1", label: "เสนอเรื่อง", abort });
    expect(id).toMatch(/^stories-[0-9a-f]{16}$|^stories-[0-9a-z]{12}$/);
    b.cancel(id);
    expect(abort.signal.aborted).toBe(true);
    expect(cancelCommand).toHaveBeenCalledWith(id);
    expect(b.getView().jobs[id]).toMatchObject({ status: "cancelled", message: "ยกเลิกงานแล้ว" });
    expect(() => b.throwIfCancelled(id)).toThrow();
    // The flow's late failure or success changes nothing.
    b.fail(id, pageError("internal", "boom"));
    b.succeed(id, "late");
    expect(b.getView().jobs[id].status).toBe("cancelled");
  });

  it("lets import, transcription and render jobs end through their own error, as cancelled", () => {
    const { board: b } = board();
    const id = b.start({ kind: "transcribe", projectId: "p1", label: "ถอดเสียง a.mp4" });
    b.cancel(id);
    expect(b.getView().jobs[id].status).toBe("running");
    b.progress(id, { pct: 50 });
    b.fail(id, { code: "io", message: "ffmpeg ended" });
    expect(b.getView().jobs[id].status).toBe("cancelled");
    expect(b.getView().jobs[id].error).toBeUndefined();
  });

  it("tracks outside work and feeds the crash trail on every job change", () => {
    const { board: b, observe } = board();
    const handle = b.track("script-revise", "p1", "AI แยกบท");
    handle.progress(30, "กำลังอ่าน");
    expect(b.getView().jobs[handle.id]).toMatchObject({ pct: 30, message: "กำลังอ่าน" });
    handle.finish();
    expect(b.getView().jobs[handle.id].status).toBe("done");
    expect(observe).toHaveBeenCalledTimes(3);
    const failing = b.track("script-revise", "p1", "AI แยกบท");
    failing.finish(pageError("network", "ต่อเน็ตไม่ได้"));
    expect(b.getView().jobs[failing.id]).toMatchObject({ status: "error" });
  });

  it("publishes only real changes", () => {
    const { board: b } = board();
    const listener = vi.fn();
    b.subscribe(listener);
    b.setPaused("p1", false);
    b.progress("none", { pct: 5 });
    expect(listener).not.toHaveBeenCalled();
    b.setPaused("p1", true);
    expect(b.isPaused("p1")).toBe(true);
    expect(listener).toHaveBeenCalledTimes(1);
  });
});
