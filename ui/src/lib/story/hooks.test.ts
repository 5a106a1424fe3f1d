// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  checkAndRepairHook,
  checkHook,
  contentFacts,
  detectHookStyle,
  hookInstructionBlock,
  numberMentions,
  repairHookNumbers,
} from "./hookStyles";
import {
  bestFromSamples,
  catalogueLine,
  defaultBest,
  guessDescription,
  motionClass,
  nthUse,
  speechFacts,
  spokenWordCount,
} from "./pictures";

const threePoints = [
  { kind: "point", text: "จัดม้วนเสื้อแทนพับ" },
  { kind: "point", text: "ใส่ของเล็กในรองเท้า" },
  { kind: "point", text: "ใช้ถุงสุญญากาศ" },
  { kind: "closer", text: "ลองไปใช้กันดูนะครับ" },
];

describe("number mentions", () => {
  it.each([
    ["3 เทคนิคจัดกระเป๋า", [{ value: 3, kind: "count", noun: "เทคนิค" }]],
    ["สามวิธีง่าย ๆ", [{ value: 3, kind: "count", noun: "วิธี" }]],
    ["ยี่สิบห้านาที", [{ value: 25, kind: "time", noun: "นาที" }]],
    ["1,500 บาท", [{ value: 1500, kind: "bare" }]],
    ["๒ ขั้นตอน", [{ value: 2, kind: "count", noun: "ขั้นตอน" }]],
    // Number words without a noun do not count, and "ห้าม" is not the number five.
    ["ห้ามพลาด สองคน", []],
    ["ใช้ 30 วิ", [{ value: 30, kind: "time", noun: "วิ" }]],
  ])("%s", (text, expected) => {
    expect(
      numberMentions(text).map(({ value, kind, noun }) => ({
        value,
        kind,
        ...(noun ? { noun } : {}),
      })),
    ).toEqual(expected);
  });

  it("reads bare number words when words are wanted", () => {
    expect(numberMentions("หนึ่งในนั้น", true).map((m) => m.value)).toEqual([1]);
  });
});

describe("hook check and repair", () => {
  it("repairs an unbacked count to the content's own and then finds nothing", () => {
    const facts = contentFacts(threePoints);
    const hook = "5 วิธีจัดกระเป๋าให้ใส่ของได้เยอะ";
    expect(checkHook(hook, "number", facts).map((issue) => issue.code)).toEqual([
      "number-unbacked",
    ]);
    const repaired = repairHookNumbers(hook, facts);
    expect(repaired).toBe("3 วิธีจัดกระเป๋าให้ใส่ของได้เยอะ");
    expect(checkHook(repaired, "number", facts)).toEqual([]);
  });

  it("names the real count in the model's text and the number in the creator's", () => {
    const [issue] = checkHook("5 วิธีเก็บเงิน", "number", contentFacts(threePoints));
    expect(issue!.text).toBe(
      'the hook says "5 วิธี" but the content does not back that number — the content has 3; use the real number or no number',
    );
    expect(issue!.thai).toBe('ตัวเลข "5 วิธี" ใน Hook ไม่ตรงกับเนื้อหา');
  });

  it.each([
    ["question style without a question", "จัดกระเป๋าแบบมือโปร", "question", ["not-question"]],
    ["clickbait the body never says", "รวยทันทีด้วยการจัดกระเป๋า", "auto", ["clickbait"]],
    ["a number style with no number", "จัดกระเป๋าให้เป็น", "number", ["number-missing"]],
    ["a real question", "จัดกระเป๋ายังไงให้ใส่ของได้เยอะ?", "question", []],
  ])("%s", (_name, hook, style, codes) => {
    const issues = checkHook(hook, style as never, contentFacts(threePoints));
    expect(issues.map((issue) => issue.code)).toEqual(codes);
  });

  it("backs a time by the clip's length and reports a hook that runs too long", () => {
    const facts = contentFacts(threePoints, 70);
    expect(checkHook("1 นาทีรู้เรื่อง", "number", facts)).toEqual([]);
    expect(checkHook("10 นาทีรู้เรื่อง", "number", facts).map((i) => i.code)).toEqual([
      "number-unbacked",
    ]);
    const long = checkHook("จัดกระเป๋าเดินทางให้ใส่ของได้มากกว่าเดิม", "auto", facts, 24);
    expect(long.map((i) => i.text)).toEqual([
      "the on-screen hook must be ≤ 24 characters (got 32)",
    ]);
  });

  it("reads a written count and numbered lines as the content's count", () => {
    const facts = contentFacts([
      { kind: "point", text: "ข้อที่ 1 ตื่นเช้า" },
      { kind: "point", text: "2) ดื่มน้ำ" },
      { kind: "point", text: "ข้อที่สี่ ออกกำลังกาย" },
    ]);
    expect(facts.primaryCount).toBe(4);
  });

  it("repairs a two-line hook line by line and checks it as one", () => {
    const result = checkAndRepairHook("7 ทริค\nจัดกระเป๋า", "auto", contentFacts(threePoints));
    expect(result.text).toBe("3 ทริค\nจัดกระเป๋า");
    expect(result.style).toBe("number");
    expect(result.issues).toEqual([]);
  });

  it.each([
    ["3 เทคนิคเก็บเงิน", "number"],
    ["ทำไมเงินหมดเร็ว", "question"],
    ["อย่าเพิ่งซื้อกล้อง", "negative"],
    ["เมื่อวานมีลูกค้ามา", "story"],
    ["กาแฟดีต้องเริ่มที่เมล็ด", undefined],
  ])("detects the style of %s", (text, style) => {
    expect(detectHookStyle(text)).toBe(style);
  });

  it("gives a chosen style's frames and examples, and all six in the automatic form", () => {
    const chosen = hookInstructionBlock("question", {
      where: "the first line",
      limit: 24,
      stateStyle: true,
    });
    expect(chosen.split("\n")[0]).toBe("Hook style (the first line):");
    expect(chosen).toContain("- Style: QUESTION (the creator chose it — use it).");
    expect(chosen).toContain("; on-screen hook ≤ 24 characters.");
    expect(chosen.split("\n").at(-1)).toBe(
      "- hookType: the style you used (question | negative | number | result | bold | story).",
    );
    const auto = hookInstructionBlock("auto", { where: "x" });
    expect(
      auto.split("\n").filter((line) => / \(.+\): /.test(line) && line.includes("Frames:")),
    ).toHaveLength(6);
    expect(auto).toContain("no clickbait words (100%, รับประกัน, การันตี, ช็อก, ช็อค, ไม่ดูเสียใจ …)");
  });
});

