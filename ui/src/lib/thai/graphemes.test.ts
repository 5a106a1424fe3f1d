// @vitest-environment node
import { describe, expect, it } from "vitest";
import { codePointCount, cutToLimit, graphemes } from "./graphemes";

// 104 code points of Thai whose 80th is the consonant of "ทั้": its vowel and tone mark come after.
const LONG_TITLE =
  "รีวิวร้านกาแฟเปิดใหม่ย่านอารีย์ที่คนต่อคิวยาวเหยียดตั้งแต่เช้าจนค่ำขายดีนะคนแน่ทั้งวันพร้อมเมนูแนะนำราคา";

describe("cutting text to a limit", () => {
  it("cuts a long Thai title between whole syllable parts, never leaving a mark behind", () => {
    expect(codePointCount(LONG_TITLE)).toBe(104);
    // What a cut by code points (or the field's maxLength) left: a consonant without its marks.
    expect(Array.from(LONG_TITLE).slice(0, 80).join("").endsWith("แน่ท")).toBe(true);
    const cut = cutToLimit(LONG_TITLE, 80);
    expect(codePointCount(cut)).toBe(79);
    expect(cut.endsWith("คนแน่")).toBe(true);
    expect(LONG_TITLE.startsWith(cut)).toBe(true);
    // The cut is a grapheme boundary: the clusters of the cut are the first clusters of the whole.
    const whole = graphemes(LONG_TITLE);
    const kept = graphemes(cut);
    expect(whole.slice(0, kept.length)).toEqual(kept);
    // And the next cluster would not have fitted.
    expect(codePointCount(cut) + codePointCount(whole[kept.length]!)).toBeGreaterThan(80);
  });

  it.each([
    ["short text stays", "สวัสดี", 80, "สวัสดี"],
    ["a mark that does not fit takes its consonant", "ที่นี่", 5, "ที่"],
    ["sara am stays on its consonant", "กำลัง", 1, ""],
    ["an emoji with a modifier is one character", "a👍🏽b", 2, "a"],
    ["a flag is never split", "🇹🇭🇹🇭", 3, "🇹🇭"],
    ["a limit of nothing keeps nothing", "กขค", 0, ""],
    ['"ที่" from the 80th character is dropped whole', "ก".repeat(79) + "ที่", 80, "ก".repeat(79)],
    ['"ที่" that fits is kept whole', "ก".repeat(77) + "ที่", 80, "ก".repeat(77) + "ที่"],
    ["Latin text cuts at the limit", "abcdef", 4, "abcd"],
  ])("%s", (_name, text, limit, expected) => {
    expect(cutToLimit(text, limit)).toBe(expected);
  });
});
