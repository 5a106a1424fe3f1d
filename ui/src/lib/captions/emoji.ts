// Emoji of keyword pop-ups: which texts count as one emoji, and the emoji guessed from what a
// pop-up shows.

const KEYCAP = /^[0-9#*]\uFE0F?\u20E3$/u;
const FLAG = /^\p{Regional_Indicator}{2}$/u;
const PICTO = /\p{Extended_Pictographic}/u;
const EMOJI_PARTS =
  /[\p{Extended_Pictographic}\u200D\uFE0E\uFE0F\u20E3\u{1F3FB}-\u{1F3FF}\u{E0020}-\u{E007F}]/gu;
const LEFTOVER = /[\p{L}\p{N}\p{P}]/u;
const PRESENTATION = /^\p{Emoji_Presentation}$/u;

let segmenter: Intl.Segmenter | undefined;
function graphemeList(text: string): string[] {
  segmenter ??= new Intl.Segmenter(undefined, { granularity: "grapheme" });
  return Array.from(segmenter.segment(text), (s) => s.segment);
}

/**
 * The emoji of a text when it is exactly one: a keycap, a flag, or a pictograph grapheme with
 * nothing else in it; a single code point without emoji presentation gains U+FE0F.
 */
export function validEmoji(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  const text = value.trim();
  if (!text || [...text].length > 32) return undefined;
  const parts = graphemeList(text);
  if (parts.length !== 1) return undefined;
  const ok =
    KEYCAP.test(text) ||
    FLAG.test(text) ||
    (PICTO.test(text) && !LEFTOVER.test(text.replace(EMOJI_PARTS, "")));
  if (!ok) return undefined;
  const points = [...text];
  if (points.length === 1 && !PRESENTATION.test(text)) return `${text}\uFE0F`;
  return text;
}

// Thai fragments (anywhere) and English words (whole, case ignored, "(s)" an optional plural).
const GUESSES: readonly [thai: readonly string[], english: readonly string[], emoji: string][] = [
  [["ขาดทุน", "ลดลง", "ร่วง"], ["loss", "drop"], "📉"],
  [
    ["ส่วนลด", "ลดราคา", "ลด", "โปรโมชั่น", "จัดโปร", "ประหยัด", "ฟรี"],
    ["sale", "discount", "free", "save"],
    "💸",
  ],
  [
    ["เงิน", "บาท", "ราคา", "รายได้", "รวย", "ล้าน", "แสน", "หมื่น", "฿", "$"],
    ["money", "cash", "price", "rich", "income"],
    "💰",
  ],
  [["กำไร", "เพิ่มขึ้น", "เติบโต", "ยอดขาย"], ["profit", "growth", "grow"], "📈"],
  [["สถิติ", "เปอร์เซ็นต์", "%", "ข้อมูล"], ["data", "stat(s)"], "📊"],
  [["เวลา", "นาที", "ชั่วโมง", "วินาที", "ด่วน"], ["time", "minute(s)", "hour(s)", "deadline"], "⏰"],
  [["วันที่", "เดือน", "ปฏิทิน"], ["calendar", "date"], "📅"],
  [["ระวัง", "อันตราย", "เตือน", "เสี่ยง"], ["warning", "danger", "risk"], "⚠️"],
  [["ห้าม", "หยุด", "อย่า"], ["stop", "never"], "🛑"],
  [["ผิด", "พลาด"], ["wrong", "mistake(s)", "fail"], "❌"],
  [["ถูกต้อง", "สำเร็จ"], ["correct", "done", "success"], "✅"],
  [["ไอเดีย", "เคล็ดลับ", "ทริค", "วิธี"], ["idea(s)", "tip(s)", "trick(s)", "hack(s)"], "💡"],
  [["สมอง", "เรียนรู้"], ["brain", "learn"], "🧠"],
  [["เป้าหมาย", "เป้า"], ["goal(s)", "target"], "🎯"],
  [["ฮอต", "ปัง", "ไวรัล", "ร้อนแรง"], ["hot", "viral", "fire"], "🔥"],
  [["ที่สุด", "อันดับ 1", "อันดับ1", "อันดับหนึ่ง", "แชมป์", "ชนะ"], ["best", "top", "win", "winner"], "🏆"],
  [["เร็ว", "พุ่ง", "ทะยาน", "บูสต์"], ["fast", "boost", "launch", "rocket"], "🚀"],
  [["พลังงาน", "ไฟฟ้า", "พลัง"], ["power", "energy"], "⚡"],
  [["รถยนต์", "รถ", "ขับ"], ["car(s)", "drive"], "🚗"],
  [["เที่ยว", "เดินทาง", "เครื่องบิน"], ["travel", "flight(s)"], "✈️"],
  [["บ้าน", "คอนโด"], ["home", "house"], "🏠"],
  [
    ["เอไอ", "หุ่นยนต์", "บอท"],
    ["ai", "robot(s)", "bot(s)", "gpt", "chatgpt", "claude", "gemini"],
    "🤖",
  ],
  [["คอมพิวเตอร์", "โปรแกรม", "โค้ด"], ["computer", "code", "coding", "software"], "💻"],
  [["มือถือ", "โทรศัพท์", "แอป"], ["phone", "mobile", "app(s)", "tiktok"], "📱"],
  [["ตกใจ", "ช็อก", "ไม่น่าเชื่อ"], ["shock", "wow"], "😱"],
  [["ความรัก", "ชอบมาก"], ["love"], "❤️"],
];

const ENGLISH = GUESSES.map(([, words]) =>
  words.length
    ? new RegExp(
        `(?<![A-Za-z])(?:${words.map((w) => w.replace("(s)", "s?")).join("|")})(?![A-Za-z])`,
        "i",
      )
    : null,
);

/** The emoji the shown text and the spoken word suggest, or nothing. */
export function guessEmoji(text: string, word = ""): string | undefined {
  const hay = `${text} ${word}`.normalize("NFC");
  for (let i = 0; i < GUESSES.length; i++) {
    const [thai, , emoji] = GUESSES[i]!;
    if (thai.some((t) => hay.includes(t)) || ENGLISH[i]?.test(hay)) return emoji;
  }
  return undefined;
}

export interface EmojiKeyword {
  text: string;
  word?: string;
  /** null: never an emoji; a string: that one (when valid). */
  emoji?: string | null;
  emojiAt?: "before" | "after" | string | number;
  aiEmoji?: string;
}

/** The emoji of a pop-up and its side, under the clip's emoji setting (`off` or `auto`). */
export function popupEmoji(
  keyword: EmojiKeyword,
  setting: "off" | "auto" | string,
): { emoji: string; at: "before" | "after" } | undefined {
  const at = keyword.emojiAt === "after" ? "after" : "before";
  if (keyword.emoji === null) return undefined;
  if (typeof keyword.emoji === "string") {
    const chosen = validEmoji(keyword.emoji);
    return chosen ? { emoji: chosen, at } : undefined;
  }
  if (setting !== "auto") return undefined;
  const emoji = validEmoji(keyword.aiEmoji) ?? guessEmoji(keyword.text, keyword.word ?? "");
  return emoji ? { emoji, at } : undefined;
}
