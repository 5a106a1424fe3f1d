// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  DEFAULT_POPUP_SETTINGS,
  activeFreezes,
  addKeyword,
  freezePlan,
  freezeSettings,
  freezeSounds,
  freezesForEdl,
  pickKeywords,
  popupSettings,
  popupY,
  timePopups,
  toggleVoiceFx,
  voiceFxSpans,
  voiceFxSummary,
  type ClipFreeze,
} from ".";

describe("pop-up settings", () => {
  it("takes the clip's valid fields over the channel's", () => {
    expect(
      popupSettings(
        { look: "big", frequency: "often" },
        { look: "sticker", motion: "slam", place: "x" },
      ),
    ).toEqual({
      ...DEFAULT_POPUP_SETTINGS,
      look: "sticker",
      motion: "slam",
    });
    expect([popupY("auto", "middle"), popupY("bottom", undefined), popupY("top", "top")]).toEqual([
      0.28, 0.6, 0.32,
    ]);
  });
});

describe("picking keywords", () => {
  const numbers = (total: number) =>
    Array.from({ length: Math.floor(total / 2) }, (_, i) => ({
      text: String(100 + i),
      start: i * 2 + 0.5,
      end: i * 2 + 1,
    }));

  it("gives a 10 s clip one pop-up and a 60 s clip six", () => {
    const pick = (total: number) =>
      pickKeywords({
        scenes: [{ sceneId: "s", start: 0, end: total, highlights: [] }],
        words: numbers(total),
        totalSec: total,
        frequency: "normal",
      });
    expect(pick(10).length).toBe(1);
    expect(pick(60).length).toBe(6);
  });

  it("takes a highlight once, and nothing after the clip's last 0.6 s", () => {
    const words = [
      { text: "ลด", start: 1, end: 1.2 },
      { text: "ราคา", start: 1.2, end: 1.5 },
      { text: "ลด", start: 5, end: 5.2 },
      { text: "ราคา", start: 5.2, end: 5.5 },
      { text: "999", start: 9.9, end: 10 },
    ];
    const picked = pickKeywords({
      scenes: [{ sceneId: "s1", start: 0, end: 10, highlights: ["ลดราคา", "ลดราคา"] }],
      words,
      totalSec: 10,
      frequency: "high",
    });
    expect(picked.map((k) => [k.text, k.offsetSec, k.ai])).toEqual([["ลดราคา", 1, true]]);
    expect(picked[0]!.id).toBe("kw-s1-10");
  });

  it("refuses a keyword typed with more than 24 visible characters", () => {
    expect(addKeyword([], { sceneId: "s", offsetSec: 0, text: "x".repeat(25) })).toBeUndefined();
    expect(
      addKeyword([], { sceneId: "s", offsetSec: 0, text: " “โปร” " }, 0, () => 0)![0],
    ).toMatchObject({ text: "โปร", id: "kw-00000" });
  });
});

describe("timing pop-ups", () => {
  const scenes = [{ sceneId: "s", start: 0, end: 20 }];
  const kw = (id: string, offsetSec: number, word = "") => ({
    id,
    sceneId: "s",
    offsetSec,
    word,
    text: id,
  });

  it("drops a hit 0.5 s after another and shortens one for a hit 1.0 s after", () => {
    const hits = timePopups(
      [kw("a", 1), kw("b", 1.5), kw("c", 5), kw("d", 6)],
      scenes,
      [],
      DEFAULT_POPUP_SETTINGS,
      20,
    );
    expect(hits.map((h) => [h.id, h.t, h.end])).toEqual([
      ["a", 1, 2.4],
      ["c", 5, 6],
      ["d", 6, 7.4],
    ]);
  });

  it("moves a hit to its spoken word and marks one whose word is gone", () => {
    const words = [{ text: "กาแฟ", start: 3.2, end: 3.6 }];
    const hits = timePopups(
      [kw("a", 2, "กาแฟ"), kw("b", 8, "ชา")],
      scenes,
      words,
      { ...DEFAULT_POPUP_SETTINGS, motion: "slam" },
      20,
    );
    expect(hits.map((h) => [h.t, h.lost ?? false, h.motion])).toEqual([
      [3.2, false, "slam"],
      [8, true, "slam"],
    ]);
  });
});

