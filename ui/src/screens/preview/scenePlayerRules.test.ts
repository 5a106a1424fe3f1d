// @vitest-environment node
import { describe, expect, it } from "vitest";
import { brollIndex, bubbleSource, markerAt } from "./scenePlayerRules";

describe("the scene player's lookups", () => {
  const markers = [
    { id: "a", label: "A", start: 0, end: 2 },
    { id: "b", label: "B", start: 2, end: 5 },
  ];
  it.each([
    [0, 0],
    [1.9985, 0],
    [1.9995, 1],
    [4.9985, 1],
    [5, -1],
  ])("puts %f in marker %i (a cut's last millisecond belongs to the next)", (t, want) => {
    expect(markerAt(markers, t)).toBe(want);
  });

  it("shows a cut-away from its start up to, not including, its end", () => {
    const items = [{ id: "x", start: 1, duration: 2, url: "u" }];
    expect([0.99, 1, 2.99, 3].map((t) => brollIndex(items, t))).toEqual([-1, 0, 0, -1]);
  });
});

describe("the bubble's square of the video", () => {
  const video = { width: 1920, height: 1080 };
  const stage = { width: 300, height: 533 };
  // A 16:9 video covering a 9:16 stage: shown 947.6 px wide, 323.8 px off to the left.
  const shown = { x: -323.8, y: 0, width: 947.6 };
  it.each([
    ["the face in the middle", { x: 0.5, y: 0.5 }, { sx: 690, sy: 270 }],
    ["a face at the top-left corner, kept inside the file", { x: 0, y: 0 }, { sx: 386, sy: 0 }],
    ["a face past the bottom, kept inside the file", { x: 0.5, y: 1.2 }, { sx: 690, sy: 540 }],
  ])("follows %s", (_name, focus, want) => {
    const got = bubbleSource({ video, stage, shown, focus });
    expect(got.side).toBe(540);
    expect(Math.round(got.sx)).toBe(want.sx);
    expect(Math.round(got.sy)).toBe(want.sy);
  });

  it("looks a little above the middle without a focus", () => {
    expect(Math.round(bubbleSource({ video, stage, shown, focus: undefined }).sy)).toBe(162);
  });
});
