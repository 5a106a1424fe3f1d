// Word lists of spoken Thai (and the English that creators mix in) that the engine reasons with.

import { tokenize } from "./tokenize";

/** The default filler words, in their order of preference. */
export const DEFAULT_FILLERS: readonly string[] = [
  "เออ",
  "เอ่อ",
  "อืม",
  "อื้ม",
  "อ่า",
  "แบบ",
  "แบบว่า",
  "ใช่ป่ะ",
  "ใช่ปะ",
  "อะไรแบบนี้",
  "อะไรอย่างนี้",
  "เฮ้ย",
];

/** The hesitation sounds alone (no words with a meaning of their own). */
export const HESITATION_SOUNDS: readonly string[] = ["เออ", "เอ่อ", "อืม", "อื้ม", "อ่า"];

/** Other spellings of a filler that count as the same filler. */
export const FILLER_VARIANTS: Readonly<Record<string, readonly string[]>> = {
  เออ: ["เอ่อ", "เอ้อ", "เอิ่ม", "เออะ"],
  เอ่อ: ["เออ", "เอ้อ", "เอิ่ม", "เอ่ออ"],
  อื้ม: ["อืม", "อึม", "อื้อ", "หืม", "อึ้ม"],
  อืม: ["อื้ม", "อึม", "หืม", "อึ้ม"],
  อ่า: ["อ้า", "อ่าาา"],
  แบบว่า: ["แบบว่าา"],
  ใช่ป่ะ: ["ใช่ปะ", "ใช่ป้ะ", "ใช่มะ", "ใช่ม้ะ", "ไหมป่ะ", "ใช่ป่าว"],
  ใช่ปะ: ["ใช่ป่ะ", "ใช่ป้ะ", "ใช่มะ", "ใช่ม้ะ"],
  อะไรแบบนี้: ["อะไรแบบเนี้ย", "อะไรงี้", "อะไรแบบนั้น"],
  อะไรอย่างนี้: ["อะไรอย่างเงี้ย", "อะไรอย่างงี้", "อะไรประมาณนี้"],
  เฮ้ย: ["เห้ย", "เฮ้ยย"],
};

/** A filler followed by one of these words is a real word ("แบบนี้" = "like this"). */
export const FILLER_GUARDS: Readonly<Record<string, readonly string[]>> = {
  แบบ: [
    "นี้",
    "เนี้ย",
    "เนี่ย",
    "งี้",
    "เงี้ย",
    "นั้น",
    "ไหน",
    "เดียว",
    "เดียวกัน",
    "ฟอร์ม",
    "แผน",
    "ทดสอบ",
    "สอบถาม",
  ],
};

/**
 * Spellings that are also ordinary words: "แบบ" is a style, a kind or a design ("แบบง่ายๆ",
 * "หน้าจอแบบ OLED"), "อ้า" opens ("อ้าปาก"), "อะไรแบบนี้" can mean "something like this". Said as
 * a hesitation they stand apart from the words around them, so they only count where the speaker
 * pauses right after them (`after`) or on both sides (`both`), or when drawn out ("แบบบบ").
 */
export const AMBIGUOUS_FILLERS: Readonly<Record<string, "after" | "both">> = {
  แบบ: "after",
  อ้า: "both",
  อะไรแบบนี้: "both",
  อะไรแบบเนี้ย: "both",
  อะไรแบบนั้น: "both",
  อะไรงี้: "both",
  อะไรอย่างนี้: "both",
  อะไรอย่างเงี้ย: "both",
  อะไรอย่างงี้: "both",
  อะไรประมาณนี้: "both",
};

/**
 * Words the segmenter may cut so that a filler stands alone ("ออก|แบบ", "เต็ม|รูป|แบบ"): a filler
 * lying partly inside one of them is part of that word.
 */
