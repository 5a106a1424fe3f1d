// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  applyZoomPoints,
  autoZoom,
  cutPoints,
  mergeZoomWindows,
  newZoomPoint,
  planTransitions,
  readZoomPoint,
  setTransitionChoice,
  transitionSummary,
  transitionsForEdl,
  zoomAt,
  zoomPointWindows,
  type ZoomPoint,
} from ".";

const r = (source: string, start: number, end: number) => ({ source, start, end });

describe("auto zoom", () => {
  it("alternates wide, tight, wide on cuts of one source", () => {
    const zooms = autoZoom({
      ranges: [r("a", 0, 2), r("a", 3, 5), r("a", 6, 8)],
      pops: [],
      intensity: "subtle",
    });
    expect(zooms.map((z) => zoomAt(z, 1))).toEqual([1, 1.08, 1]);
  });

  it("does not flip on a range under 0.8 s, and resets on another source", () => {
    const zooms = autoZoom({
      ranges: [r("a", 0, 2), r("a", 3, 3.7), r("a", 4, 6), r("b", 0, 2)],
      pops: [],
      intensity: "subtle",
    });
    expect(zooms.map((z) => zoomAt(z, 0.3))).toEqual([1, 1, 1.08, 1]);
  });

  it("punches on a pop word but not one 0.1 s into the range", () => {
    const early = autoZoom({
      ranges: [r("a", 0, 2.5)],
      pops: [{ start: 0.1, end: 0.4 }],
      intensity: "subtle",
    });
    expect(early[0]).toBeNull();
    const [zoom] = autoZoom({
      ranges: [r("a", 0, 2.5)],
      pops: [{ start: 1, end: 1.3 }],
      intensity: "subtle",
    });
    expect(zoomAt(zoom, 1)).toBeCloseTo(1.06);
    expect(zoomAt(zoom, 2.5)).toBe(1);
  });

  it("gives a strong 10 s range four pace cuts and a drift to +0.06", () => {
    const [zoom] = autoZoom({ ranges: [r("a", 0, 10)], pops: [], intensity: "strong" });
    const cuts = zoom!.keys.filter((k, i, all) => i > 0 && all[i - 1]!.t === k.t).map((k) => k.t);
    expect(cuts).toEqual([2, 4, 6, 8]);
    expect(zoom!.keys.at(-1)).toEqual({ t: 10, z: 1.06, linear: true });
    expect(zoomAt(zoom, 3)).toBeCloseTo(1.15 + 0.018, 3);
    expect(zoom!.keys.length).toBeLessThanOrEqual(32);
  });

  it("keeps ranges of scenes with zoom off without zoom", () => {
    expect(
      autoZoom({ ranges: [r("a", 0, 10)], enabled: [false], pops: [], intensity: "strong" }),
    ).toEqual([null]);
  });
});

describe("zoom points", () => {
  const plan = { ranges: [r("a", 10, 14), r("a", 20, 24)] };
  const point = (
    id: string,
    at: number,
    kind: ZoomPoint["kind"] = "punch",
    durationSec = 1.5,
  ): ZoomPoint => ({
    id,
    source: "a",
    at,
    durationSec,
    kind,
    amount: 1.5,
    focus: { type: "face" },
  });

  it("places a new point in the plan's source", () => {
    const p = newZoomPoint(plan, 5, "in", 0, () => 0);
    expect(p).toMatchObject({
      source: "a",
      at: 21,
      durationSec: 3,
      amount: 1.5,
      focus: { type: "face" },
    });
    expect(p!.id).toBe("zp-0-0000");
    expect(
      readZoomPoint({
        id: "x",
        source: "a",
        at: 1,
        amount: 9,
        durationSec: 0.01,
        focus: { type: "point", x: 3 },
      }),
    ).toMatchObject({
      amount: 2.5,
      durationSec: 0.3,
      focus: { type: "point", x: 1, y: 0.5 },
    });
  });

  it("ends a window where the next begins and loses a point whose words were cut", () => {
    const { windows, lost } = zoomPointWindows(
      [point("p1", 11), point("p2", 12), point("gone", 17), point("edge", 14.2)],
      plan,
    );
    expect(windows.map((w) => [w.id, w.start, w.end])).toEqual([
      ["p1", 1, 2],
      ["p2", 2, 3.5],
      ["edge", 4, 5.5],
    ]);
    expect(lost.map((p) => p.id)).toEqual(["gone"]);
  });

  it("merges a window over the automatic zoom and returns to it after", () => {
    const auto = { keys: [{ t: 0, z: 1.08 }] };
    const merged = mergeZoomWindows(
      auto,
      [{ id: "w", start: 1, end: 2, kind: "punch", amount: 1.5, focus: { x: 0.5, y: 0.4 } }],
      4,
    );
    expect(zoomAt(merged, 1.5)).toBe(1.5);
    expect(zoomAt(merged, 3)).toBeCloseTo(1.08);
    expect(zoomAt(merged, 0.5)).toBeCloseTo(1.08);
  });

  it("gives windows to the ranges they overlap", () => {
    const zooms = applyZoomPoints(
      [r("a", 0, 2), r("a", 5, 7)],
      [null, null],
      [{ id: "w", start: 2.5, end: 3, kind: "punch", amount: 2, focus: { x: 0.5, y: 0.4 } }],
    );
    expect(zooms[0]).toBeNull();
    expect(zoomAt(zooms[1], 0.7)).toBe(2);
  });
});

describe("transitions", () => {
  const plans = [0, 2, 4, 6, 8, 10, 12].map((t, i) => ({
    sceneId: `s${i}`,
    outStart: t,
    ranges: [1],
  }));

  it("cycles the energetic kinds and ends with fadeblack near the end", () => {
    const cuts = cutPoints(plans, 30);
    expect(planTransitions(cuts, "energetic", undefined, 30).map((p) => p.kind)).toEqual([
      "whip", "punch", "flash", "whip", "shake", "punch",
    ]); // prettier-ignore
    const near = planTransitions(cutPoints(plans, 18), "energetic", undefined, 18);
    expect(near.at(-1)!.kind).toBe("fadeblack");
  });

  it("marks a choice 0.2 s after the previous cut as too close", () => {
    const cuts = [
      { sceneId: "a", t: 2 },
      { sceneId: "b", t: 2.2 },
    ];
    const planned = planTransitions(cuts, "off", { transitionAt: { a: "flash", b: "zoom" } }, 10);
    expect(planned.map((p) => [p.kind, p.tooClose, p.source])).toEqual([
      ["flash", false, "own"],
      [null, true, "own"],
    ]);
    expect(transitionsForEdl(planned, "off")).toEqual([
      { at: 2, kind: "flash", strength: "subtle" },
    ]);
    expect(transitionSummary(planned, "off")).toBe("1 จุด · ไม่ใส่");
  });

  it("records choices and the AI's mark", () => {
    const finish = setTransitionChoice({}, "s2", "none", true);
    expect(finish).toEqual({ transitionAt: { s2: "none" }, transitionAi: ["s2"] });
    expect(setTransitionChoice(finish, "s2", undefined)).toEqual({});
  });
});
