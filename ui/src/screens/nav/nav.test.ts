// @vitest-environment node
// Which settings section the navigation highlights while scrolling, and a clip's name in the list.
import { describe, expect, it } from "vitest";
import { clipNavTitle, jobOfClip } from "./clipTitle";
import { activeSection } from "./sections";

describe("settings section while scrolling", () => {
  const ids = ["acc", "ai", "stt", "upd"] as const;
  it.each([
    ["the first before any is reached", [0, 400, 900, 1400], false, "acc"],
    ["the last whose top is within 120 px", [-800, -100, 120, 600], false, "stt"],
    [
      "the last at the very bottom, though its top is further down",
      [-900, -500, -100, 300],
      true,
      "upd",
    ],
    ["a section missing from the page is skipped", [-900, -500, 50, null], true, "stt"],
  ] as const)("%s", (_, tops, atBottom, expected) => {
    expect(activeSection(ids, tops, atBottom)).toBe(expected);
  });
});

describe("clip name in the list", () => {
  it("cuts a title over 18 characters to 16 and joins the sizes", () => {
    expect(clipNavTitle({ title: "กาแฟดริปยามเช้าที่ร้านเล็ก", ratios: ["9:16", "1:1"] })).toBe(
      // The 16th character "ท" goes with its vowel and tone mark, which do not fit.
      "กาแฟดริปยามเช้า… · 9:16 + 1:1",
    );
    expect(clipNavTitle({ title: "สั้น ๆ", ratios: [] })).toBe("สั้น ๆ");
    expect(clipNavTitle({ title: "a".repeat(18), ratios: ["16:9"] })).toBe(
      `${"a".repeat(18)} · 16:9`,
    );
  });
});

describe("jobs of a clip", () => {
  it.each([
    ["c1", true],
    ["c1:9:16", true],
    ["c1:scene-2", true],
    ["c10:9:16", false],
    [undefined, false],
  ] as const)("target %s", (target, expected) => {
    expect(jobOfClip(target, "c1")).toBe(expected);
  });
});
