// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  buildCues,
  CUE_PRESETS,
  cueOptions,
  cueStyle,
  cueTokens,
  graphemes,
  layoutLines,
  segmentThai,
  textLength,
  type CueWord,
} from "./index";
import { spoken } from "./fixtures.test-util";

/** One transcript word per segmenter word, like a word-timed Thai transcript. */
function sentence(text: string, at = 0, step = 0.3): CueWord[] {
  return spoken(segmentThai(text), at, step);
}

const FORTY = "การลงทุนในหุ้นต้องศึกษาให้ดีก่อนตัดสินใจซื้อขายทุกครั้ง";

describe("line layout", () => {
  it("lays a 40-character Thai cue on two lines of at most 20, between words", () => {
    expect(textLength(FORTY)).toBe(40);
    const words = sentence(FORTY, 0, 0.1);
    const [cue, ...rest] = buildCues([words], { style: CUE_PRESETS.phrase, breaks: false });
    expect(rest).toHaveLength(0);
    expect(cue!.lines).toHaveLength(2);
    expect(cue!.lines.join("")).toBe(FORTY);
    for (const line of cue!.lines) expect(textLength(line)).toBeLessThanOrEqual(20);
    // The first line ends exactly where a word ends.
    const ends = new Set<number>();
    let at = 0;
    for (const w of words) ends.add((at += w.text.length));
    expect(ends.has(cue!.lines[0]!.length)).toBe(true);
  });

  it("breaks at blanks when the cue has them, and balances the lines", () => {
    const tokens = cueTokens(spoken(["We", "love", "Thai", "food", "so", "much"]), {});
    expect(layoutLines(tokens, { ...CUE_PRESETS.phrase, maxLineChars: 14 })).toEqual({
      lines: ["We love Thai", "food so much"],
    });
    expect(layoutLines(tokens, { ...CUE_PRESETS.word, maxLineChars: 10 })).toBeNull();
  });

  it("splits a cue that does not fit and marks a single over-wide word", () => {
    const narrow = { ...CUE_PRESETS.word, maxLineChars: 8 };
    const cues = buildCues([sentence("ประชาสัมพันธ์ร้านกาแฟเล็กๆ")], { style: narrow, breaks: false });
    expect(cues.map((c) => [c.lines, c.overflow ?? false])).toEqual([
      [["ประชาสัมพันธ์"], true],
      [["ร้านกาแฟ"], false],
      [["เล็กๆ"], false],
    ]);
  });
});