describe("picture clips", () => {
  it("tells speech from pictures", () => {
    const words = Array.from({ length: 8 }, (_, i) => ({
      text: ["สวัสดี", "ครับ", "วันนี้", "จะ", "มา", "สอน", "ทำ", "กาแฟ"][i]!,
      start: i * 0.5,
      end: i * 0.5 + 0.45,
    }));
    expect(speechFacts(words, 10)).toMatchObject({ kind: "speech", speechSec: 3.95 });
    expect(speechFacts(words, 10).words).toBeGreaterThanOrEqual(8);
    // The same words in a ten-minute clip are under 20 % and under 8 s: pictures.
    expect(speechFacts(words, 600).kind).toBe("visual");
    expect(speechFacts([], 10)).toEqual({ kind: "visual", speechSec: 0, words: 0 });
  });

  it("counts a transcript's words one way: its letter and digit segments", () => {
    // A cloud transcript writes a clause as one word; pauses and sounds are not words.
    const words = [
      { text: "สวัสดีครับ", start: 0, end: 1 },
      { text: "", start: 1, end: 1.2, type: "spacing" as const },
      { text: "(หัวเราะ)", start: 1.2, end: 1.5, type: "audio_event" as const },
      { text: "AI 2 ตัว", start: 1.5, end: 2 },
    ];
    expect(spokenWordCount(words)).toBe(5);
    expect(speechFacts(words, 10).words).toBe(spokenWordCount(words));
  });

  it("keeps the steady stretch of a clip that shakes at both ends", () => {
    const samples = Array.from({ length: 11 }, (_, t) => ({
      t,
      motion: t <= 1 || t >= 9 ? 60 : 4,
    }));
    expect(bestFromSamples(samples, 10)).toEqual({ start: 2, end: 8.25 });
    // Steady only from 4.0 to 4.5 s: shorter than 1.5 s, so the default stretch.
    const shaky = Array.from({ length: 11 }, (_, t) => ({ t, motion: t === 4 ? 2 : 60 }));
    expect(bestFromSamples(shaky, 10)).toEqual(defaultBest(10));
    expect(defaultBest(10)).toEqual({ start: 0.3, end: 9.7 });
    expect(defaultBest(2)).toEqual({ start: 0.1, end: 1.9 });
  });

  it("classes motion and guesses a description from the file", () => {
    expect(motionClass([{ t: 0, motion: 1 }])).toBe("unknown");
    const still = [0, 1, 2].map((t) => ({ t, motion: 1 }));
    expect(guessDescription("IMG_1234.MOV", 8.4, still)).toEqual({
      description: "คลิปภาพประกอบ (ไม่มีเสียงพูด) · 8 วิ · ภาพนิ่งเกือบไม่ขยับ",
      tags: ["ภาพประกอบ", "ภาพนิ่งเกือบไม่ขยับ"],
      shot: "other",
      confidence: "low",
    });
    expect(guessDescription("latte_close-up.mp4", 5)).toMatchObject({
      description: 'คลิป "latte close up" · 5 วิ',
      tags: ["ภาพประกอบ", "ภาพใกล้"],
      shot: "close-up",
    });
  });

  it("cuts later uses of a clip into later slots", () => {
    const best = { start: 0.3, end: 9.7 };
    expect(nthUse(best, 0, 3)).toEqual({ start: 0.3, end: 3.3 });
    expect(nthUse(best, 1, 3)).toEqual({ start: 3.3, end: 6.3 });
    expect(nthUse(best, 3, 3)).toEqual({ start: 0.3, end: 3.3 });
  });

  it("writes a catalogue line with the creator's text as data", () => {
    expect(
      catalogueLine({
        id: "f3",
        name: "ร้าน<กาแฟ>.mp4",
        durationSec: 8,
        best: { start: 0.3, end: 7.7 },
        description: "หน้าร้าน {ตอนเช้า}",
        tags: ["ร้าน", ""],
        shot: "wide",
        confidence: "low",
      }),
    ).toBe(
      "[V f3] ร้าน กาแฟ .mp4 · 8.0s · best 0.3–7.7s · wide · หน้าร้าน ตอนเช้า (guessed from the file, not seen) · tags: ร้าน",
    );
  });
});
