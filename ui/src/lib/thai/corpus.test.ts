// Everyday creator speech run through the engines that cut, strike and lay out Thai, judged by
// the platform's own word break: no line, cue or piece may begin or end inside a word, begin with
// a closing mark or ๆ, lose a letter that is not a filler's, or strike a word that means something.
import { describe, expect, it } from "vitest";
import { buildCues, cueOptions } from "./cues";
import { findFillers } from "./fillers";
import { textLength } from "./chars";
import type { CuePresetName, Word } from "./types";
import { splitLongLine } from "../writing/voiceover";
import { hookPieces } from "../finish/overlays";
import { CLOSING_MARK } from "./chars";

/** Sentences and the fillers in them an editor would strike. */
export const CORPUS: readonly (readonly [string, readonly string[]])[] = [
  ["วันนี้จะพาไปกินก๋วยเตี๋ยวเรือเจ้าดังย่านอารีย์ครับ", []],
  ["เอ่อ ร้านนี้เปิดตั้งแต่เจ็ดโมงเช้านะคะ", ["เอ่อ"]],
  ["กาแฟเย็นแบบง่ายๆ ทำได้ที่บ้านเลย", []],
  ["น้ำพริกสูตรนี้ใส่พริกแห้งคั่วกับกระเทียมเจียวหอมมาก", []],
  ["แพ็กเกจออกแบบมาน่ารักมาก ถ่ายรูปสวยสุดๆ", []],
  ["รวมอาหารเช้าเต็มรูปแบบราคา 199 บาท", []],
  ["อ้าปากกว้างๆ แล้วค่อยทาลิปนะคะ", []],
  ["ใครจะคิดว่าเกิดอะไรแบบนี้ขึ้นกับร้านดัง", []],
  ["แบบ ร้านนี้คือดีมากกก ต้องมาซ้ำ", ["แบบ"]],
  ["เอ่ออ ขอรีวิวเลยนะครับ", ["เอ่ออ"]],
  ["หน้าจอแบบ OLED สีสดมาก แบตอยู่ได้ทั้งวัน", []],
  ["รองรับ Bluetooth 5.4 ด้วย เชื่อมหูฟังไวมาก", []],
  ["ร้านนี้เปิดมาตั้งแต่ พ.ศ. 2510 แล้วค่ะ", []],
  ["ดร.สมชาย บอกว่ากินเผ็ดแบบไทยแท้ดีต่อสุขภาพ", []],
  ['แม่บอกว่า"อร่อยมาก!"แล้วก็สั่งเพิ่มอีกจาน', []],
  ["ได้ดาว (Bib Gourmand) ด้วยนะ ไม่ธรรมดาเลย", []],
  ["ทริปเชียงรายสามวันสองคืน งบไม่ถึงห้าพันบาท 🧳", []],
  ["นั่งรถทัวร์ออกบ่ายสองโมงถึงเชียงใหม่ตอนเช้า", []],
  ["สีพีชเหมาะกับคนผิวเหลืองมากๆ ค่ะ 💄", []],
  ["ทาแล้วผิวฉ่ำวาวขึ้นเยอะเลย 💄✨", []],
  ["ผมทรงนี้ตัดแบบสั้นประบ่า สระง่ายแห้งไว", []],
  ["ห้องตกแต่งแบบมินิมอล โทนขาวครีม", []],
  ["สั่งแบบพิเศษไม่ใส่ผักชีได้นะครับ", []],
  ["แบบเนี้ยแหละที่คนชอบกัน", []],
  ["อืม จริงๆ แล้วรุ่นนี้คุ้มกว่านะ", ["อืม"]],
  ["iPhone 16 Pro ถ่ายวิดีโอ 4K ได้ลื่นมาก", []],
  ["ใช้ Canva ทำปกคลิปง่าย ๆ ไม่ต้องลงโปรแกรม", []],
  ["ไปวัดพระแก้ว วัดโพธิ์ ฯลฯ ในวันเดียว", []],
  ["กรุงเทพฯ ร้อนมากช่วงเมษา พกน้ำไปด้วย", []],
  ["ครีมกันแดดตัวนี้ SPF50+ PA++++ ไม่เหนอะหนะ", []],
  ["ไปกินชาบู ดูหนัง อะไรแบบนี้ แล้วก็กลับบ้าน", ["อะไรแบบนี้"]],
  ["ทำไมต้องทำอะไรอย่างนี้ด้วย", []],
  ["คือมันแบบ, อร่อยจริงๆ นะ", ["แบบ"]],
  ["แบบว่าเพิ่งตื่นเลยยังไม่ได้แต่งหน้า", ["แบบว่า"]],
  ["ราคาลดเหลือ 1,290 บาท จากปกติ 1,990", []],
  ["เที่ยวญี่ปุ่นช่วงซากุระ ค.ศ. 2025 คนเยอะมาก", []],
  ["เลนส์ตัวนี้ f/1.8 ถ่ายหน้าชัดหลังเบลอสวย", []],
  ["ซื้อที่ 7-Eleven ได้เลย ราคาสามสิบห้าบาท", []],
  ["ข้าวซอยไก่เจ้านี้น้ำแกงเข้มข้นกลมกล่อม", []],
  ["ต้มยำกุ้งน้ำข้นใส่นมสดนิดนึงจะหอมมัน", []],
  ["ลองใช้ ChatGPT ช่วยเขียนแคปชันดูสิ", []],
  ["เอิ่ม ตรงนี้ต้องกดค้างไว้สามวินาทีนะครับ", ["เอิ่ม"]],
  ["ใครชอบของหวานต้องลองบิงซูมะม่วงเจ้านี้", []],
  ["รีวิวเซรั่มวิตซีหลังใช้ครบสองสัปดาห์", []],
  ["ทะเลสวยน้ำใสมากๆ เหมาะมาพักผ่อนกับครอบครัว 🏖️", []],
  ["คีย์บอร์ดตัวนี้สวิตช์เสียงเงียบพิมพ์สบาย", []],
  ["โน้ตบุ๊กรุ่นนี้ RAM 16GB SSD 512GB ราคาสามหมื่นต้นๆ", []],
  ["อ้า ลืมบอกไปว่าที่จอดรถมีน้อยนะคะ", ["อ้า"]],
  ["บอกเลยว่าคุ้มค่ามาก ไม่ผิดหวังแน่นอน 👍", []],
  ["เมนูซิกเนเจอร์ของร้านคือปูผัดผงกะหรี่", []],
  ["เดินทางจากสถานีหัวลำโพงไปอยุธยาใช้เวลาราวสองชั่วโมง", []],
  ["แต่งหน้าโทนส้มอิฐรับหน้าหนาว ผิวดูมีมิติ", []],
];