export const FILLER_COMPOUNDS: readonly string[] = [
  "ออกแบบ",
  "รูปแบบ",
  "ต้นแบบ",
  "แม่แบบ",
  "เลียนแบบ",
  "ลอกแบบ",
  "แบบฟอร์ม",
  "แบบแผน",
  "แบบอย่าง",
  "แบบฉบับ",
  "แบบจำลอง",
  "แบบทดสอบ",
  "แบบสอบถาม",
  "แบบฝึกหัด",
  "แบบเรียน",
  "แบบแปลน",
  "แบบร่าง",
  "แบบบ้าน",
  "อ้าปาก",
  "อ้าแขน",
  "อ้าซ่า",
];

/** "Let me redo that" markers, matched with spaces removed. */
export const REDO_MARKERS: readonly string[] = [
  "เอาใหม่",
  "ขอใหม่",
  "เริ่มใหม่",
  "พูดใหม่",
  "ขอเริ่มใหม่",
  "ผิดๆ",
  "ผิด ๆ",
  "เดี๋ยวนะ",
];

/** Endings with which a speaker abandons a take. */
export const GIVE_UP_EXPRESSIONS: readonly string[] = [
  "อะไรก็ได้",
  "ช่างมัน",
  "ช่างเถอะ",
  "ไม่เอาละ",
  "ไม่เอา",
  "เอ้ย",
  "ไม่ใช่",
];

/** Words with which a speaker corrects what was just said. */
export const SELF_CORRECTIONS: readonly string[] = ["เอ้ย", "ไม่ใช่ๆ", "ไม่ใช่ไม่ใช่", "ไม่ๆ"];

/** A phrase ending with one of these goes on in the next phrase. */
export const CONJUNCTIONS: ReadonlySet<string> = new Set([
  "ที่",
  "ซึ่ง",
  "และ",
  "กับ",
  "หรือ",
  "แต่",
  "เพราะ",
  "ว่า",
  "คือ",
  "ก็",
  "ถ้า",
  "หาก",
  "เมื่อ",
  "โดย",
  "เพื่อ",
  "จะ",
  "ทั้ง",
  "ตั้งแต่",
  "จน",
  "เช่น",
  "ได้แก่",
  "พอ",
  "แม้",
  "ทำให้",
  "จึง",
  "เลยว่า",
  "การ",
  "ความ",
  "แล้วก็",
  "หรือว่า",
  "แต่ว่า",
  "เพราะว่า",
  "ถ้าเกิด",
  "ส่วน",
  "ระหว่าง",
  "นอกจาก",
  "จนกว่า",
  "ขณะที่",
  "ยิ่ง",
  "and",
  "or",
  "but",
  "because",
  "that",
  "which",
  "the",
  "a",
  "an",
  "to",
  "of",
  "so",
  "if",
  "when",
  "with",
  "for",
  "from",
  "as",
  "than",
  "while",
  "who",
]);

/** A phrase ending with one of these has finished its sentence. */
export const ENDING_PARTICLES: ReadonlySet<string> = new Set([
  "ครับ",
  "คับ",
  "ฮะ",
  "ค่ะ",
  "คะ",
  "ค่า",
  "ขา",
  "จ้ะ",
  "จ้า",
  "นะ",
  "น่ะ",
  "น้า",
  "นะคะ",
  "นะครับ",
  "เลย",
  "แล้ว",
  "ด้วย",
  "กัน",
  "ไหม",
  "มั้ย",
  "หรอ",
  "เหรอ",
  "เปล่า",
  "ป่ะ",
  "ปะ",
  "สิ",
  "ซิ",
  "เนอะ",
  "ล่ะ",
  "ละ",
  "หรอก",
  "อ่ะ",
  "อะ",
  "แหละ",
  "เถอะ",
  "นั่นเอง",
  "เอง",
  "ครับผม",
  "ค่ะผม",
  "ฮับ",
  "งับ",
  "คร้าบ",
  "ค่าา",
  "นะจ๊ะ",
  "เด้อ",
  "หรือเปล่า",
  "ใช่ไหม",
  "มะ",
  "ย่ะ",
  "วะ",
  "ว่ะ",
  "เว้ย",
  "นั่นแหละ",
  "แล้วกัน",
]);

