// Colour codes written in a brandbook's text: hex, RGB and CMYK notations, the colour's name and
// role read from the words around it, and Pantone references that have no screen colour beside
// them.
import type { BrandColorRole } from "./kit";
import { cmykRgb, hexDeltaE, rgbHex } from "./color";
import { cutToLimit } from "../thai/graphemes";

export type ColorNotation = "hex" | "rgb" | "cmyk";

export interface TextColor {
  /** "#RRGGBB", upper case. */
  hex: string;
  source: ColorNotation;
  /** The line the code was written on. */
  line: string;
  role?: BrandColorRole;
  name?: string;
}

interface Found {
  hex: string;
  source: ColorNotation;
  at: number;
  /** Where the code's text ends. */
  end: number;
}

const HEX_CODE = /(?:#|\bhex\b\s*[:=]?\s*#?)([0-9a-f]{6}|[0-9a-f]{3})(?![0-9a-z])/giu;
const NUM = String.raw`(\d{1,3})`;
const SEP = String.raw`[\s,;/:=()]*`;
const RGB_WORD = new RegExp(String.raw`\brgba?\b${SEP}${NUM}${SEP}${NUM}${SEP}${NUM}`, "giu");
const RGB_LETTERS = new RegExp(
  String.raw`\bR${SEP}${NUM}${SEP}\bG${SEP}${NUM}${SEP}\bB${SEP}${NUM}\b`,
  "gu",
);
const PCT = String.raw`(\d{1,3}(?:\.\d+)?)\s*%?`;
const CMYK_WORD = new RegExp(
  String.raw`\bcmyk\b${SEP}${PCT}${SEP}${PCT}${SEP}${PCT}${SEP}${PCT}`,
  "giu",
);
const CMYK_LETTERS = new RegExp(
  String.raw`\bC${SEP}${PCT}${SEP}\bM${SEP}${PCT}${SEP}\bY${SEP}${PCT}${SEP}\bK${SEP}${PCT}`,
  "gu",
);

/** Every colour code of a line, in the order written. */
export function colorCodesIn(line: string): Found[] {
  const found: Found[] = [];
  for (const m of line.matchAll(HEX_CODE)) {
    let digits = m[1]!;
    if (digits.length === 3) digits = [...digits].map((c) => c + c).join("");
    found.push({
      hex: `#${digits.toUpperCase()}`,
      source: "hex",
      at: m.index,
      end: m.index + m[0].length,
    });
  }
  for (const pattern of [RGB_WORD, RGB_LETTERS]) {
    for (const m of line.matchAll(pattern)) {
      const [r, g, b] = [m[1], m[2], m[3]].map(Number) as [number, number, number];
      if (r > 255 || g > 255 || b > 255) continue;
      found.push({
        hex: rgbHex({ r, g, b }),
        source: "rgb",
        at: m.index,
        end: m.index + m[0].length,
      });
    }
  }
  for (const pattern of [CMYK_WORD, CMYK_LETTERS]) {
    for (const m of line.matchAll(pattern)) {
      const [c, mm, y, k] = [m[1], m[2], m[3], m[4]].map(Number) as [
        number,
        number,
        number,
        number,
      ];
      if ([c, mm, y, k].some((v) => v > 100)) continue;
      found.push({
        hex: rgbHex(cmykRgb(c, mm, y, k)),
        source: "cmyk",
        at: m.index,
        end: m.index + m[0].length,
      });
    }
  }
  return found.sort((x, y) => x.at - y.at);
}

const NEGATIVE =
  /\b(?:don['’]?t|do not|never|avoid|not allowed|prohibited)\b|ห้าม|ไม่ควร|หลีกเลี่ยง|อย่าใช้/iu;

const ROLE_WORDS: readonly [BrandColorRole, RegExp][] = [
  ["primary", /\bprimary\b|\bmain\b|\bbrand colou?rs?\b|สีหลัก|หลัก/iu],
  ["secondary", /\bsecondary\b|สีรอง|รอง/iu],
  ["accent", /\baccent\b|\bhighlight\b|\bcta\b|สีเน้น|เน้น/iu],
  [
    "neutral",
    /\bneutral\b|\bbackground\b|\bgr[ae]y\b|\bblack\b|\bwhite\b|\btext colou?r\b|พื้นหลัง|สีเทา|สีดำ|สีขาว|สีตัวอักษร/iu,
  ],
];

/**
 * The role of the role word written first in a name. A name read from the lines above a code
 * starts with its heading ("สีรอง") and may go on with a description that mentions another
 * role ("ใช้คู่กับสีหลัก"): the heading's word, written first, is the colour's role.
 */
export function roleFromName(name: string): BrandColorRole | undefined {
  let best: { role: BrandColorRole; at: number } | undefined;
  for (const [role, words] of ROLE_WORDS) {
    const at = name.search(words);
    if (at >= 0 && (!best || at < best.at)) best = { role, at };
  }
  return best?.role;
}

const SEPARATORS = /^[\s:;,\-–—=|/·•*()[\]]+|[\s:;,\-–—=|/·•*()[\]]+$/gu;
const TRAILING_CODE_WORDS = /(?:\b(?:hex|rgba?|cmyk|code|html|web)\b[\s:;,\-–—=|/]*)+$/iu;
const DROPPED_WORDS = new RegExp(
  [
    String.raw`\b(?:primary|main|secondary|accent|highlight|cta|neutral|background|text|colou?rs?|brand)\b`,
    "สีหลัก",
    "สีรอง",
    "สีเน้น",
    "สีตัวอักษร",
    "พื้นหลัง",
    "หลัก",
    "รอง",
    "เน้น",
    "สี",
  ].join("|"),
  "giu",
);

function trimSeparators(text: string): string {
  return text.replace(SEPARATORS, "").replace(/\s+/gu, " ").trim();
}

/** The name before a line's first code, without the words that only name the notation. */
function ownName(line: string, firstAt: number): string {
  let name = line.slice(0, firstAt);
  for (let i = 0; i < 3; i++) name = trimSeparators(name).replace(TRAILING_CODE_WORDS, "");
  return trimSeparators(name);
}

/** The name as shown: role words, "colour" and "brand" dropped, at most 40 characters. */
export function shownColorName(name: string): string | undefined {
  const shown = trimSeparators(name.replace(DROPPED_WORDS, " "));
  if (shown === "" || /^\d+$/u.test(shown)) return undefined;
  return trimSeparators(cutToLimit(shown, 40)) || undefined;
}

interface BlockColor extends TextColor {
  rawName: string;
}

const NOTATION_RANK: Record<ColorNotation, number> = { hex: 0, rgb: 1, cmyk: 2 };

/**
 * The colours written in a text. A block is the run of coded lines that belong together (a
 * colour's name line, then its codes in several notations); within it only the most exact
 * notation counts, and a colour that repeats one already found only fills its missing name and
 * role. Lines that forbid a colour are skipped.
 */
export function textColors(text: string): TextColor[] {
  const lines = text.split(/\r\n|\r|\n/u).filter((line) => line.trim() !== "");
  const blocks: BlockColor[][] = [];
  let block: BlockColor[] | null = null;
  let lastCoded = -Infinity;
  lines.forEach((line, i) => {
    const codes = colorCodesIn(line);
    if (codes.length === 0) return;
    if (NEGATIVE.test(line)) {
      block = null;
      lastCoded = -Infinity;
      return;
    }
    let name = ownName(line, codes[0]!.at);
    let inherited: BlockColor | undefined;
    const startsBlock = block === null || lastCoded < i - 1 || name !== "";
    if (startsBlock) {
      block = [];
      blocks.push(block);
    }
    // The uncoded lines just above (at most two, up to a coded line): the name of a bare code,
    // and the heading that gives a named code its role when its own name has none.
    const above: string[] = [];
    for (let up = i - 1; up >= Math.max(0, i - 2); up--) {
      if (colorCodesIn(lines[up]!).length > 0) {
        if (name === "") inherited = block!.at(-1);
        break;
      }
      above.unshift(trimSeparators(lines[up]!));
    }
    const heading = above.filter(Boolean).join(" ");
    if (name === "" && !inherited) name = heading;
    let rawName = inherited ? inherited.rawName : name;
    let role = inherited ? inherited.role : (roleFromName(rawName) ?? roleFromName(heading));
    let shown = inherited ? inherited.name : shownColorName(rawName);
    codes.forEach((code, k) => {
      // Swatches side by side share a line ("สีหลัก #1E40AF สีรอง #F59E0B"): a role word
      // between two codes names the colour that follows it, in a block of its own.
      const between = k > 0 ? ownName(line.slice(codes[k - 1]!.end, code.at), Infinity) : "";
      const betweenRole = between === "" ? undefined : roleFromName(between);
      if (betweenRole) {
        block = [];
        blocks.push(block);
        rawName = between;
        role = betweenRole;
        shown = shownColorName(between);
      }
      block!.push({
        hex: code.hex,
        source: code.source,
        line: line.trim(),
        rawName,
        ...(role ? { role } : {}),
        ...(shown ? { name: shown } : {}),
      });
    });
    lastCoded = i;
  });

  const out: TextColor[] = [];
  for (const colors of blocks) {
    const best = Math.min(...colors.map((c) => NOTATION_RANK[c.source]));
    for (const { rawName: _raw, ...color } of colors) {
      if (NOTATION_RANK[color.source] !== best) continue;
      const known = out.find((kept) => hexDeltaE(kept.hex, color.hex) <= 6);
      if (known) {
        if (!known.role && color.role) known.role = color.role;
        if (!known.name && color.name) known.name = color.name;
        continue;
      }
      out.push(color);
    }
  }
  return out;
}

const PANTONE_WORD = /\bpantone\s*®?\s*/giu;
const PANTONE_CODE =
  /^(?:\d{1,5}(?:\s?[A-Za-z]{1,3}\b)?|[A-Z][A-Za-z]+(?:\s[A-Z][A-Za-z]+)?(?:\s[CU]\b)?)/u;

/** Pantone references that stand without a screen colour on their line or the lines beside. */
export function pantoneRefs(text: string): string[] {
  const lines = text.split(/\r\n|\r|\n/u).filter((line) => line.trim() !== "");
  const coded = lines.map((line) => colorCodesIn(line).length > 0);
  const out: string[] = [];
  lines.forEach((line, i) => {
    if (coded[i] || coded[i - 1] || coded[i + 1]) return;
    for (const m of line.matchAll(PANTONE_WORD)) {
      const written = PANTONE_CODE.exec(line.slice(m.index + m[0].length))?.[0];
      if (!written) continue;
      const code = `Pantone ${written.replace(/\s+/gu, " ").trim()}`;
      if (!out.some((known) => known.toLowerCase() === code.toLowerCase())) out.push(code);
      if (out.length >= 8) return;
    }
  });
  return out.slice(0, 8);
}