const words = new Intl.Segmenter("th", { granularity: "word" });
const clusters = new Intl.Segmenter("th", { granularity: "grapheme" });
const graphemes = (s: string) => [...clusters.segment(s)].map((g) => g.segment);
const squash = (s: string) => s.replace(/\s+/g, "");
const LATIN = /[A-Za-z0-9]/;
/** What may never begin a line, a cue or a piece. */
export const CLOSING_START = /^[.,!?;:)\]}”’"%ๆ…]/;

/** Word edges of a text by the platform's word break, as offsets into the text without blanks. */
export function wordEdges(text: string, extra: readonly number[] = []): Set<number> {
  const at: number[] = [];
  let squashed = 0;
  for (let i = 0; i <= text.length; i++) {
    at.push(squashed);
    if (i < text.length && !/\s/.test(text[i]!)) squashed++;
  }
  const out = new Set<number>([0, squashed]);
  for (const s of words.segment(text)) out.add(at[s.index]!);
  for (const e of extra) out.add(at[e]!);
  return out;
}

/** Where each of `parts` ends, counted in characters without blanks. */
export function cutsOf(parts: readonly string[]): number[] {
  let at = 0;
  return parts.map((p) => (at += squash(p).length));
}

type Shape = "icu" | "chunk" | "pieces";
const SLOT = 0.07;
const PAUSE = 0.35;

/**
 * The sentence as a transcriber might cut it, each letter in the same time slot whatever the
 * cut: a pause where a blank lies between Thai words, none where a blank only sets Latin apart.
 */
function transcript(text: string, shape: Shape): Word[] {
  const out: Word[] = [];
  let t = 0;
  const say = (piece: string, pauseBefore: boolean) => {
    if (pauseBefore) t += PAUSE;
    const start = t;
    t += graphemes(piece).length * SLOT;
    out.push({
      text: piece,
      start: Math.round(start * 1000) / 1000,
      end: Math.round(t * 1000) / 1000,
    });
  };
  const chunks: { text: string; pause: boolean }[] = [];
  const re = /\S+/g;
  for (let m = re.exec(text); m; m = re.exec(text)) {
    const before = text[m.index - 2] ?? "";
    const pause = m.index > 0 && !LATIN.test(before) && !LATIN.test(m[0][0]!);
    chunks.push({ text: m[0], pause });
  }
  for (const c of chunks) {
    if (shape === "chunk") {
      say(c.text, c.pause);
      continue;
    }
    let first = true;
    for (const s of words.segment(c.text)) {
      if (shape === "icu" || !/[\u0E00-\u0E7F]/.test(s.segment)) {
        say(s.segment, first && c.pause);
      } else {
        const g = graphemes(s.segment);
        for (let i = 0; i < g.length; i += 2)
          say(g.slice(i, i + 2).join(""), first && c.pause && i === 0);
      }
      first = false;
    }
  }
  return out;
}

