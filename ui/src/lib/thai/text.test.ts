// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  cleanText,
  fromBackendTranscript,
  joinTokens,
  joinWords,
  segmentThai,
  textLength,
  thaiWordGroups,
  tokenize,
} from "./index";

describe("textLength", () => {
  it.each([
    ["ที่", 1],
    ["น้ำ", 2],
    ["สวัสดีครับ", 7],
    ["AI ดี", 4],
    ["", 0],
  ])("%s → %i", (text, n) => expect(textLength(text)).toBe(n));
});

describe("tokenize", () => {
  it("keeps emoji of several code points whole", () => {
    expect(tokenize("ดู👨‍👩‍👧 👍🏽 🇹🇭 1️⃣").map((t) => t.text)).toEqual([
      "ดู",
      "👨‍👩‍👧",
      " ",
      "👍🏽",
      " ",
      "🇹🇭",
      " ",
      "1️⃣",
    ]);
  });

  it("classifies mixed text and keeps numbers, Latin words and keep-terms whole", () => {
    const tokens = tokenize("ซีอีโอใช้ AI 4K ราคา 1,500.50% e-mail!", ["ซีอีโอ"]);
    expect(tokens.map((t) => [t.text, t.kind])).toEqual([
      ["ซีอีโอ", "thai"],
      ["ใช้", "thai"],
      [" ", "space"],
      ["AI", "latin"],
      [" ", "space"],
      ["4K", "latin"],
      [" ", "space"],
      ["ราคา", "thai"],
      [" ", "space"],
      ["1,500.50%", "number"],
      [" ", "space"],
      ["e-mail", "latin"],
      ["!", "punct"],
    ]);
    expect(tokens[3]!.index).toBe(10);
  });

  it("prefers the longest keep-term and cuts the rest with the segmenter", () => {
    expect(segmentThai("ซีเลเวลของบริษัท", ["ซี", "ซีเลเวล"])).toEqual(["ซีเลเวล", "ของ", "บริษัท"]);
  });

  it("glues ๆ to the word before it, absorbing a blank", () => {
    expect(tokenize("ดีมาก ๆ เลย").map((t) => t.text)).toEqual(["ดี", "มากๆ", " ", "เลย"]);
    // The segmenter hands a ๆ after a blank over together with the next word.
    expect(tokenize("ดีมาก ๆเลย").map((t) => [t.text, t.index])).toEqual([
      ["ดี", 0],
      ["มากๆ", 2],
      ["เลย", 7],
    ]);
  });
});

describe("joining and cleaning", () => {
  it("spaces Thai from Latin and digits, but not before ๆ", () => {
    expect(joinTokens(tokenize("ผมใช้AIทุกวัน   ได้100บาท มาก ๆ"))).toBe(
      "ผมใช้ AI ทุกวัน ได้ 100 บาท มากๆ",
    );
  });

  it("cleans doubled marks, CJK punctuation and loose commas but keeps 1,000", () => {
    expect(cleanText("ดีีีครับ、ราคา 1,000 บาท, โอเค。")).toBe("ดีครับ ราคา 1,000 บาท โอเค");
  });

  it("joins transcript words without blanks between Thai words, sounds in parentheses", () => {
    const words = fromBackendTranscript({
      duration: 3,
      words: [
        { text: "วันนี้", start: 0, end: 0.4, type: "word", speaker: "speaker_0" },
        { text: " ", start: 0.4, end: 0.5, type: "spacing", speaker: null },
        { text: "เรา", start: 0.5, end: 0.7, type: "word", speaker: "speaker_0" },
        { text: "laughs", start: 0.7, end: 1, type: "audio_event" },
        { text: "AI", start: 1, end: 1.2, type: "word" },
        { text: "tools", start: 1.2, end: 1.5, type: "word" },
      ],
    }).words;
    expect(words[0]).toEqual({
      text: "วันนี้",
      start: 0,
      end: 0.4,
      type: "word",
      speakerId: "speaker_0",
    });
    expect(words[1]!.speakerId).toBeUndefined();
    expect(joinWords(words)).toBe("วันนี้เรา (laughs) AI tools");
  });
});

describe("thaiWordGroups", () => {
  const grouped = (texts: string[]) =>
    thaiWordGroups(texts.map((text) => ({ text }))).map((g) =>
      texts.slice(g.first, g.last + 1).join("|"),
    );

  it.each([
    // A speech engine's pieces of one Thai word become one word again.
    [
      ["กา", "แฟ", "เย็น", "แบบ", "ง่าย", "ๆ"],
      ["กา|แฟ", "เย็น", "แบบ", "ง่าย|ๆ"],
    ],
    [
      ["ประ", "ชา", "สัม", "พันธ์", "ร้าน"],
      ["ประ|ชา|สัม|พันธ์", "ร้าน"],
    ],
    // A tone mark cut off its consonant, and a filler in two pieces.
    [
      ["ที", "่", "บ้าน"],
      ["ที|่", "บ้าน"],
    ],
    [
      ["เอ", "่อ", "ร้าน", "นี้", "อร่อย"],
      ["เอ|่อ", "ร้าน", "นี้", "อร่อย"],
    ],
    // Whole words stay apart, and "วันนี้" is never cut up.
    [
      ["วันนี้", "เรา", "จะ", "มา", "คุย", "กัน"],
      ["วันนี้", "เรา", "จะ", "มา", "คุย", "กัน"],
    ],
    [
      ["สวัสดี", "ครับ", "ตัด", "ต่อ"],
      ["สวัสดี", "ครับ", "ตัด", "ต่อ"],
    ],
    // One word holding a whole clause stays one; Latin words and numbers never join.
    [
      ["สอนทำกาแฟเย็น", "แบบ", "ง่ายๆ"],
      ["สอนทำกาแฟเย็น", "แบบ", "ง่ายๆ"],
    ],
    [
      ["We", "love", "ไทย", "100", "บาท"],
      ["We", "love", "ไทย", "100", "บาท"],
    ],
  ])("%j → %j", (texts, groups) => expect(grouped(texts)).toEqual(groups));
});
