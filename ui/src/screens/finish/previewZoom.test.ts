import { describe, expect, it } from "vitest";
import { previewZoom } from "./previewZoom";

// Two scenes of one file: 0–4 s of the output from 10–14 s of the file, then 4–8 s from 20–24 s.
const plans = [
  { sceneId: "s1", outStart: 0, ranges: [{ source: "f1", start: 10, end: 14 }] },
  { sceneId: "s2", outStart: 4, ranges: [{ source: "f1", start: 20, end: 24 }] },
];
const point = {
  id: "zp1",
  source: "f1",
  at: 21,
  durationSec: 1.5,
  kind: "punch",
  amount: 1.3,
  focus: { type: "point", x: 0.2, y: 0.3 },
};

describe("the finish preview's zoom", () => {
  it("plays the creator's zoom point where its words are, labelled under the bar", () => {
    const zoom = previewZoom({
      scenes: [{ id: "s1" }, { id: "s2", options: { zoomPoints: [point] } }],
      plans,
      pops: [],
      intensity: undefined,
    });
    expect(zoom.spans).toEqual([{ start: 5, end: 6.5, label: "ซูมกระแทก 1.30×" }]);
    expect(zoom.zoomAt(2)).toBeNull();
    expect(zoom.zoomAt(5.7)).toEqual({ scale: 1.3, x: 0.2, y: 0.3 });
  });

  it("leaves a scene whose zoom is off without zoom or span", () => {
    const zoom = previewZoom({
      scenes: [{ id: "s1" }, { id: "s2", options: { zoom: false, zoomPoints: [point] } }],
      plans,
      pops: [{ start: 5, end: 5.4 }],
      intensity: "strong",
    });
    expect(zoom.spans).toEqual([]);
    expect(zoom.zoomAt(5.7)).toBeNull();
  });
});