/** The sentence with its fillers cut out, and the word edges that judge a cut of it. */
function kept(text: string): { text: string; edges: Set<number> } {
  const matches = findFillers(text);
  let rest = text;
  for (const m of [...matches].reverse()) rest = rest.slice(0, m.start) + " " + rest.slice(m.end);
  return {
    text: squash(rest),
    edges: wordEdges(
      text,
      matches.flatMap((m) => [m.start, m.end]),
    ),
  };
}

describe("Thai creator speech", () => {
  it("strikes the fillers an editor would strike and no word that means something", () => {
    const wrong = CORPUS.map(([text, struck]) => [
      text,
      findFillers(text).map((m) => m.text),
      struck,
    ]).filter(([, got, want]) => JSON.stringify(got) !== JSON.stringify(want));
    expect(wrong).toEqual([]);
  });

  it.each(["word", "phrase", "sentence"] as CuePresetName[])(
    "captions every sentence in the %s preset the same way however its words were cut",
    (preset) => {
      const faults: string[] = [];
      const opts = cueOptions({ lineBreak: preset });
      for (const [text] of CORPUS) {
        const want = kept(text);
        // Cut positions of the kept text are positions of the original without its fillers.
        const edges = new Set<number>();
        const removed = findFillers(text).map((m) => [
          squash(text.slice(0, m.start)).length,
          squash(m.text).length,
        ]);
        for (const e of want.edges) {
          let shift = 0;
          for (const [at, len] of removed) if (e >= at! + len!) shift += len!;
          edges.add(e - shift);
        }
        const texts = new Set<string>();
        for (const shape of ["icu", "chunk", "pieces"] as Shape[]) {
          const cues = buildCues([transcript(text, shape)], opts);
          const said = squash(cues.map((c) => c.text).join(""));
          texts.add(said);
          if (said !== want.text)
            faults.push(`${shape}: ${text} → ${cues.map((c) => c.text).join(" // ")}`);
          const lines = cues.flatMap((c) => c.lines);
          for (const cut of cutsOf(lines).slice(0, -1))
            if (!edges.has(cut))
              faults.push(`${shape}: inside a word at ${cut}: ${lines.join(" | ")}`);
          for (const line of lines)
            if (CLOSING_START.test(line))
              faults.push(`${shape}: line starts with a closing mark: ${lines.join(" | ")}`);
          for (const c of cues)
            if (!c.overflow && c.lines.some((l) => textLength(l) > opts.style.maxLineChars))
              faults.push(`${shape}: line too long: ${c.lines.join(" | ")}`);
        }
        if (texts.size > 1) faults.push(`shapes differ: ${[...texts].join(" / ")}`);
      }
      expect(faults).toEqual([]);
    },
  );

  it.each([
    ["with blanks", false],
    ["written without blanks between Thai words", true],
  ])(
    "cuts narration %s only between words, never after a stop inside a name or number",
    (_, tight) => {
      const faults: string[] = [];
      for (let i = 0; i < CORPUS.length; i += 3) {
        const spaced = CORPUS.slice(i, i + 4)
          .map(([t]) => t)
          .join(" ");
        const text = tight
          ? spaced.replace(/(?<=[\u0E00-\u0E7F])\s+(?=[\u0E00-\u0E7F])/g, "")
          : spaced;
        const edges = wordEdges(text);
        for (const limit of [120, 40, 25]) {
          const pieces = splitLongLine(text, limit);
          const show = `${limit}: ${pieces.join(" | ")}`;
          if (squash(pieces.join("")) !== squash(text)) faults.push(`text lost ${show}`);
          for (const cut of cutsOf(pieces).slice(0, -1))
            if (!edges.has(cut)) faults.push(`inside a word at ${cut} ${show}`);
          for (const p of pieces) {
            if (textLength(p) > limit) faults.push(`too long ${show}`);
            if (CLOSING_MARK.test(p)) faults.push(`starts with a closing mark ${show}`);
          }
          for (const p of pieces.slice(0, -1))
            if (/(?:พ\.ศ\.|ค\.ศ\.|ดร\.)$/.test(p)) faults.push(`cut after an abbreviation ${show}`);
        }
      }
      expect(faults).toEqual([]);
    },
  );

  it("pops hook words whole, each closing mark and ๆ with the word before it", () => {
    const faults: string[] = [];
    for (const [text] of CORPUS) {
      for (const written of [text, text.replace(/(?<=\S)ๆ/g, " ๆ")]) {
        const pieces = hookPieces(written, false);
        const edges = new Set([...words.segment(written)].map((s) => s.index));
        let at = 0;
        for (const p of pieces) {
          if (at > 0 && !edges.has(at)) faults.push(`inside a word: ${pieces.join(" | ")}`);
          if (CLOSING_MARK.test(p)) faults.push(`alone: ${pieces.join(" | ")}`);
          at += p.length;
        }
        if (pieces.join("") !== written) faults.push(`text lost: ${pieces.join(" | ")}`);
      }
    }
    expect(faults).toEqual([]);
  });
});
