// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { FontFamily, LibraryWeight } from "./catalogue";
import { documentLibraryFiles } from "./preload";

const file = (name: string, weight: number): LibraryWeight => ({
  weight, style: "normal", file: name, bytes: 10, sha256: "0".repeat(64),
}); // prettier-ignore

// Kanit ships 400–800; the library adds 300. Baloo comes from the library alone (400, 700).
const catalogue: FontFamily[] = [
  { family: "Kanit", category: "readable", weights: [300, 400, 700], thai: true, shipped: true, library: new Map([[300, file("kanit-300.ttf", 300)], [400, file("kanit-400.ttf", 400)]]) },
  { family: "Baloo", category: "display", weights: [400, 700], thai: true, shipped: false, library: new Map([[400, file("baloo-400.ttf", 400)], [700, file("baloo-700.ttf", 700)]]) },
  { family: "Prompt", category: "readable", weights: [400], thai: true, shipped: true },
]; // prettier-ignore

const names = (data: unknown) =>
  documentLibraryFiles(data, catalogue)
    .map((f) => f.file.file)
    .sort();

describe("fonts a document names", () => {
  it("finds library files at the nearest weight, skipping shipped weights and system fonts", () => {
    const project = {
      captions: { font: "Baloo", weight: 650 },
      hook: { font: "kanit", fontWeight: 300 },
      title: { font: "Kanit", weight: 700 },
      cards: [{ font: "Baloo" }, { font: "sans-serif" }, { font: "Prompt", weight: 900 }, { font: "Unknown" }],
    }; // prettier-ignore
    expect(names(project)).toEqual(["baloo-400.ttf", "baloo-700.ttf", "kanit-300.ttf"]);
  });

  it("reads each object once and stops after 5000", () => {
    const shared = { font: "Baloo", weight: 700 };
    const loop: Record<string, unknown> = { a: shared, b: shared };
    loop.self = loop;
    expect(names(loop)).toEqual(["baloo-700.ttf"]);
    const chain = (depth: number) => {
      let node: Record<string, unknown> = { font: "Baloo", weight: 400 };
      for (let i = 0; i < depth; i += 1) node = { next: node };
      return node;
    };
    expect(names(chain(4000))).toEqual(["baloo-400.ttf"]);
    expect(names(chain(6000))).toEqual([]);
  });
});
