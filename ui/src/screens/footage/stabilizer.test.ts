// @vitest-environment node
// The shake-removal runner: which clip goes next, one at a time, progress of its own phase only,
// failures remembered per clip and mode, and leaving the screen cancelling the running job.
import { describe, expect, it } from "vitest";
import type { FootageItem } from "../../lib/project/types";
import { Stabilizer, stabilizeCandidate, type StabilizerDeps } from "./stabilizer";

const clip = (id: string, extra: Partial<FootageItem> = {}): FootageItem =>
  ({
    id,
    name: id,
    media: { path: `/f/${id}.mp4`, hash: `h-${id}`, durationSec: 5, width: 1920, height: 1080 },
    ...extra,
  }) as FootageItem;

describe("the next clip to stabilise", () => {
  const full = { apply: true, shake: 1, zoom: 1.05, full: true };
  it.each([
    [
      "a picture, whatever its mode",
      clip("a", {
        media: { path: "/f/a.HEIC", hash: "h" } as FootageItem["media"],
        stabilize: "on",
      }),
      "on",
      null,
    ],
    ["the channel's mode when the clip has none", clip("a"), "auto", "a"],
    ["off on the clip beats the channel", clip("a", { stabilize: "off" }), "on", null],
    ["a missing source", clip("a", { sourceState: "missing" }), "on", null],
    ["already analysed", clip("a", { stab: full }), "auto", null],
    [
      "on asks again after a partial read",
      clip("a", { stab: { ...full, full: false } }),
      "on",
      "a",
    ],
    ["no channel rule means off", clip("a"), undefined, null],
  ])("%s", (_, item, rule, expected) => {
    expect(stabilizeCandidate([item], rule, {})?.id ?? null).toBe(expected);
  });

  it("skips a clip that failed in its current mode but not in another", () => {
    const items = [clip("a", { stabilize: "on" }), clip("b", { stabilize: "auto" })];
    expect(stabilizeCandidate(items, "off", { "a:on": "x" })?.id).toBe("b");
    expect(stabilizeCandidate(items, "off", { "a:auto": "x" })?.id).toBe("a");
  });
});

function harness() {
  const calls: {
    hash: string;
    mode: string;
    jobId: string;
    settle: (v: unknown) => void;
    fail: (e: unknown) => void;
  }[] = [];
  const progress = new Map<string, (phase: string, pct: number) => void>();
  const cancelled: string[] = [];
  const stored: Record<string, Record<string, unknown>> = {};
  const deps: StabilizerDeps = {
    stabilize: (_dir, hash, mode, jobId) =>
      new Promise((settle, fail) => calls.push({ hash, mode, jobId, settle, fail })),
    follow: (jobId, handler) => {
      progress.set(jobId, handler);
      return { cancel: () => cancelled.push(jobId), stop: () => progress.delete(jobId) };
    },
    store: (id, stab) => (stored[id] = stab),
  };
  return { runner: new Stabilizer("/p", deps), calls, progress, cancelled, stored };
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the runner", () => {
  it("runs one clip at a time, follows its phase and keeps the rounded answer", async () => {
    const h = harness();
    const items = [clip("a"), clip("b")];
    h.runner.next(items, "auto");
    h.runner.next(items, "auto");
    expect(h.calls.map((c) => [c.hash, c.mode])).toEqual([["h-a", "auto"]]);
    expect(h.calls[0]!.jobId).toMatch(/^stab-[0-9a-f]{16}$/);
    const report = h.progress.get(h.calls[0]!.jobId)!;
    report("probe", 50);
    expect(h.runner.state.running).toEqual({ id: "a", pct: 0 });
    report("stabilize", 42.6);
    expect(h.runner.state.running).toEqual({ id: "a", pct: 43 });

    h.calls[0]!.settle({ apply: true, shake: 1.23456, zoom: 1.04, full: true, cached: false });
    await tick();
    expect(h.stored.a).toEqual({ mode: "auto", apply: true, shake: 1.235, zoom: 1.04, full: true });
    expect(h.runner.state.running).toBeNull();
    expect(h.progress.size).toBe(0);
  });

  it("remembers a failure by clip and mode and goes on; a cancel is not a failure", async () => {
    const h = harness();
    const items = [clip("a"), clip("b")];
    h.runner.next(items, "on");
    h.calls[0]!.fail({ code: "ffmpeg", message: "" });
    await tick();
    expect(h.runner.state.errors).toEqual({ "a:on": "กันสั่นไม่สำเร็จ" });
    h.runner.next(items, "on");
    expect(h.calls[1]!.hash).toBe("h-b");
    h.calls[1]!.fail({ code: "cancelled", message: "ยกเลิกแล้ว" });
    await tick();
    expect(h.runner.state.errors).toEqual({ "a:on": "กันสั่นไม่สำเร็จ" });
  });

  it("cancels the running job when the screen closes and keeps nothing it answers later", async () => {
    const h = harness();
    h.runner.next([clip("a")], "on");
    h.runner.close();
    expect(h.cancelled).toEqual([h.calls[0]!.jobId]);
    h.calls[0]!.settle({ apply: true, shake: 1, zoom: 1.05, full: true, cached: false });
    await tick();
    expect(h.stored).toEqual({});
    h.runner.next([clip("b")], "on");
    expect(h.calls).toHaveLength(1);
  });
});
