// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { CutTweaks } from "../project/records";
import {
  channelLevelOf,
  coldOpenQuote,
  pickLevel,
  trimTargetStart,
  toggleTone,
  topUpCount,
  withTopUp,
} from "./clipTools";

describe("per-clip settings", () => {
  it("counts, sets and clears fields; clearing the last removes the whole record", () => {
    let topUp = withTopUp(undefined, "subtitles", false);
    topUp = withTopUp(topUp, "note", "เปิดด้วยตัวเลข");
    expect(topUp).toEqual({ subtitles: false, note: "เปิดด้วยตัวเลข" });
    expect(topUpCount(topUp)).toBe(2);
    topUp = withTopUp(topUp, "note", "   ");
    expect(topUp).toEqual({ subtitles: false });
    expect(withTopUp(topUp, "subtitles", undefined)).toBeUndefined();
    expect(topUpCount(undefined)).toBe(0);
  });

  it("toggles tone words from the list in effect", () => {
    expect(toggleTone(["สนุก", "จริงใจ"], "สนุก")).toEqual(["จริงใจ"]);
    expect(toggleTone(["จริงใจ"], "ตลก")).toEqual(["จริงใจ", "ตลก"]);
  });
});

describe("choosing a tightness level", () => {
  it.each([
    ["the clip's own level again", { level: 2 }, 2, 2, "same"],
    ["the channel's level with no record", null, 2, 2, "same"],
    [
      "the channel's level when the record holds nothing else",
      { level: 4, tweaks: { a: 1 } as CutTweaks },
      2,
      2,
      null,
    ],
    [
      "another level keeps the trim, drops the tweaks",
      { level: 2, tweaks: { silenceSec: 1 }, trim: { targetSec: 30, dropped: [], at: 1 } },
      3,
      3,
      { level: 3, trim: { targetSec: 30, dropped: [], at: 1 } },
    ],
    [
      "the channel's level with a trim keeps the record",
      { level: 5, trim: { targetSec: 30, dropped: [], at: 1 } },
      3,
      3,
      { level: 3, trim: { targetSec: 30, dropped: [], at: 1 } },
    ],
    ["a level off the table", { level: 2 }, 2, 9, "same"],
    ["a new clip level", null, 2, 4, { level: 4 }],
  ])("%s", (_name, record, channel, chosen, want) => {
    expect(pickLevel(record, channel, chosen)).toEqual(want);
  });

  it("reads the channel's level, 2 when it is not 1-5", () => {
    expect(channelLevelOf({ cutLevel: 4 })).toBe(4);
    expect(channelLevelOf({ cutLevel: 7 })).toBe(2);
    expect(channelLevelOf(undefined)).toBe(2);
  });
});

describe("cold-open line", () => {
  it("shows 60 characters whole and cuts 61 to 59 and an ellipsis", () => {
    const sixty = "ก".repeat(60);
    expect(coldOpenQuote(sixty)).toBe(sixty);
    expect(coldOpenQuote(sixty + "ข")).toBe("ก".repeat(59) + "…");
  });
});

describe("AI trim length field", () => {
  it.each([
    ["the last trim's target", 45, "auto", 100, 45],
    ["the clip's length setting", undefined, 90, 100, 90],
    ["80 % of level 5, to 5 s", undefined, "auto", 47, 40],
    ["never below 10", undefined, "auto", 8, 10],
    ["60 without estimates", undefined, "auto", undefined, 60],
  ])("%s", (_name, last, setting, level5, want) => {
    expect(trimTargetStart(last, setting, level5)).toBe(want);
  });
});
