// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  completeness,
  mainLabel,
  matchFiles,
  pastedShotPath,
  pasteCheck,
  selectionTargets,
  toggleSelection,
  voiceEstimate,
} from "./boardRules";

const ids = ["s1", "s2", "s3", "s4", "s5", "s6"];

describe("scene selection", () => {
  it("Shift after turning scene 5 on selects 2 to 5; after turning it off clears 2 to 5", () => {
    const on = toggleSelection(ids, new Set(), null, "s5", false);
    expect([...on.chosen]).toEqual(["s5"]);
    const range = toggleSelection(ids, on.chosen, on.last, "s2", true);
    expect([...range.chosen].sort()).toEqual(["s2", "s3", "s4", "s5"]);

    const all = new Set(ids);
    const off = toggleSelection(ids, all, null, "s5", false);
    const cleared = toggleSelection(ids, off.chosen, off.last, "s2", true);
    expect([...cleared.chosen].sort()).toEqual(["s1", "s6"]);
  });

  it("keeps only scenes that still exist", () => {
    const next = toggleSelection(["s1"], new Set(["gone"]), null, "s1", false);
    expect([...next.chosen]).toEqual(["s1"]);
  });
});

describe("what the main button makes", () => {
  const key = (text: string) => `k:${text}`;
  it.each([
    [[{ text: "ก", voice: { path: "/a", key: "k:ก" }, visual: {} }], "เสียงและภาพครบ"],
    [[{ text: "ก" }, { text: "ข" }], "สร้างเสียง + หาภาพ"],
    [[{ text: "ก", voice: { path: "/a", key: "k:ก" } }, { text: "ข" }], "ทำส่วนที่ขาด (3)"],
    // The words changed after the voice was made: it counts as missing.
    [[{ text: "ใหม่", voice: { path: "/a", key: "k:เก่า" }, visual: {} }], "ทำส่วนที่ขาด (1)"],
  ])("%j → %s", (scenes, label) => {
    expect(mainLabel(completeness(scenes, key))).toBe(label);
  });
});

describe("the paste panel's check", () => {
  it("shows where a split that loses a letter stops matching the pasted script", () => {
    expect(pasteCheck("สวัสดีครับ ยินดีต้อนรับ")).toMatchObject({ mismatchAt: null });
    // A segmenter that drops the first letter of a long sentence.
    const lossy = (t: string) => [...t.slice(1)];
    expect(pasteCheck(`ข${"ก".repeat(120)}`, lossy).mismatchAt).toBe(1);
  });
});

describe("the voice estimate", () => {
  it("counts only the lines still to voice", () => {
    const key = (text: string) => `k:${text}`;
    const scenes = [
      { text: "สวัสดี ครับ" },
      { text: "ลาก่อน", voice: { path: "/a", key: "k:ลาก่อน" } },
      { text: "  " },
    ];
    expect(voiceEstimate(scenes, key, 1)).toEqual({ lines: 1, chars: 10, sec: 0.8 });
  });
});

describe("the selection toolbar", () => {
  const scenes = [
    { id: "a", text: "มีคำ" },
    { id: "b", text: " ", query: "coffee" },
    { id: "c", text: "", visualHint: "own" },
    { id: "d", text: "" },
  ];
  const all = new Set(["a", "b", "c", "d"]);
  it.each([
    ["animation", ["a"], 3],
    ["card", ["a"], 3],
    ["replace", ["a", "b", "c"], 1],
    ["screen", ["a", "b", "c", "d"], 0],
    ["own", ["a", "b", "c", "d"], 0],
  ] as const)("%s takes %j and skips %i", (action, ids, skipped) => {
    expect(selectionTargets(action, scenes, all)).toEqual({ ids, skipped });
  });

  it("animates one of two chosen scenes when the other has no words", () => {
    expect(selectionTargets("animation", scenes, new Set(["a", "d"]))).toEqual({
      ids: ["a"],
      skipped: 1,
    });
  });
});

describe("files of the creator's", () => {
  it("go to the scenes in order, files past the last scene left out", () => {
    expect([...matchFiles(["s2", "s3"], ["x.mp4", "y.mp4", "z.mp4"])]).toEqual([
      ["s2", "x.mp4"],
      ["s3", "y.mp4"],
    ]);
    expect([...matchFiles(["s1", "s2"], ["x.mp4"])]).toEqual([["s1", "x.mp4"]]);
  });

  it("keeps a pasted screenshot under a name safe for files", () => {
    expect(pastedShotPath("ฉาก 1/2", 1700000000000)).toBe(
      "assets/pasted/scene_____1_2_1700000000000.png",
    );
  });
});
