// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  collapseRepeats,
  tokenize,
  transliterate,
  transliterationTable,
  type TimedToken,
} from "./index";

function toks(...items: [string, TimedToken["kind"]][]): TimedToken[] {
  return items.map(([text, kind], i) => ({ text, kind, index: i, start: i, end: i + 0.5 }));
}

describe("collapseRepeats", () => {
  it("keeps ที่ said twice, numbers said twice and runs of written marks", () => {
    const t = toks(["ที่", "thai"], ["ที่", "thai"], ["5", "number"], ["5", "number"]);
    expect(collapseRepeats(t, "collapse").map((x) => x.text)).toEqual(["ที่", "ที่", "5", "5"]);
    const marks = toks(["ว้าว", "thai"], ["!", "punct"], ["!", "punct"], ["!", "punct"]);
    expect(collapseRepeats(marks, "collapse").map((x) => x.text)).toEqual(["ว้าว", "!", "!", "!"]);
    expect(tokenize("PA++++ และ C++").map((x) => x.text)).toEqual([
      "PA++++",
      " ",
      "และ",
      " ",
      "C++",
    ]);
  });

  it("collapses มาก said twice into one that lasts to the end of the repeat", () => {
    const t = toks(["ดี", "thai"], ["มาก", "thai"], [" ", "space"], ["มาก", "thai"]);
    const out = collapseRepeats(t, "collapse");
    expect(out.map((x) => x.text)).toEqual(["ดี", "มาก"]);
    expect(out[1]).toMatchObject({ start: 1, end: 3.5 });
    expect(collapseRepeats(t, "maiyamok").map((x) => x.text)).toEqual(["ดี", "มากๆ"]);
    expect(collapseRepeats(t, "keep")).toHaveLength(4);
  });

  it("collapses the longest repeated sequence first, and triples", () => {
    const t = toks(["ผม", "thai"], ["ว่า", "thai"], ["ผม", "thai"], ["ว่า", "thai"], ["ดี", "thai"]);
    expect(collapseRepeats(t, "collapse").map((x) => x.text)).toEqual(["ผม", "ว่า", "ดี"]);
    const triple = toks(["go", "latin"], ["go", "latin"], ["go", "latin"]);
    expect(collapseRepeats(triple, "maiyamok").map((x) => x.text)).toEqual(["go"]);
    const thai3 = toks(["มาก", "thai"], ["มาก", "thai"], ["มาก", "thai"]);
    expect(collapseRepeats(thai3, "maiyamok").map((x) => [x.text, x.end])).toEqual([["มากๆ", 2.5]]);
  });
});

describe("transliteration", () => {
  it("replaces whole tokens and honours per-channel additions and removals", () => {
    const table = transliterationTable({ แพลตฟอร์ม: "", ไลฟ์: "live" });
    expect(Object.keys(transliterationTable()).length).toBe(18);
    const out = transliterate(
      toks(["ซีอีโอ", "thai"], ["แพลตฟอร์ม", "thai"], ["ไลฟ์", "thai"], ["เอไอๆ", "thai"]),
      table,
    );
    expect(out.map((t) => [t.text, t.kind])).toEqual([
      ["CEO", "latin"],
      ["แพลตฟอร์ม", "thai"],
      ["live", "latin"],
      ["เอไอๆ", "thai"],
    ]);
  });
});
