// @vitest-environment node
// Zoom points of a scene: listed where they play, marked when their words were cut, added at the
// playhead inside the scene, and anchored again to the source when moved.
import { describe, expect, it } from "vitest";
import type { ZoomPoint } from "../motion";
import type { DisplayScene } from "../project/types";
import { movePoint, pointAt, pointPatch, withPoints, zoomRows } from "./zoomPoints";

// A scene of two ranges: a 0-2 s (plays 0-2) and a 10-13 s (plays 2-5).
const plan = {
  ranges: [
    { source: "a", start: 0, end: 2 },
    { source: "a", start: 10, end: 13 },
  ],
};
const point = (id: string, at: number, extra: Partial<ZoomPoint> = {}): ZoomPoint => ({
  id,
  source: "a",
  at,
  durationSec: 1.5,
  kind: "punch",
  amount: 1.5,
  focus: { type: "face" },
  ...extra,
});

describe("zoom points of a scene", () => {
  it("lists the points by where they play; a point on cut words has no place", () => {
    const rows = zoomRows([point("late", 11), point("cut", 6), point("early", 0.5)], plan);
    expect(rows.map((r) => [r.point.id, r.offset])).toEqual([
      ["early", 0.5],
      ["late", 3],
      ["cut", null],
    ]);
  });

  it("adds a punch at the playhead, kept inside the scene, and none in a tiny scene", () => {
    const fixed = () => 0;
    expect(pointAt(plan, 5, 9, 1, fixed)).toMatchObject({ source: "a", at: 12.9, kind: "punch" });
    expect(pointAt(plan, 5, 1, 1, fixed)?.at).toBe(1);
    expect(pointAt({ ranges: [{ source: "a", start: 0, end: 0.2 }] }, 0.2, 0)).toBeUndefined();
  });

  it("moving a point anchors it to the source time now under that offset", () => {
    expect(movePoint(point("p", 0.5), plan, 5, 2.5)).toMatchObject({
      id: "p",
      source: "a",
      at: 10.5,
    });
  });

  it("keeps lengths in tenths within 0.3-20 and amounts in hundredths within 1.1-2.5", () => {
    expect(pointPatch(point("p", 1), { durationSec: 0.04, amount: 3 })).toMatchObject({
      durationSec: 0.3,
      amount: 2.5,
    });
    expect(pointPatch(point("p", 1), { durationSec: 2.46, amount: 1.234 })).toMatchObject({
      durationSec: 2.5,
      amount: 1.23,
    });
  });

  it("removes the points' field when the last point goes", () => {
    const scene = {
      id: "s",
      options: { zoom: true, zoomPoints: [point("p", 1)] },
    } as unknown as DisplayScene;
    expect(withPoints(scene, []).options).toEqual({ zoom: true });
  });
});
