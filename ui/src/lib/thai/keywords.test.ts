// @vitest-environment node
import { describe, expect, it } from "vitest";
import { pickKeywords } from "./index";

const tokens = [
  { text: "ลด", start: 0.5, end: 0.8 },
  { text: "50%", start: 1, end: 1.4 },
  { text: "iPhone", start: 2, end: 2.5 },
  { text: "ครับ", start: 3, end: 3.2 },
  { text: "ประชาสัมพันธ์", start: 6, end: 6.8 },
  { text: "สามสิบ", start: 9, end: 9.5 },
  { text: "Pro", start: 14, end: 14.4 },
  { text: "Max", start: 14.5, end: 14.9 },
];

describe("pickKeywords", () => {
  it("takes the best-scored words, never two within the minimum gap, sorted by time", () => {
    const pops = pickKeywords(tokens, { max: 3 });
    expect(pops.map((p) => [p.text, p.start, p.score])).toEqual([
      ["50%", 1, 3],
      ["สามสิบ", 9, 3],
      ["Pro", 14, 2],
    ]);
    expect(pops[0]!.end).toBeCloseTo(2.2);
  });

  it("defaults to one pop per 8 s and honours the avoid time", () => {
    expect(pickKeywords(tokens).map((p) => p.text)).toEqual(["50%"]);
    expect(pickKeywords(tokens, { avoidBeforeSec: 1.5, max: 2 }).map((p) => p.text)).toEqual([
      "iPhone",
      "สามสิบ",
    ]);
  });

  it("ranks given keywords by their order, matching across tokens without blanks", () => {
    const pops = pickKeywords(tokens, { keywords: ["Pro Max", "iPhone", "ลด 50%"], max: 3 });
    // "ลด 50%" lies within 4 s of the iPhone pop, which ranks higher.
    expect(pops.map((p) => [p.text, p.start, p.score])).toEqual([
      ["iPhone", 2, 2],
      ["Pro Max", 14, 3],
    ]);
    expect(pickKeywords(tokens, { keywords: ["ลด 50%"] }).map((p) => p.start)).toEqual([0.5]);
  });
});
