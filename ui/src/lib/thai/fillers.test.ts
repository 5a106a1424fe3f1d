// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  findFillers,
  findRedoMarker,
  findWordFillers,
  HESITATION_SOUNDS,
  isLaughter,
  isRedoMarker,
  removeFillers,
} from "./index";
import { spoken } from "./fixtures.test-util";
import type { Word } from "./types";

describe("fillers", () => {
  it("removes an elongated เออ at the start of a sentence", () => {
    expect(removeFillers("เออออ วันนี้เราจะมาคุยกัน")).toBe("วันนี้เราจะมาคุยกัน");
    expect(findFillers("เออออวันนี้")[0]).toMatchObject({ start: 0, end: 5, filler: "เออ" });
  });

  it.each([
    ["ผมเอ่อคิดว่าดี", "ผมคิดว่าดี"],
    ["ผม เอ่อ คิดว่าดี", "ผม คิดว่าดี"],
    ["OKเอ่อyes", "OK yes"],
  ])("cuts fillers out of %s without adding blanks inside Thai", (text, out) => {
    expect(removeFillers(text)).toBe(out);
  });

  it.each([
    ["แบบนี้ดีกว่า", []],
    ["แบบ นั้นก็ได้", []],
    ["กรอกแบบฟอร์มก่อน", []],
    ["แบบว่าผมไม่รู้", ["แบบว่า"]],
    ["มันแบบ ดีมาก", ["แบบ"]],
    ["แบบบบนี้อะ", ["แบบบบนี้"]],
    ["อ่าาาา ครับ", ["อ่าาาา"]],
    ["เอิ่ม ก็ได้", ["เอิ่ม"]],
    ["ใช่มะ", ["ใช่มะ"]],
    ["อ่านหนังสือ", []],
  ])("%s → %j", (text, found) => {
    expect(findFillers(text).map((m) => m.text)).toEqual(found);
  });

  // "แบบ" as style, kind or design, "อ้า" that opens and "อะไรแบบนี้" meaning "something like
  // this" are words; the same spellings said as a hesitation stand apart from what follows.
  it.each([
    ["แบบ ร้านนี้คือดีมากกก", ["แบบ"]],
    ["เอ่ออ วันนี้มารีวิวกันครับ", ["เอ่ออ"]],
    ["คือมันแบบ, อร่อยจริงๆ", ["แบบ"]],
    ["แบบว่าเพิ่งตื่นเลย", ["แบบว่า"]],
    ["ไปกินขนม ดูหนัง อะไรแบบนี้ แล้วก็กลับ", ["อะไรแบบนี้"]],
    ["อ้า ลืมบอกไป", ["อ้า"]],
    ["วันนี้จะทำกาแฟเย็นแบบง่ายๆ", []],
    ["เผ็ดแบบไทยแท้", []],
    ["สั่งแบบพิเศษไม่ใส่ผัก", []],
    ["หน้าจอแบบ OLED สีสดมาก", []],
    ["ผมทรงนี้ตัดแบบสั้นประบ่า", []],
    ["ห้องตกแต่งแบบมินิมอล", []],
    ["แบบเนี้ยแหละที่ชอบ", []],
    ["แพ็กเกจออกแบบมาน่ารักมาก", []],
    ["รวมอาหารเช้าเต็มรูปแบบ", []],
    ["นักออกแบบ ชื่อดัง", []],
    ["อ้าปากกว้างๆ แล้วทาลิป", []],
    ["ใครจะคิดว่าเกิดอะไรแบบนี้ขึ้นกับร้านดัง", []],
    ["ทำไมต้องทำอะไรอย่างนี้ด้วย", []],
  ])("strikes only hesitations: %s → %j", (text, found) => {
    expect(findFillers(text).map((m) => m.text)).toEqual(found);
  });

  it("reads a silence in the timings as the pause that makes แบบ a hesitation", () => {
    const at = (text: string, start: number, end: number) => ({ text, start, end });
    const struck = (words: Word[]) => findWordFillers(words).map((m) => m.text);
    // Back to back it names the style; said, then a breath, it is a filler.
    expect(struck([at("เผ็ด", 0, 0.3), at("แบบ", 0.3, 0.5), at("ไทย", 0.5, 0.8)])).toEqual([]);
    expect(struck([at("มัน", 0, 0.3), at("แบบ", 0.3, 0.5), at("ไทย", 0.9, 1.2)])).toEqual(["แบบ"]);
    // A blank the transcriber wrote is a pause between Thai words, not before a Latin one.
    const gap = { text: " ", start: 0.5, end: 0.5, type: "spacing" as const };
    expect(struck([at("จอ", 0, 0.3), at("แบบ", 0.3, 0.5), gap, at("OLED", 0.5, 0.9)])).toEqual([]);
    expect(struck([at("มัน", 0, 0.3), at("แบบ", 0.3, 0.5), gap, at("ดี", 0.5, 0.9)])).toEqual([
      "แบบ",
    ]);
    // A transcriber that cut "ออก|แบบ" with a silence between still said one word.
    expect(struck([at("ออก", 0, 0.3), at("แบบ", 0.3, 0.5), at("มา", 1, 1.2)])).toEqual([]);
    // A reader that judges each place in its sentence is offered every แบบ but never a compound.
    const judged = (text: string) => findFillers(text, { judged: true }).map((m) => m.text);
    expect(judged("ร้านนี้แบบอร่อยมาก")).toEqual(["แบบ"]);
    expect(judged("แพ็กเกจออกแบบมาน่ารัก")).toEqual([]);
  });

  it("uses only the given fillers, with variants switchable", () => {
    expect(findFillers("แบบว่า เอิ่ม", { fillers: HESITATION_SOUNDS }).map((m) => m.text)).toEqual([
      "เอิ่ม",
    ]);
    expect(
      findFillers("เอิ่ม เอออ เออ", { fillers: ["เออ"], variants: false }).map((m) => m.text),
    ).toEqual(["เออ"]);
  });

  it("tells whole-word matches from pieces of a word in a transcript", () => {
    const words = [
      ...spoken(["เอ่อ", "วันนี้", "แบบ", "ว่า", "ผม"]),
      { text: "อืมคือ", start: 2, end: 2.5 },
      { text: "แบบ", start: 3, end: 3.2 },
      { text: " ", start: 3.2, end: 3.3, type: "spacing" as const },
      { text: "นี้", start: 3.3, end: 3.5 },
    ];
    expect(findWordFillers(words).map((m) => [m.text, m.firstWord, m.lastWord, m.full])).toEqual([
      ["เอ่อ", 0, 0, true],
      ["แบบว่า", 2, 3, true],
      ["อืม", 5, 5, false],
    ]);
    expect(findWordFillers(words)[1]).toMatchObject({ startSec: 0.6, endSec: 1.15 });
  });
});

describe("redo markers and laughter", () => {
  it("finds markers with blanks ignored, and only a short phrase is a marker phrase", () => {
    expect(findRedoMarker("ผิด ๆ ครับ")).toBe("ผิดๆ");
    expect(isRedoMarker("โทษครับ เอาใหม่นะ")).toBe(true);
    expect(isRedoMarker("หลายคนใช้ครีมกันแดดผิดๆ มาตลอดชีวิต")).toBe(false);
  });

  it.each([
    ["(laughs)", true],
    ["เสียงหัวเราะ", true],
    ["ฮ่า ๆ", true],
    ["5555", true],
    ["ฮ่า", false],
  ])("%s → %s", (text, yes) => expect(isLaughter(text)).toBe(yes));
});