/** A next phrase beginning with one of these words continues the thought. */
export const CONTINUATION_OPENERS: ReadonlySet<string> = new Set([
  "ก็",
  "เลย",
  "ดังนั้น",
  "ฉะนั้น",
  "งั้น",
  "แล้ว",
  "ซึ่ง",
  "แต่",
  "นั่น",
  "นี่",
  "อันนี้",
  "ตรงนี้",
  "แบบนี้",
  "มัน",
  "พอ",
  "จากนั้น",
  "ต่อมา",
  "ทีนี้",
  "เพราะ",
  "จึง",
  "ทำให้",
  "คือ",
  "และ",
  "เขา",
  "หรือ",
  "เพราะว่า",
  "แต่ว่า",
  "ส่วน",
  "so",
  "but",
  "then",
  "because",
  "that",
  "this",
  "it",
  "and",
  "which",
  "or",
]);

/** Multi-word openings of a phrase that continue the thought (matched with spaces removed). */
export const CONTINUATION_STARTS: readonly string[] = [
  "ก็เลย",
  "เพราะฉะนั้น",
  "แล้วก็",
  "หลังจากนั้น",
  "อย่างที่บอก",
  "เรื่องนี้",
  "ที่ว่า",
  "นั่นคือ",
  "นั่นก็คือ",
  "ซึ่งก็คือ",
  "ก็คือ",
  "ดังนั้น",
  "ฉะนั้น",
  "จากนั้น",
  "อันนี้",
  "ตรงนี้",
  "แบบนี้",
  "ทีนี้",
  "ต่อมา",
];

export const THAI_NUMBER_WORDS: readonly string[] = [
  "หนึ่ง",
  "สอง",
  "สาม",
  "สี่",
  "ห้า",
  "หก",
  "เจ็ด",
  "แปด",
  "เก้า",
  "สิบ",
  "ยี่สิบ",
  "ร้อย",
  "พัน",
  "หมื่น",
  "แสน",
  "ล้าน",
  "ครึ่ง",
];

const NUMBER_WORD_RE = new RegExp(`^(?:${[...THAI_NUMBER_WORDS, "ยี่", "เอ็ด"].join("|")})+$`);

/** True for a Thai number word or a run of them (สามสิบห้า). */
export function isThaiNumberWord(text: string): boolean {
  return NUMBER_WORD_RE.test(text);
}

/** Words too common to stand out as a keyword. */
export const DEFAULT_STOP_WORDS: readonly string[] = [
  ...CONJUNCTIONS,
  ...ENDING_PARTICLES,
  ...DEFAULT_FILLERS,
  "ผม",
  "ฉัน",
  "เรา",
  "คุณ",
  "เขา",
  "มัน",
  "นี้",
  "นั้น",
  "นี่",
  "นั่น",
  "อะไร",
  "ยังไง",
  "ไม่",
  "ได้",
  "มี",
  "อยู่",
  "ไป",
  "มา",
  "ทำ",
  "วันนี้",
  "ตอนนี้",
  "ทุกคน",
  "สวัสดี",
  "จริงๆ",
  "i",
  "you",
  "we",
  "is",
  "are",
  "was",
  "be",
  "this",
  "it",
  "ok",
  "okay",
];

/** Full stop, question and exclamation marks (also full-width), then optional quotes or ")". */
const SENTENCE_END = /[.!?。．！？]["'”’)）]*\s*$/;

/** True when the text ends with sentence punctuation. */
export function endsSentence(text: string): boolean {
  return SENTENCE_END.test(text);
}

function norm(word: string): string {
  return word.trim().toLowerCase();
}

export function isConjunction(word: string): boolean {
  return CONJUNCTIONS.has(norm(word));
}

export function isEndingParticle(word: string): boolean {
  return ENDING_PARTICLES.has(norm(word));
}

/** True when a phrase's text begins with a word or an opening that continues the previous one. */
export function isContinuationStart(text: string): boolean {
  const compact = text.replace(/\s+/g, "").toLowerCase();
  if (!compact) return false;
  if (CONTINUATION_STARTS.some((s) => compact.startsWith(s))) return true;
  const first = tokenize(text).find((t) => t.kind !== "space" && t.kind !== "punct");
  return first !== undefined && CONTINUATION_OPENERS.has(first.text.toLowerCase());
}
