// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  buildPhrases,
  completeSelection,
  findSilences,
  packTranscripts,
  phraseEnding,
  phraseEndings,
  type Word,
} from "./index";
import { phrase, spoken } from "./fixtures.test-util";

describe("buildPhrases", () => {
  it("ends a phrase at a pause, a long blank word or a change of speaker", () => {
    const words: Word[] = [
      ...spoken(["สวัสดี", "ครับ"]),
      ...spoken(["วันนี้", "เรา"], 1.2),
      { text: " ", start: 1.75, end: 2.3, type: "spacing" },
      { text: "มา", start: 2.3, end: 2.5, speakerId: "A" },
      { text: "ค่ะ", start: 2.6, end: 2.8, speakerId: "B" },
      { text: "laughs", start: 2.9, end: 3.2, type: "audio_event", speakerId: "B" },
    ];
    const phrases = buildPhrases(words, "v1");
    expect(phrases.map((p) => [p.id, p.text, p.firstWord, p.lastWord, p.speakerId])).toEqual([
      ["v1#1", "สวัสดีครับ", 0, 1, undefined],
      ["v1#2", "วันนี้เรา", 2, 3, undefined],
      ["v1#3", "มา", 5, 5, "A"],
      ["v1#4", "ค่ะ (laughs)", 6, 7, "B"],
    ]);
    expect(phrases[1]).toMatchObject({ start: 1.2, end: 1.75 });
  });

  it("splits a phrase longer than 8 s where a sentence ends", () => {
    // 40 words 0.3 s apart (12 s); "ครับ" at 4.5 s is followed by a 0.35 s breath.
    const texts = Array.from({ length: 40 }, (_, i) =>
      i === 15 ? "ครับ" : i === 30 ? "และ" : "คำ",
    );
    const words = spoken(texts).map((w, i) =>
      i > 15 ? { ...w, start: w.start + 0.1, end: w.end + 0.1 } : w,
    );
    const phrases = buildPhrases(words, "v1");
    expect(phrases.map((p) => [p.id, p.firstWord, p.lastWord])).toEqual([
      ["v1#1", 0, 15],
      ["v1#1.2", 16, 39],
    ]);
    expect(phrases.every((p) => p.end - p.start <= 8)).toBe(true);
  });

  it("numbers split parts after the phrase they belong to", () => {
    const long = spoken(
      Array.from({ length: 60 }, () => "คำ"),
      0,
      0.3,
    );
    const words = [...long, ...spoken(["จบ"], 30)];
    const ids = buildPhrases(words, "x").map((p) => p.id);
    expect(ids).toEqual(["x#1", ...ids.slice(1, -1).map((_, k) => `x#1.${k + 2}`), "x#2"]);
    expect(ids.length).toBeGreaterThan(3);
  });
});

describe("phrase endings", () => {
  const next = (start: number, text = "ต่อ", extra = {}) =>
    phrase("v1#2", start, start + 1, text, extra);
  it.each([
    ["ends with และ, speech 1 s later", "เราไปตลาดและ", next(2), "open"],
    ["ends with a comma", "ถ้าว่างนะ,", next(3), "open"],
    ["ends with จะ เป็น", "มันกำลังจะ เป็น", next(2.5), "open"],
    ["next opens with ก็เลย", "ฝนตก", next(1.5, "ก็เลยไม่ไป"), "open"],
    ["opener too late", "ฝนตก", next(2.5, "ก็เลยไม่ไป"), "complete"],
    ["ending particle", "ไปกันครับ", next(1.2), "complete"],
    ["question mark", "ใช่ไหม?", next(1.2), "complete"],
    ["long pause", "ฝนตก", next(2), "complete"],
    ["short pause, no sign", "ฝนตก", next(1.5), "weak"],
    ["last phrase", "เราไปตลาดและ", undefined, "complete"],
    ["other source", "เราไปตลาดและ", phrase("v2#1", 1.5, 2, "ต่อ"), "complete"],
    ["other speaker", "เราไปตลาดและ", next(1.5, "ต่อ", { speakerId: "B" }), "complete"],
  ])("%s", (_name, text, nxt, ending) => {
    const p = phrase("v1#1", 0, 1, text, { speakerId: "A" });
    expect(phraseEnding(p, nxt)).toBe(ending);
  });
});

describe("completeSelection", () => {
  const list = [
    phrase("v1#1", 0, 2, "สวัสดีครับ"),
    phrase("v1#2", 3, 5, "วันนี้เราจะพูดถึงการเงินและ"),
    phrase("v1#3", 5.5, 7, "การลงทุนครับ"),
    phrase("v1#4", 9, 10, "เพราะ"),
    phrase("v1#5", 10.3, 11, "มันคือ"),
    phrase("v1#6", 11.3, 12, "ที่"),
    phrase("v1#7", 12.3, 13, "ซึ่ง"),
    phrase("v1#8", 14, 16, "จบครับ"),
  ];

  it("adds the phrase that finishes an open thought", () => {
    expect(completeSelection(["v1#1", "v1#2"], list)).toEqual(["v1#1", "v1#2", "v1#3"]);
  });

  it("drops trailing open phrases when the thought cannot be finished", () => {
    expect(completeSelection(["v1#3", "v1#4"], list)).toEqual(["v1#3"]);
    expect(completeSelection(["v1#1", "v1#2"], list, { exclude: ["v1#3"] })).toEqual(["v1#1"]);
  });

  it("bridges a small gap after an open phrase", () => {
    expect(
      completeSelection(["v1#4", "v1#7"], list, { endings: new Map(phraseEndings(list)) }),
    ).toEqual(["v1#4", "v1#5", "v1#6", "v1#7", "v1#8"]);
  });
});

describe("packing and silences", () => {
  it("writes the prompt lines with padded times, marks and notes", () => {
    const phrases = [
      phrase("v1#1", 0.5, 2.25, "วันนี้เราจะพูดถึง  การเงินและ", { speakerId: "A" }),
      phrase("v1#2", 2.6, 12.5, "การลงทุน"),
    ];
    const text = packTranscripts([
      {
        title: "คลิปแรก",
        durationSec: 12.46,
        phrases,
        endings: new Map([
          ["v1#1", "open" as const],
          ["v1#2", "weak" as const],
        ]),
        notes: { "v1#2": "CLEAN TAKE" },
      },
      { title: "เงียบ", durationSec: 3, phrases: [] },
    ]);
    expect(text).toBe(
      [
        "## คลิปแรก (12.5s, 2 phrases)",
        "[v1#1 000.50-002.25 A] วันนี้เราจะพูดถึง การเงินและ …(cont.)",
        "[v1#2 002.60-012.50] การลงทุน …(cont.?)",
        "  ↳ CLEAN TAKE",
        "",
        "## เงียบ (3.0s, 0 phrases)",
        "(no speech)",
      ].join("\n"),
    );
  });

  it("finds the lead-in, gaps and tail of at least 0.4 s", () => {
    const words: Word[] = [
      { text: "ก", start: 0.5, end: 1 },
      { text: " ", start: 1, end: 1.4, type: "spacing" },
      { text: "ข", start: 1.4, end: 2 },
      { text: "ค", start: 2.2, end: 2.5 },
    ];
    expect(findSilences(words, 3)).toEqual([
      { start: 0, end: 0.5, afterWord: -1 },
      { start: 1, end: 1.4, afterWord: 0 },
      { start: 2.5, end: 3, afterWord: 3 },
    ]);
  });
});