describe("freezes", () => {
  const plans = [{ sceneId: "s", outStart: 0, outEnd: 30 }];
  const fz = (id: string, offsetSec: number, durationSec = 1): ClipFreeze => ({
    id,
    sceneId: "s",
    offsetSec,
    durationSec,
  });

  it("renders a 2 s freeze for 1.5 s and skips a ninth", () => {
    const planned = freezePlan(
      [
        fz("long", 1, 2),
        ...Array.from({ length: 8 }, (_, i) => fz(`f${i}`, 3 + i * 2)),
        fz("lost", 1),
      ].map((f) => (f.id === "lost" ? { ...f, sceneId: "gone" } : f)),
      plans,
      30,
    );
    expect(planned[0]).toMatchObject({ at: 1, duration: 1.5 });
    expect(planned.filter((p) => p.skip === "overlap").map((p) => p.freeze.id)).toEqual(["f7"]);
    expect(planned.find((p) => p.freeze.id === "lost")!.skip).toBe("lost");
  });

  it("enters the edit list with callouts, focus and sound", () => {
    const settings = freezeSettings({ on: true, punch: false }, undefined);
    const active = activeFreezes(
      settings,
      freezePlan([{ ...fz("a", 2), arrow: { x: 0.2, y: 0.3 } }], plans, 30),
    );
    expect(freezesForEdl(active, settings, { a: "render/c/freeze/f00.png" })).toEqual([
      {
        at: 2,
        duration: 1,
        image: "render/c/freeze/f00.png",
        focus: { x: 0.2, y: 0.3 },
        punch: false,
        flash: false,
      },
    ]);
    expect(freezeSounds(active, settings, 60)).toEqual([{ sound: "shutter", at: [2], gain: 0.6 }]);
    expect(activeFreezes(freezeSettings({ on: true }, { freeze: false }), active)).toEqual([]);
  });
});

describe("voice effects", () => {
  const plans = [
    {
      sceneId: "s",
      outStart: 10,
      outEnd: 16,
      ranges: [
        { source: "a", start: 0, end: 3 },
        { source: "a", start: 3.1, end: 6 },
      ],
    },
  ];

  it("splits a span across a cut into two pieces, joined when they are close", () => {
    const entries = [
      { id: "v", sceneId: "s", effect: "echo" as const, span: { source: "a", start: 2, end: 4 } },
    ];
    expect(voiceFxSpans(entries, plans, 30)).toEqual([{ start: 12, end: 13.9, effect: "echo" }]);
    const apart = [
      {
        ...plans[0]!,
        ranges: [
          { source: "a", start: 0, end: 3 },
          { source: "b", start: 0, end: 1 },
          { source: "a", start: 3.1, end: 6 },
        ],
      },
    ];
    expect(voiceFxSpans(entries, apart, 30)).toEqual([
      { start: 12, end: 13, effect: "echo" },
      { start: 14, end: 14.9, effect: "echo" },
    ]);
    expect(voiceFxSummary(voiceFxSpans(entries, apart, 30))).toBe("ก้อง 2 ช่วง");
  });

  it("replaces an overlapping effect of the scene when toggling", () => {
    const first = toggleVoiceFx([], "s", "echo", { source: "a", start: 1, end: 2 }, 0, () => 0);
    const second = toggleVoiceFx(
      first,
      "s",
      "robot",
      { source: "a", start: 1.5, end: 2.5 },
      0,
      () => 0,
    );
    expect(second.map((e) => e.effect)).toEqual(["robot"]);
    expect(toggleVoiceFx(second, "s", "robot", { source: "a", start: 1.5, end: 2.5 })).toEqual([]);
  });
});
