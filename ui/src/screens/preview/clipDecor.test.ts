// @vitest-environment node
import { describe, expect, it } from "vitest";
import { zoomLookup } from "./clipDecor";

describe("the preview's zoom over the cut", () => {
  // Two ranges end to end: 0–2 s with a punch and a focus of its own, 2–5 s without zoom.
  const lookup = zoomLookup(
    [
      { start: 10, end: 12 },
      { start: 40, end: 43 },
    ],
    [
      {
        keys: [
          { t: 0, z: 1 },
          { t: 1, z: 1.2, linear: true, x: 0.3, y: 0.6 },
          { t: 2, z: 1 },
        ],
        x: 0.5,
        y: 0.45,
      },
      null,
    ],
  );

  it.each([
    [0.5, { scale: 1.1, x: 0.5, y: 0.45 }],
    [1, { scale: 1.2, x: 0.3, y: 0.6 }],
    [1.5, { scale: 1.1, x: 0.3, y: 0.6 }],
    [3, null],
    [7, null],
  ])("at %s s of the clip", (t, want) => {
    const got = lookup(t);
    if (want === null) expect(got).toBeNull();
    else {
      expect(got!.scale).toBeCloseTo(want.scale, 5);
      expect([got!.x, got!.y]).toEqual([want.x, want.y]);
    }
  });
});
