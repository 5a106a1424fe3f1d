// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  codePointCount,
  cutEndToLimit,
  cutToLimit,
  ellipsize,
  graphemes,
  hasLoneSurrogate,
  limitEdit,
  limitEditAt,
  limitField,
} from "./graphemes";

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
    // What a UTF-16 cut of "…ก😀" left: shorter than the limit, yet never sent as it is.
    [
      "half an emoji left by an earlier cut is dropped",
      "ก".repeat(39) + "\uD83D",
      40,
      "ก".repeat(39),
    ],
    ["a lone low half inside is dropped", "ก\uDE00ข", 40, "กข"],
    ["a joiner left dangling is dropped", "ครอบครัว 👨\u200D", 40, "ครอบครัว 👨"],
    ["a family is kept or dropped whole", "ก👨\u200D👩\u200D👧", 5, "ก"],
  ])("%s", (_name, text, limit, expected) => {
    expect(cutToLimit(text, limit)).toBe(expected);
  });
});

/** Types `text` key by key (one code point a key) at `at`, through `limitEdit`. */
function typeKeys(start: string, at: number, text: string, limit: number): string {
  let value = start;
  let caret = Array.from(start.slice(0, at)).length;
  for (const key of text) {
    const points = Array.from(value);
    const next = [...points.slice(0, caret), key, ...points.slice(caret)].join("");
    const kept = limitEdit(value, next, limit);
    if (kept !== value) caret += 1;
    value = kept;
  }
  return value;
}

describe("editing a field at its limit", () => {
  const FULL60 = "ก".repeat(50) + "สามโลกก่อน"; // 60 code points

  it("keeps the text as it was when a typed key does not fit", () => {
    // One place left: "ที่" typed key by key keeps "ท" and never moves the tone mark back.
    expect(typeKeys("ก".repeat(59), 59, "ที่", 60)).toBe("ก".repeat(59) + "ท");
    // Typing in the middle of a full field loses nothing of its end.
    expect(typeKeys(FULL60, 10, "อย่าง", 60)).toBe(FULL60);
    // An emoji with a skin tone from the picker is one insertion: whole or not at all.
    expect(limitEdit("ก".repeat(59), "ก".repeat(59) + "👍🏽", 60)).toBe("ก".repeat(59));
    expect(limitEdit("ก".repeat(58), "ก".repeat(58) + "👍🏽", 60)).toBe("ก".repeat(58) + "👍🏽");
  });

  it("cuts pasted text between whole characters and keeps what stood around it", () => {
    const before = "ก".repeat(55);
    const pasted = "ที่นี่เลย";
    const next = before.slice(0, 5) + pasted + before.slice(5);
    const kept = limitEdit(before, next, 60);
    expect(kept).toBe(before.slice(0, 5) + "ที่" + before.slice(5));
    expect(codePointCount(kept)).toBeLessThanOrEqual(60);
    // Pasted over everything: what fits of the pasted text.
    const over = limitEdit(before, pasted.repeat(10), 60);
    expect(pasted.repeat(10).startsWith(over)).toBe(true);
    expect(codePointCount(over)).toBeGreaterThan(55);
    // Pasted over a text that ends in the same tone mark: the mark stays with its own consonant.
    expect(limitEdit("โปรเจกต์ใหม่", "ก".repeat(79) + "ที่", 80)).toBe("ก".repeat(79));
    // A deletion from text that is already too long shortens it as before.
    expect(limitEdit("ก".repeat(70), "ก".repeat(69), 60)).toBe("ก".repeat(60));
  });
});

describe("the end of a text kept to a limit", () => {
  it.each([
    ["a letter and its marks go together", "ที่กก", 3, "กก"],
    ["an emoji before the limit is dropped whole", "a👍🏽bc", 3, "bc"],
    ["the low half a UTF-16 tail cut left is dropped", "😀กก".slice(-3), 5, "กก"],
    ["a text within the limit stays", "กขค", 3, "กขค"],
  ])("%s", (_name, text, limit, expected) => {
    expect(cutEndToLimit(text, limit)).toBe(expected);
  });
});

describe("text shortened with a mark", () => {
  it.each([
    ["fits whole", "สวัสดี", 6, 5, "สวัสดี"],
    ["cut between whole characters", "ก".repeat(5) + "ที่นี่", 7, 6, "กกกกก…"],
    ["a flag is never halved", "ab🇹🇭cd", 4, 3, "ab…"],
  ])("%s", (_name, text, longest, kept, expected) => {
    expect(ellipsize(text, longest, kept)).toBe(expected);
    expect(hasLoneSurrogate(ellipsize(text, longest, kept))).toBe(false);
  });
});

describe("the selection after an edit at the limit", () => {
  const FULL = "ก".repeat(10) + "ขค"; // 12 code points

  it("stays where the typing was when a key is refused, and after what was kept", () => {
    // "ง" typed at 5 of a full field: refused, the caret back at 5 (not the end).
    expect(limitEditAt(FULL, FULL.slice(0, 5) + "ง" + FULL.slice(5), 12)).toEqual({
      value: FULL,
      selection: [5, 5],
    });
    // A pasted word partly kept: the caret right after the kept part.
    const room = "ก".repeat(9);
    expect(limitEditAt(room, "กก" + "ที่นี่" + "ก".repeat(7), 12)).toEqual({
      value: "กกที่" + "ก".repeat(7),
      selection: [5, 5],
    });
    // An emoji refused at 3: the selection counts UTF-16 units of the text before it.
    const emoji = "😀😀" + "ก".repeat(10);
    expect(limitEditAt(emoji, "😀😀ข" + "ก".repeat(10), 12).selection).toEqual([4, 4]);
  });

  it("puts the kept value and the selection into the field", () => {
    const field = {
      value: "",
      selection: [-1, -1],
      setSelectionRange(a: number, b: number) {
        this.selection = [a, b];
      },
    };
    field.value = FULL.slice(0, 5) + "ง" + FULL.slice(5);
    expect(limitField(FULL, field, 12)).toBe(FULL);
    expect(field).toMatchObject({ value: FULL, selection: [5, 5] });
    // An edit that fits leaves the field alone.
    field.value = "กข";
    field.selection = [-1, -1];
    expect(limitField("ก", field, 12)).toBe("กข");
    expect(field.selection).toEqual([-1, -1]);
  });
});
