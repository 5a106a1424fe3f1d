// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import type { AnimationRequest, MakeResult } from "./generate";
import {
  AnimationJobs,
  appendVersion,
  batchLine,
  batchStatus,
  brollAnimationSec,
  type MakeFn,
  overallPct,
  sceneAnimationSec,
  sceneChip,
} from "./jobs";

const input = { line: "x" } as unknown as AnimationRequest;

function result(tag: string): MakeResult {
  return {
    draft: {
      source: tag,
      set: { scene: "none", cast: [] },
      concept: {
        concepts: [{ title: tag, metaphor: "", layout: "L", motion: "M", why: "" }],
        pick: 0,
      },
      fallback: false,
      meta: { attempts: 1, promptVersion: "p", model: "m", inputTokens: 0, outputTokens: 0 },
      notes: [],
    },
    video: { key: tag } as MakeResult["video"],
  };
}

/** A make function whose runs the test finishes by hand, in any order. */
function manualMake() {
  const runs: {
    input: AnimationRequest;
    resolve(r: MakeResult): void;
    reject(e: unknown): void;
    stage: Parameters<MakeFn>[1]["onStage"];
  }[] = [];
  const make: MakeFn = (given, options) =>
    new Promise((resolve, reject) => {
      runs.push({ input: given, resolve, reject, stage: options.onStage });
      options.signal.addEventListener("abort", () => reject({ code: "cancelled", message: "" }));
    });
  return { make, runs };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function jobs() {
  const toasts: [string, string][] = [];
  const store = new AnimationJobs({ toast: (text, tone) => toasts.push([text, tone]) });
  return { store, toasts };
}

describe("versions", () => {
  it("drops the oldest of 21, and the newer ones when generating from an earlier version", () => {
    let state = { versions: [] as ReturnType<typeof appendVersion>["versions"], cur: -1 };
    for (let i = 1; i <= 21; i++) {
      state = appendVersion(state.versions, state.cur, { result: result(`v${i}`), label: "สร้าง" });
    }
    expect(state.versions).toHaveLength(20);
    expect(state.versions[0]!.result.draft.source).toBe("v2");
    const back = appendVersion(state.versions, 17, { result: result("new"), label: "ทำใหม่" });
    expect(back.versions.map((v) => v.result.draft.source).slice(-3)).toEqual([
      "v18",
      "v19",
      "new",
    ]);
    expect(back.cur).toBe(18);
  });
});

describe("a scene's run", () => {
  it("keeps running while the dialog is closed, shows it again on reopening, applies it when done", async () => {
    const { store, toasts } = jobs();
    const { make, runs } = manualMake();
    const onUse = vi.fn();
    store.open("p:c:s1", "ฉาก 1", onUse);
    const running = store.run(
      { key: "p:c:s1", label: "ฉาก 1", input },
      { versionLabel: "สร้าง", make },
    );
    runs[0]!.stage("render", 50, "");
    store.close("p:c:s1");
    expect(store.open("p:c:s1", "ฉาก 1").stage).toEqual({ pct: 73, text: "กำลังเรนเดอร์" });
    store.close("p:c:s1");
    runs[0]!.resolve(result("a"));
    expect(await running).toBe(true);
    expect(onUse).toHaveBeenCalledWith(expect.objectContaining({ video: { key: "a" } }), {
      label: "ใส่แอนิเมชัน ฉาก 1 แล้ว",
      batch: false,
    });
    expect(store.get("p:c:s1")).toMatchObject({ status: "ready", background: true, cur: 0 });
    expect(toasts).toEqual([["แอนิเมชันฉาก 1 เสร็จแล้ว", "ok"]]);
  });

  it("reports a failure while closed with a toast and the chip; a cancel goes back to the last result", async () => {
    const { store, toasts } = jobs();
    const { make, runs } = manualMake();
    const failing = store.run({ key: "k", label: "ฉาก 2", input }, { versionLabel: "สร้าง", make });
    runs[0]!.reject({ code: "render_failed", message: "เรนเดอร์ไม่สำเร็จ" });
    expect(await failing).toBe(false);
    expect(toasts).toEqual([["แอนิเมชันฉาก 2 ไม่สำเร็จ · เรนเดอร์ไม่สำเร็จ", "error"]]);
    expect(sceneChip(store.get("k"))).toEqual({ text: "แอนิเมชันไม่สำเร็จ", title: "เรนเดอร์ไม่สำเร็จ" });

    store.open("k", "ฉาก 2");
    const ok = store.run({ key: "k", label: "ฉาก 2", input }, { versionLabel: "สร้าง", make });
    runs[1]!.resolve(result("a"));
    await ok;
    const cancelled = store.run(
      { key: "k", label: "ฉาก 2", input },
      { versionLabel: "ทำใหม่", make },
    );
    expect(sceneChip(store.get("k"))).toEqual({ text: "กำลังสร้างแอนิเมชัน 2%" });
    store.cancel("k");
    expect(await cancelled).toBe(false);
    expect(store.get("k")).toMatchObject({ status: "ready", versions: [{ label: "สร้าง" }] });
  });

  it("takes only the outcome of the run it still holds", async () => {
    const { store } = jobs();
    const { make, runs } = manualMake();
    store.open("k", "ฉาก 1");
    const first = store.run({ key: "k", label: "ฉาก 1", input }, { versionLabel: "สร้าง", make });
    const second = store.run({ key: "k", label: "ฉาก 1", input }, { versionLabel: "ทำใหม่", make });
    runs[0]!.resolve(result("old"));
    await first;
    expect(store.get("k")!.status).toBe("working");
    runs[1]!.resolve(result("new"));
    await second;
    expect(store.get("k")!.versions.map((v) => v.result.draft.source)).toEqual(["new"]);
  });

  it("maps stage progress and keeps animation lengths within bounds", () => {
    expect([overallPct("ai", 100), overallPct("render", 100), overallPct("review", 10)]).toEqual([
      55, 90, 92,
    ]);
    expect([sceneAnimationSec(0.5), sceneAnimationSec(30), sceneAnimationSec(undefined)]).toEqual([
      1.5, 20, 4,
    ]);
    expect([brollAnimationSec(30), brollAnimationSec(5), brollAnimationSec(30, 3.2)]).toEqual([
      8, 5, 3.2,
    ]);
  });
});

describe("the queue", () => {
  it("starts three of five, then one per finished item, and passes on the batch's concepts", async () => {
    const { store } = jobs();
    const { make, runs } = manualMake();
    const items = [1, 2, 3, 4, 5].map((n) => ({
      key: `s${n}`,
      label: `ฉาก ${n}`,
      input: { ...input, neighbours: n === 5 ? [{ label: "ฉาก 9", concept: "own" }] : [] },
      onUse: vi.fn(),
    }));
    const all = store.animateAll(items, { versionLabel: "สร้าง", make, concurrency: 3 });
    expect(runs).toHaveLength(3);
    expect(store.queueState()).toMatchObject({ pending: 2, running: 3 });
    const baseline = {};
    expect(
      batchLine(
        batchStatus(
          store,
          items.map((i) => i.key),
          baseline,
        )!,
      ),
    ).toBe("กำลังสร้างแอนิเมชัน 0/5 ฉาก · 1%");
    runs[1]!.resolve(result("two"));
    await flush();
    expect(runs).toHaveLength(4);
    expect(runs[3]!.input.neighbours).toEqual([{ label: "ฉาก 2", concept: "two — L · M" }]);
    runs[0]!.reject({ code: "x", message: "พัง" });
    await flush();
    expect(runs).toHaveLength(5);
    expect(runs[4]!.input.neighbours?.[0]).toEqual({ label: "ฉาก 9", concept: "own" });
    for (const run of runs.slice(2)) run.resolve(result("z"));
    expect(await all).toEqual({ ok: 4, failed: 1 });
    expect(items[1]!.onUse).toHaveBeenCalledWith(expect.anything(), {
      label: "ใส่แอนิเมชัน AI แล้ว",
      batch: true,
    });
    expect(
      batchLine(
        batchStatus(
          store,
          items.map((i) => i.key),
          baseline,
        )!,
      ),
    ).toBe("แอนิเมชันเสร็จ 4 ฉาก · ไม่สำเร็จ 1");
  });

  it("drops the waiting items on cancel, counting them neither way", async () => {
    const { store } = jobs();
    const { make, runs } = manualMake();
    const items = [1, 2, 3, 4].map((n) => ({ key: `s${n}`, label: `ฉาก ${n}`, input }));
    const all = store.animateAll(items, { versionLabel: "สร้าง", make, concurrency: 2 });
    store.cancelQueue();
    runs[0]!.resolve(result("a"));
    runs[1]!.resolve(result("b"));
    expect(await all).toEqual({ ok: 2, failed: 0 });
    expect(runs).toHaveLength(2);
  });
});
