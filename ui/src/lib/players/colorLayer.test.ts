// @vitest-environment node
import { describe, expect, it } from "vitest";
import { colorLayer, LOOK_TABLES, type FilterStep } from "./colorLayer";

const matrixOf = (steps: readonly FilterStep[] | undefined) =>
  steps?.find((step) => step.kind === "matrix")?.values;

describe("the preview's colour layer", () => {
  it.each([
    ["no settings", undefined],
    ["the defaults", { brightness: 0, contrast: 0, saturation: 0, temperature: 0, sharpness: 0 }],
    ["a look at strength 0", { look: "moody", strength: 0 }],
    ["an unknown look", { look: "sepia" }],
    ["values that are not numbers", { brightness: "10" as unknown as number }],
  ])("adds nothing for %s", (_name, color) => {
    expect(colorLayer(color)).toBeNull();
  });

  it("follows the render's equaliser, warmth and sharpening numbers", () => {
    // Brightness +100 lifts by 0.15; contrast +100 is 1.4 around mid grey.
    expect(matrixOf(colorLayer({ brightness: 100 })?.steps)).toEqual([
      1, 0, 0, 0, 0.15, 0, 1, 0, 0, 0.15, 0, 0, 1, 0, 0.15, 0, 0, 0, 1, 0,
    ]);
    expect(matrixOf(colorLayer({ contrast: 100 })?.steps)?.slice(0, 5)).toEqual([
      1.4, 0, 0, 0, -0.2,
    ]);
    // Saturation −100 is grey: every row takes the luma weights.
    expect(matrixOf(colorLayer({ saturation: -100 })?.steps)?.slice(5, 8)).toEqual([
      0.2126, 0.7152, 0.0722,
    ]);
    expect(matrixOf(colorLayer({ temperature: 100 })?.steps)).toEqual([
      1.12, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.88, 0, 0, 0, 0, 0, 1, 0,
    ]);
    expect(colorLayer({ sharpness: 100 })?.steps).toEqual([
      { kind: "convolve", kernel: [0, -0.3, 0, -0.3, 2.2, -0.3, 0, -0.3, 0] },
    ]);
  });

  it("previews a look by its grey-axis curves, blended by its strength", () => {
    // The old-film look lifts black to 0.85·(black + shadow tint) + 0.07 on each channel.
    const vhs = LOOK_TABLES.vhs;
    expect([vhs.r[0], vhs.g[0], vhs.b[0]]).toEqual([0.0598, 0.087, 0.0802]);
    expect(vhs.saturation).toBe(0.74);
    const half = colorLayer({ look: "vhs", strength: 50 })!.steps;
    const table = half.find((step) => step.kind === "table");
    if (table?.kind !== "table") throw new Error("no look table");
    expect(table.r[0]).toBe(0.0299);
    expect(table.r[16]).toBeCloseTo((1 + vhs.r[16]!) / 2, 4);
    expect(matrixOf(half)?.[0]).toBeCloseTo(0.2126 * 0.13 + 0.87, 4);
  });

  it("previews an imported look from the channel's tables, and nothing without them", () => {
    const id = `lut:${"a".repeat(32)}`;
    const curve = Array.from({ length: 17 }, (_, i) => Math.min(1, i / 16 + 0.1));
    const matrix = [0.9, 0.1, 0, 0, 0.02, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0];
    const looks = { [id]: { table: [curve, curve, curve], matrix } };
    const full = colorLayer({ look: id }, looks)!.steps;
    expect(full[0]).toEqual({ kind: "table", r: curve, g: curve, b: curve });
    expect(full[1]).toEqual({ kind: "matrix", values: matrix });
    // At half strength both halves move toward doing nothing.
    const half = colorLayer({ look: id, strength: 50 }, looks)!.steps;
    if (half[0]?.kind !== "table" || half[1]?.kind !== "matrix") throw new Error("no look");
    expect(half[0].r[0]).toBe(0.05);
    expect(half[1].values.slice(0, 5)).toEqual([0.95, 0.05, 0, 0, 0.01]);
    expect(colorLayer({ look: id })).toBeNull();
    expect(colorLayer({ look: id }, { [id]: { table: [curve], matrix } })).toBeNull();
  });

  it("keeps the vignette and grain without any filter step", () => {
    expect(colorLayer({ vignette: true, grain: true })).toEqual({
      steps: [],
      vignette: true,
      grain: true,
    });
  });
});
