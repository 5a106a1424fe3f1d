// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Channel, Transcript, Word } from "../project/types";
import { defaultChannel } from "../project/defaults";
import {
  applyCaptionEdits,
  cutSeconds,
  keepTerms,
  markCutWordsAsSpacing,
  parseCorrections,
  recordCaptionEdit,
  transliterationMap,
} from ".";

const w = (text: string, start: number, end: number, type?: Word["type"]): Word =>
  type ? { text, start, end, type } : { text, start, end };

function transcript(words: Word[]): Transcript {
  return { language: "th", duration: 10, words };
}

const everywhere = () => true;
const texts = (t: Transcript | undefined) => t!.words.map((x) => `${x.text}@${x.start}-${x.end}`);

describe("manual cuts in captions", () => {
  it("turns the cut words into blanks and leaves the other sources alone", () => {
    const a = transcript([w("ก", 0, 1), w("ข", 1, 2), w("ค", 2, 3)]);
    const b = transcript([w("x", 0, 1)]);
    const out = markCutWordsAsSpacing({ a, b }, [{ sourceId: "a", firstWord: 1, lastWord: 5 }]);
    expect(out.a!.words.map((x) => x.type ?? "word")).toEqual(["word", "spacing", "spacing"]);
    expect(out.b).toBe(b);
    expect(a.words[1]!.type).toBeUndefined();
  });

  it("counts the seconds of word cuts and sound cuts", () => {
    const a = transcript([w("ก", 0, 0.5), w("ข", 0.6, 1.1), w("ค", 2, 2.25)]);
    expect(
      cutSeconds(
        [
          { sourceId: "a", firstWord: 0, lastWord: 1 },
          { sourceId: "a", firstWord: 2, lastWord: 2, sound: { start: 1.1, end: 2 } },
          { sourceId: "zz", firstWord: 0, lastWord: 0 },
        ],
        { a },
      ),
    ).toBe(2);
  });
});

describe("caption edits", () => {
  const source = () => transcript([w("หนึ่ง", 0, 1), w("สอง", 1, 2), w("สาม", 2, 3), w("สี่", 3, 4)]);

  it("spreads fewer new words over the old words' times", () => {
    const out = applyCaptionEdits(
      { a: source() },
      [{ sourceId: "a", firstWord: 0, lastWord: 3, text: "AI CEO" }],
      everywhere,
    );
    expect(texts(out.a)).toEqual(["AI@0-2", "CEO@2-4"]);
  });

  it("shares one old word's time among more new words by their characters", () => {
    const out = applyCaptionEdits(
      { a: transcript([w("เอไอ", 0, 3)]) },
      [{ sourceId: "a", firstWord: 0, lastWord: 0, text: "A BB" }],
      everywhere,
    );
    expect(texts(out.a)).toEqual(["A@0-1", "BB@1-3"]);
  });

  it("skips a stale edit, an overlapping one, and words outside the clip", () => {
    const out = applyCaptionEdits(
      { a: source() },
      [
        { sourceId: "a", firstWord: 2, lastWord: 3, text: "X", was: "สาม สี่" },
        { sourceId: "a", firstWord: 1, lastWord: 2, text: "Y" },
        { sourceId: "a", firstWord: 0, lastWord: 0, text: "Z", was: "อื่น" },
      ],
      (_s, _w, i) => i !== 3,
    );
    expect(texts(out.a)).toEqual(["หนึ่ง@0-1", "สอง@1-2", "X@2-3", "สี่@3-4"]);
  });

  it("records one edit per span and drops one that restores the words", () => {
    const first = recordCaptionEdit(
      [],
      { sourceId: "a", firstWord: 0, lastWord: 1, text: "AB" },
      "ก ข",
    );
    const again = recordCaptionEdit(
      first,
      { sourceId: "a", firstWord: 0, lastWord: 1, text: "CD" },
      "ก ข",
    );
    expect(again).toEqual([{ sourceId: "a", firstWord: 0, lastWord: 1, text: "CD" }]);
    expect(
      recordCaptionEdit(again, { sourceId: "a", firstWord: 0, lastWord: 1, text: "กข" }, "ก ข"),
    ).toEqual([]);
  });
});

describe("vocabulary", () => {
  it.each([
    ["เอไอ → AI", { spoken: "เอไอ", written: "AI" }],
    ["'ซีอีโอ' -> CEO", { spoken: "ซีอีโอ", written: "CEO" }],
    ["เขียนว่า Zorvik (ไม่ใช่ ซอร์วิก)", { spoken: "ซอร์วิก", written: "Zorvik" }],
    ["ใช้คำว่า Reels แทนคำว่า รีล", { spoken: "รีล", written: "Reels" }],
    ["TikTok not ติ๊กต๊อก", { spoken: "ติ๊กต๊อก", written: "TikTok" }],
  ])("reads %s", (text, correction) => {
    expect(parseCorrections(text)).toEqual([correction]);
  });

  it("refuses sides with blanks and equal sides", () => {
    expect(parseCorrections("a b → c · x = x")).toEqual([]);
  });

  it("keeps the channel name, its vocabulary and written forms, and maps spoken forms", () => {
    const channel: Channel = defaultChannel("c1", "ช่องเทค", "ท", ["#000000", "#111111"]);
    channel.rules.vocabulary = ["Zorvik", "ช่องเทค"];
    channel.rules.translit = { ไลน์: "LINE" };
    channel.profile.bannedWords = "ซอร์วิก → Zorvik, รีล -> Reels";
    expect(keepTerms(channel)).toEqual(["ช่องเทค", "Zorvik", "Reels"]);
    const map = transliterationMap(channel);
    expect([map["รีล"], map["ไลน์"], map["เอไอ"]]).toEqual(["Reels", "LINE", "AI"]);
  });
});