describe("cue building", () => {
  it("drops fillers, collapses repeats and writes transliterations", () => {
    const words = spoken(["เอ่อ", "ซีอีโอ", "ของ", "เรา", "เรา", "ใช้", "เอไอ"]);
    const opts = cueOptions({ translit: { ซีอีโอ: "CEO", เอไอ: "AI" } });
    expect(buildCues([words], opts)[0]!.text).toBe("CEO ของเราใช้ AI");
    const verbatim = cueOptions({ verbatim: true });
    expect(
      buildCues([words], verbatim)
        .map((c) => c.text)
        .join(""),
    ).toBe("เอ่อซีอีโอของเราเราใช้เอไอ");
  });

  it("starts a new cue after a pause once the cue is long enough, and at the target length", () => {
    const words = [...sentence("วันนี้อากาศดีมาก"), ...sentence("เราไปเที่ยวทะเลกัน", 2)];
    const cues = buildCues([words], { style: CUE_PRESETS.phrase });
    expect(cues.map((c) => c.text)).toEqual(["วันนี้อากาศดีมาก", "เราไปเที่ยวทะเลกัน"]);
    const fast = buildCues([sentence(FORTY, 0, 0.05)], { style: CUE_PRESETS.phrase });
    expect(fast.length).toBeGreaterThan(1);
    for (const c of fast) expect(textLength(c.text)).toBeLessThanOrEqual(16 + 6);
  });

  it("joins a short last remainder to the cue before it", () => {
    const words = [...sentence("เราไปเที่ยวทะเลกันมา", 0, 0.1), { text: "นะ", start: 1.3, end: 1.4 }];
    const cues = buildCues([words], { style: CUE_PRESETS.phrase });
    expect(cues.map((c) => c.text)).toEqual(["เราไปเที่ยวทะเลกันมานะ"]);
  });

  it.each([
    [["ใครจะคิดว่า", "เกิด", "เอ่อขึ้นกับ", "ร้านดัง"]],
    [["ใครจะคิดว่าเกิดเอ่อ", "ขึ้นกับร้านดัง"]],
    [["ใครจะคิดว่าเกิดเอ่อขึ้นกับร้านดัง"]],
    [["ใคร", "จะ", "คิด", "ว่า", "เกิด", "เอ่อ", "ขึ้น", "กับ", "ร้าน", "ดัง"]],
  ])("drops only the filler's own letters however the words were cut: %j", (texts) => {
    for (const lineBreak of ["word", "phrase", "sentence"]) {
      const cues = buildCues([spoken(texts)], cueOptions({ lineBreak }));
      expect(cues.map((c) => c.text).join("")).toBe("ใครจะคิดว่าเกิดขึ้นกับร้านดัง");
    }
  });

  it("keeps every word and its order when a filler between two words is dropped", () => {
    const words = spoken(["วันนี้", "จะ", "ทำ", "กาแฟ", "เย็น", "เอ่อ", "ง่ายๆ", "ที่", "บ้าน"]);
    const cues = buildCues([words], cueOptions({ lineBreak: "sentence" }));
    expect(cues.map((c) => c.text).join("")).toBe("วันนี้จะทำกาแฟเย็นง่ายๆที่บ้าน");
    // "แบบ" that names a kind of thing stays.
    const kind = spoken(["ทำ", "แบบ", "เดียวกัน", "ทุก", "วัน"]);
    expect(buildCues([kind], cueOptions({ lineBreak: "sentence" }))[0]!.text).toBe(
      "ทำแบบเดียวกันทุกวัน",
    );
  });

  it.each([
    ["word", ["สอนทำกาแฟเย็น", "แบบง่ายๆที่บ้านกัน", "ครับ"]],
    ["phrase", ["สอนทำกาแฟเย็นแบบง่ายๆที่บ้านกัน", "ครับ"]],
  ])("shares one long transcript word's time among the %s cues cut from it", (lineBreak, texts) => {
    // A cloud transcript writes this clause as one word of 2.1 s.
    const words = [{ text: "สอนทำกาแฟเย็นแบบง่ายๆที่บ้านกันครับ", start: 10, end: 12.1 }];
    const opts = cueOptions({ lineBreak });
    const cues = buildCues([words], opts);
    expect(cues.map((c) => c.text)).toEqual(texts);
    expect(cues[0]!.start).toBe(10);
    for (let i = 0; i < cues.length; i++) {
      const c = cues[i]!;
      // Every cue stays up long enough to be read, and starts after the one before it.
      expect(c.end - c.start).toBeGreaterThanOrEqual(opts.style.minCueSec - 1e-9);
      if (i > 0) expect(c.start).toBeGreaterThan(cues[i - 1]!.start + 0.25);
    }
  });

  it("gives each cue its minimum length without overlapping the next", () => {
    const groups = [
      [{ text: "หนึ่ง", start: 0, end: 0.1 }],
      [{ text: "สอง", start: 0.2, end: 0.3 }],
      [{ text: "สาม", start: 0.22, end: 0.3 }],
    ];
    const cues = buildCues(groups, { style: CUE_PRESETS.phrase });
    expect(cues.map((c) => [c.text, c.group, c.start, c.end])).toEqual([
      ["หนึ่ง", 0, 0, 0.2],
      ["สอง", 1, 0.2, 0.25],
      ["สาม", 2, 0.22, 0.62],
    ]);
  });
});

describe("emoji of several code points", () => {
  // A family, a skin tone, a flag and a keycap are each one character on screen.
  const TEXT = "ลองดู ตัวอย่าง 👨‍👩‍👧 ครอบครัว เที่ยวทะเล👍🏽สนุกมาก🇹🇭 ไปกันอีกนะ 1️⃣ วันเต็มๆ 👩🏻‍💻 ทำงานจากที่บ้าน";
  const whole = new Set(graphemes(TEXT));

  it.each(["word", "phrase", "sentence"])(
    "never starts or ends a %s line or cue inside one",
    (lineBreak) => {
      for (const [frameWidth, frameHeight] of [
        [1080, 1920],
        [1920, 1080],
        [1080, 1080],
      ]) {
        const opts = cueOptions({ lineBreak, frameWidth, frameHeight, size: 72, verbatim: true });
        const cues = buildCues([sentence(TEXT, 0, 0.2)], opts);
        expect(cues.length).toBeGreaterThan(1);
        for (const cue of cues) {
          for (const piece of [cue.text, ...cue.lines]) {
            for (const g of graphemes(piece))
              expect(whole.has(g), `${piece} holds ${g}`).toBe(true);
          }
        }
        const shown = cues.map((c) => c.lines.join("")).join("");
        expect(shown.replace(/ /g, "")).toBe(TEXT.replace(/ /g, ""));
      }
    },
  );
});

describe("cueStyle", () => {
  it("fits the line width to the frame and size, one wider line for single-line styles", () => {
    expect(cueStyle({ lineBreak: "sentence" })).toEqual(CUE_PRESETS.sentence);
    expect(cueStyle({ lineBreak: "odd" })).toEqual(CUE_PRESETS.phrase);
    const style = cueStyle({ lineBreak: "phrase", frameWidth: 1080, frameHeight: 1920, size: 60 });
    expect(style.maxLineChars).toBe(26);
    const single = cueStyle({ frameWidth: 1080, frameHeight: 1920, size: 60, singleLine: true });
    expect([single.maxLines, single.maxLineChars]).toEqual([1, 29]);
    expect(cueStyle({ frameWidth: 200, frameHeight: 200, size: 400 }).maxLineChars).toBe(6);
  });
});
