// Reading a length from the creator's words, in Thai or English: "1:30", "2 นาทีครึ่ง",
// "45 วิ", "half a minute". A request about one part (the hook, the ending) is not a length
// for the whole clip.

export type LengthScope = "whole" | "part";

const THAI_DIGITS = "๐๑๒๓๔๕๖๗๘๙";
const THAI_NUMBER_WORDS: Record<string, number> = {
  หนึ่ง: 1,
  สอง: 2,
  สาม: 3,
  สี่: 4,
  ห้า: 5,
  หก: 6,
  เจ็ด: 7,
  แปด: 8,
  เก้า: 9,
  สิบ: 10,
};

const NUM = String.raw`(\d+(?:\.\d+)?)`;
// English unit words must end there ("3 more" is not three minutes); "วิ" is not "วิดีโอ".
const MINUTES = String.raw`(?:นาที|(?:minutes?|mins?|m)(?![a-z]))`;
const SECONDS = String.raw`(?:วินาที|วิ(?!ดีโอ|ดิโอ)|(?:seconds?|secs?|s)(?![a-z]))`;

interface Pattern {
  re: RegExp;
  seconds: (match: RegExpExecArray) => number;
}

// In order of precedence: earlier patterns claim their text first.
const PATTERNS: Pattern[] = [
  {
    re: /(?<!\d)(\d{1,2}):(\d{2})(?!\d)/g,
    seconds: (m) => Number(m[1]) * 60 + Number(m[2]),
  },
  {
    re: new RegExp(`${NUM}\\s*${MINUTES}\\s*(?:and\\s+)?${NUM}\\s*${SECONDS}`, "g"),
    seconds: (m) => Number(m[1]) * 60 + Number(m[2]),
  },
  { re: new RegExp(`${NUM}\\s*นาทีครึ่ง`, "g"), seconds: (m) => Number(m[1]) * 60 + 30 },
  { re: /ครึ่งนาที|half\s+a\s+minute/g, seconds: () => 30 },
  { re: /นาทีครึ่ง/g, seconds: () => 90 },
  { re: new RegExp(`${NUM}\\s*${MINUTES}`, "g"), seconds: (m) => Number(m[1]) * 60 },
  { re: new RegExp(`${NUM}\\s*${SECONDS}`, "g"), seconds: (m) => Number(m[1]) },
  { re: /นาทีเดียว|(?<![a-z])(?:a|one)\s+minute(?![a-z])/g, seconds: () => 60 },
];

/** "The first 5 seconds", "10 วิสุดท้าย": a stretch of the clip, not its length. */
const POSITION_AFTER = /^\s*(?:แรก|สุดท้าย|first(?![a-z])|last(?![a-z]))/;
// English puts the word first: "the last 8 seconds".
const POSITION_BEFORE = /(?<![a-z])(?:first|last)\s*$/;

const PART_WORDS = /hook|ฮุก|ช่วงแรก|ช่วงที่|ช่วง\s*\d|ตอนต้น|ตอนจบ|ปิดท้าย|intro|outro|closer/;
const WHOLE_WORDS = /ทั้ง|รวม|คลิป|สคริปต์|บท|วิดีโอ|total|whole|video|script|overall/;

function normalise(text: string): string {
  let out = text.toLowerCase().replace(/[๐-๙]/g, (digit) => String(THAI_DIGITS.indexOf(digit)));
  const words = Object.keys(THAI_NUMBER_WORDS).join("|");
  // Only a number word on its own: "สิบห้านาที" (fifteen) and "ยี่สิบนาที" (twenty) are not
  // five and ten minutes.
  const compound = `${words}|ยี่|เอ็ด|ร้อย`;
  out = out.replace(new RegExp(`(?<!${compound})(${words})\\s*(?=นาที)`, "g"), (word: string) => {
    return String(THAI_NUMBER_WORDS[word.trim()]);
  });
  return out;
}

/**
 * Seconds named in the request, or null. For the whole clip a request about a part gives null
 * unless it also speaks of the whole; the last length named wins and must be 5–600 s for the
 * whole clip, 1–600 s for a part.
 */
export function readLengthSec(request: string, scope: LengthScope = "whole"): number | null {
  const text = normalise(request);
  if (scope === "whole" && PART_WORDS.test(text) && !WHOLE_WORDS.test(text)) return null;

  const taken: [number, number][] = [];
  const overlaps = (start: number, end: number) => taken.some(([a, b]) => start < b && a < end);
  let last: { at: number; seconds: number } | undefined;

  for (const pattern of PATTERNS) {
    pattern.re.lastIndex = 0;
    for (let m = pattern.re.exec(text); m; m = pattern.re.exec(text)) {
      const start = m.index;
      const end = start + m[0].length;
      if (m[0].length === 0) pattern.re.lastIndex += 1;
      if (overlaps(start, end)) continue;
      taken.push([start, end]);
      if (POSITION_AFTER.test(text.slice(end)) || POSITION_BEFORE.test(text.slice(0, start)))
        continue;
      if (!last || start > last.at) last = { at: start, seconds: pattern.seconds(m) };
    }
  }
  if (!last || !Number.isFinite(last.seconds)) return null;
  const min = scope === "whole" ? 5 : 1;
  return last.seconds >= min && last.seconds <= 600 ? last.seconds : null;
}

const SHORTER = /สั้นลง|สั้นกว่า|สั้นๆ|สั้น ๆ|ลดความยาว|กระชับ|ตัดให้สั้น|shorter|shorten|trim|cut down|condense/;
const LONGER = /ยาวขึ้น|ยาวกว่า|ยาวอีก|เพิ่มความยาว|ขยาย|ยืด|longer|lengthen|expand|extend/;

export function asksShorter(request: string): boolean {
  return SHORTER.test(request.toLowerCase());
}

export function asksLonger(request: string): boolean {
  return LONGER.test(request.toLowerCase());
}
