// @vitest-environment node
// No module of the page leads back to itself through its imports: a circle, even of types alone,
// makes its modules one piece that loads, changes and is understood only whole.
import { describe, expect, it } from "vitest";
import { join } from "node:path";
import { importCircles, importGraph, SRC } from "./sources.test-util";

describe("the page's imports", () => {
  it("make no circle", () => {
    expect(importCircles(importGraph())).toEqual([]);
  });

  it("names a circle by one round through it", () => {
    const [a, b, c, d, e] = ["a.ts", "b.ts", "c.ts", "d.ts", "e.ts"].map((n) => join(SRC, n));
    const graph = new Map([
      [a!, [b!]],
      [b!, [c!, d!]],
      [c!, [a!]],
      [d!, [d!]],
      [e!, [a!]],
    ]);
    expect(importCircles(graph)).toEqual(["a.ts → b.ts → c.ts → a.ts", "d.ts → d.ts"]);
  });
});
