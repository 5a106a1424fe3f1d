// @vitest-environment node
import { describe, expect, it } from "vitest";
import { deepEqual, threeWayMerge } from "./merge";

describe("threeWayMerge", () => {
  it("undoes the user's change while keeping a background change", () => {
    const before = { title: "เก่า", clips: [{ id: "c1", renders: {} }] };
    const after = { title: "ใหม่", clips: [{ id: "c1", renders: {} }] };
    const current = {
      title: "ใหม่",
      clips: [{ id: "c1", renders: { "9:16": { outPath: "/r.mp4" } } }],
    };
    expect(threeWayMerge(current, after, before)).toEqual({
      title: "เก่า",
      clips: [{ id: "c1", renders: { "9:16": { outPath: "/r.mp4" } } }],
    });
  });

  it("merges id lists: keeps new items, removes undone ones, restores deleted ones in place", () => {
    const base = [{ id: "a" }, { id: "c" }]; // after the user removed b
    const target = [{ id: "a" }, { id: "b", n: 1 }, { id: "c" }];
    const current = [{ id: "a" }, { id: "c" }, { id: "d" }]; // d arrived in the background
    expect(threeWayMerge(current, base, target)).toEqual([
      { id: "a" },
      { id: "b", n: 1 },
      { id: "c" },
      { id: "d" },
    ]);
    // Undoing an addition removes the added item only.
    expect(threeWayMerge([{ id: "x" }, { id: "y" }], [{ id: "x" }], [])).toEqual([{ id: "y" }]);
  });

  it("inserts at the start when no earlier target item is present", () => {
    expect(threeWayMerge([{ id: "b" }], [{ id: "b" }], [{ id: "a" }, { id: "b" }])).toEqual([
      { id: "a" },
      { id: "b" },
    ]);
  });

  it("merges same-length plain lists by position and otherwise takes the target", () => {
    expect(threeWayMerge([1, 9, 3], [1, 2, 3], [0, 2, 3])).toEqual([0, 9, 3]);
    expect(threeWayMerge([1, 2, 3, 4], [1, 2, 3], [1])).toEqual([1]);
  });

  it("drops keys whose merged value is undefined and keeps current when nothing to undo", () => {
    expect(threeWayMerge({ a: 1, draft: true }, { a: 1, draft: true }, { a: 1 })).toEqual({ a: 1 });
    const current = { a: 2 };
    expect(threeWayMerge(current, { a: 1 }, { a: 1 })).toBe(current);
  });

  it("compares structurally", () => {
    expect(deepEqual({ a: [1, { b: 2 }] }, { a: [1, { b: 2 }] })).toBe(true);
    expect(deepEqual({ a: undefined }, {})).toBe(true);
    expect(deepEqual([1], { 0: 1 })).toBe(false);
  });
});
