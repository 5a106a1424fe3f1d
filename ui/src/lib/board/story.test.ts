// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { FootageItem, Project, StoryOption, StoryShot } from "../project/types";
import {
  defaultHighlightChoice,
  highlightRange,
  movedEdge,
  rangeText,
  shotTiles,
  storyCount,
  suggestLength,
  toggleStory,
  toggleStoryRatio,
  withBriefText,
} from "./story";

const option = (id: string, over: Partial<StoryOption> = {}): StoryOption =>
  ({ id, selected: false, ratios: [], ...over }) as StoryOption;

describe("choosing stories and sizes", () => {
  it("two stories, one at 9:16 and one at 9:16 + 1:1, count as 2 stories and 3 outputs", () => {
    let a = toggleStory(option("a"), "9:16");
    let b = toggleStory(option("b"), "9:16");
    b = toggleStoryRatio(b, "1:1");
    expect(a.ratios).toEqual(["9:16"]);
    expect(b.ratios).toEqual(["9:16", "1:1"]);
    expect(storyCount([a, b, option("c")])).toEqual({ stories: 2, outputs: 3 });
    a = toggleStoryRatio(a, "9:16");
    expect(a.selected).toBe(true);
    expect(storyCount([a, b])).toEqual({ stories: 1, outputs: 2 });
    expect(toggleStoryRatio(option("d"), "4:5")).toMatchObject({ selected: true, ratios: ["4:5"] });
  });

  it("a story with 9 shots shows 7 tiles and +2", () => {
    const shots = Array.from({ length: 9 }, (_, i) => ({ label: `s${i}` }) as StoryShot);
    expect(shotTiles(shots).tiles).toHaveLength(7);
    expect(shotTiles(shots).more).toBe(2);
    expect(shotTiles(shots.slice(0, 8))).toEqual({ tiles: shots.slice(0, 8), more: 0 });
  });
});

describe("suggested length", () => {
  const item = (over: Partial<FootageItem>): FootageItem =>
    ({ media: { path: "/a.mp4" }, transcriptStatus: "done", ...over }) as FootageItem;
  it.each([
    [50, 30],
    [10, 15],
    [200, 90],
  ])("%s s of speech suggests %s s", (speechSec, suggested) => {
    const out = suggestLength([
      item({ visual: { kind: "speech", speechSec, words: 9 } }),
      item({ transcriptStatus: "no-audio", visual: { kind: "visual", speechSec: 0, words: 0 } }),
    ]);
    expect(out).toEqual({ speechSec, suggested, capacity: speechSec + 3 });
  });
  it("suggests nothing while a clip waits, without its kind, or without speech", () => {
    const speech = item({ visual: { kind: "speech", speechSec: 50, words: 9 } });
    expect(suggestLength([speech, item({ transcriptStatus: "queued" })])).toBeNull();
    expect(suggestLength([speech, item({})])).toBeNull();
    expect(
      suggestLength([item({ visual: { kind: "visual", speechSec: 0, words: 0 } })]),
    ).toBeNull();
  });
});

describe("highlight length", () => {
  it.each([
    [
      "60–180 with 100 s becomes 60–100",
      { count: 5, length: "long" } as const,
      100,
      { ok: true, min: 60, max: 100 },
    ],
    [
      "long refused with 40 s",
      { count: 5, length: "long" } as const,
      40,
      {
        ok: false,
        message: "คลิปยาวที่มียาวแค่ 40 วิ สั้นกว่าความยาวที่เลือก เลือกช่วงที่สั้นลง",
      },
    ],
    [
      "custom min under 5",
      { count: 5, length: "custom", minSec: 3, maxSec: 20 } as const,
      0,
      {
        ok: false,
        message: "สั้นสุดต้องอย่างน้อย 5 วิ",
      },
    ],
    [
      "custom above 20 minutes",
      { count: 5, length: "custom", minSec: 60, maxSec: 1300 } as const,
      0,
      {
        ok: false,
        message: "ยาวสุดได้ไม่เกิน 20 นาที",
      },
    ],
  ])("%s", (_name, choice, longest, want) => {
    expect(highlightRange(choice, longest)).toEqual(want);
  });
  it.each([
    [15, 30, "15–30 วิ"],
    [60, 180, "1–3 นาที"],
    [90, 200, "1 นาที 30 วิ – 3 นาที 20 วิ"],
  ])("%s–%s reads %s", (a, b, text) => expect(rangeText(a, b)).toBe(text));
  it("defaults to the preset of the channel's length", () => {
    expect(defaultHighlightChoice(45)).toEqual({ count: 5, length: "mid" });
    expect(defaultHighlightChoice(200).length).toBe("xl");
    expect(defaultHighlightChoice(undefined).length).toBe("mid");
  });
  it("does not offer moving the start past the end", () => {
    const ids = ["p1", "p2", "p3"];
    expect(movedEdge(ids, "p2", "p2", "start", 1)).toBeNull();
    expect(movedEdge(ids, "p1", "p2", "start", -1)).toBeNull();
    expect(movedEdge(ids, "p1", "p2", "end", 1)).toBe("p3");
  });
});

describe("the brief's text", () => {
  const project = (title: string, topic: string, note: string, overrideNote?: string) =>
    ({
      title,
      brief: { topic, note },
      override: overrideNote === undefined ? {} : { note: overrideNote },
    }) as unknown as Project;

  it.each([
    [
      "a new project takes the first written line",
      project("โปรเจกต์ใหม่", "", ""),
      "\nร้านกาแฟ\nเมนู",
      "ร้านกาแฟ",
    ],
    ["a title that was the old first line follows", project("เก่า", "เก่า\nต่อ", ""), "ใหม่", "ใหม่"],
    ["a title of its own stays", project("ชื่อเอง", "เก่า", ""), "ใหม่", "ชื่อเอง"],
  ])("%s", (_name, p, text, title) => {
    const next = withBriefText(p, text);
    expect(next.title).toBe(title);
    expect(next.brief).toMatchObject({ topic: text, note: "" });
  });

  it("empties the note and drops an override note that only repeated it", () => {
    expect(withBriefText(project("t", "a", "หมายเหตุ", "หมายเหตุ"), "a\nหมายเหตุ").override).toEqual(
      {},
    );
    expect(withBriefText(project("t", "a", "หมายเหตุ", "ของเอง"), "a").override).toEqual({
      note: "ของเอง",
    });
  });
});
