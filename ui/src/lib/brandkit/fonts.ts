// Font names of a brandbook: the weight a name says, the font of the program (or an uploaded
// brand font) that stands for a written name, and the names a text mentions.
import { THAI_FAMILIES, type FontFamily } from "../fonts/catalogue";
import { thBrand } from "../../i18n/thBrand";

const T = thBrand.fonts;

export type FontMatchKind = "exact" | "close";

export interface FontMatch {
  /** A catalogue family, or "brand:<uploaded font id>". */
  font: string;
  weight: number;
  kind: FontMatchKind;
  confidence: number;
  reason: string;
}

export type FontRole = "heading" | "body";

export interface FontFinding {
  /** As written. */
  named: string;
  line: string;
  role?: FontRole;
  weight?: number;
  match: FontMatch;
}

/** An uploaded brand font as the matching sees it. */
export interface BrandFontRef {
  id: string;
  name: string;
}

const WEIGHT_WORDS: readonly [RegExp, number][] = [
  [/\b(?:black|heavy|extra[\s_-]?bold|ultra[\s_-]?bold)\b/iu, 800],
  [/\b(?:semi[\s_-]?bold|demi[\s_-]?bold)\b/iu, 600],
  [/\bbold\b/iu, 700],
  [/\bmedium\b/iu, 500],
  [/\b(?:regular|normal|book|roman|light|thin)\b/iu, 400],
];

/** The weight a font name says ("Bold" 700, "SemiBold" 600, …), or undefined. */
export function weightFromName(name: string): number | undefined {
  // "SemiBold" and "ExtraBold" written as one word are split first.
  const spaced = name.replace(/([a-z])([A-Z])/gu, "$1 $2");
  return WEIGHT_WORDS.find(([words]) => words.test(spaced))?.[1];
}

/** Lower case, and nothing but a-z, 0-9 and Thai letters. */
export function fontKey(name: string): string {
  return name.toLowerCase().replace(/[^a-z0-9\u0e00-\u0e7f]/gu, "");
}

const STYLE_SUFFIX =
  /(?:[\s_-]*(?:thin|hairline|extra[\s_-]?light|ultra[\s_-]?light|light|book|regular|normal|roman|medium|semi[\s_-]?bold|demi[\s_-]?bold|bold|extra[\s_-]?bold|ultra[\s_-]?bold|black|heavy|italic|oblique|condensed|variable|vf|\d{3}))+$/iu;

/** A font's name without the weight or style at its end ("Acme Sans-BoldItalic" → "Acme Sans"). */
export function withoutStyleSuffix(name: string): string {
  const trimmed = name.trim().replace(STYLE_SUFFIX, "").trim();
  return trimmed === "" ? name.trim() : trimmed;
}

/** The nearest of a family's weights; a tie goes to the heavier. */
export function nearestWeight(weights: readonly number[], wanted: number): number {
  let best = weights[0] ?? wanted;
  for (const w of weights) {
    const d = Math.abs(w - wanted);
    const bestD = Math.abs(best - wanted);
    if (d < bestD || (d === bestD && w > best)) best = w;
  }
  return best;
}

interface Similar {
  words: readonly string[];
  family: string;
  why: string;
}

const SIMILAR: readonly Similar[] = [
  { words: ["IBM Plex"], family: "IBM Plex Sans Thai", why: T.sameFamilyThai },
  { words: ["Noto Serif"], family: "Noto Serif Thai", why: T.sameFamilyThai },
  { words: ["Noto Sans"], family: "Noto Sans Thai", why: T.sameFamilyThai },
  { words: ["TH Sarabun", "Sarabun"], family: "Sarabun", why: T.sameFamily },
  {
    words: [
      "Poppins",
      "Montserrat",
      "Futura",
      "Gotham",
      "Avenir",
      "Century Gothic",
      "Proxima",
      "Nunito",
      "Quicksand",
    ],
    family: "Kanit",
    why: T.geometric,
  },
  {
    words: [
      "Helvetica",
      "Arial",
      "Inter",
      "Roboto",
      "SF Pro",
      "San Francisco",
      "Open Sans",
      "Lato",
      "Source Sans",
      "Segoe",
      "Leelawadee",
      "DB Helvethaica",
    ],
    family: "Noto Sans Thai",
    why: T.plainSans,
  },
  {
    words: ["Sukhumvit", "DB Heavent", "DB Ozone", "Anakotmai", "LINE Seed"],
    family: "Anuphan",
    why: T.modernThai,
  },
  { words: ["Tahoma", "Thonburi"], family: "Noto Sans Thai Looped", why: T.loopedThai },
  { words: ["Cordia", "Browallia", "Angsana"], family: "Sarabun", why: T.documentThai },
  {
    words: ["Times", "Georgia", "Garamond", "Playfair", "Merriweather", "Baskerville", "serif"],
    family: "Noto Serif Thai",
    why: T.serif,
  },
  {
    words: ["Bebas", "Anton", "Oswald", "Impact", "League Gothic", "Barlow Condensed"],
    family: "Chakra Petch",
    why: T.poster,
  },
  { words: ["script", "brush", "hand", "marker", "comic"], family: "Mali", why: T.handwritten },
];

function catalogueMatch(
  family: FontFamily | undefined,
  fallbackFamily: string,
  weight: number,
  kind: FontMatchKind,
  confidence: number,
  reason: string,
): FontMatch {
  const name = family?.family ?? fallbackFamily;
  return {
    font: name,
    weight: family ? nearestWeight(family.weights, weight) : weight,
    kind,
    confidence,
    reason,
  };
}

/**
 * The font that stands for a written name: an uploaded brand font of that name, a family the
 * program has, a family like it, or a plain readable one.
 */
export function matchFont(
  name: string,
  brandFonts: readonly BrandFontRef[] = [],
  weight?: number,
  catalogue: readonly FontFamily[] = THAI_FAMILIES,
): FontMatch {
  const wanted = weight ?? weightFromName(name) ?? 700;
  const key = fontKey(name);
  const find = (family: string) => catalogue.find((f) => f.family === family);
  for (const brand of brandFonts) {
    const own = fontKey(withoutStyleSuffix(brand.name));
    if (own === "" || key === "") continue;
    if (own === key || key.startsWith(own) || own.startsWith(key)) {
      return {
        font: `brand:${brand.id}`,
        weight: wanted,
        kind: "exact",
        confidence: 0.95,
        reason: T.uploaded(brand.name),
      };
    }
  }
  const families = [...catalogue].sort(
    (a, b) => fontKey(b.family).length - fontKey(a.family).length,
  );
  const known = families.find((f) => key.includes(fontKey(f.family)));
  if (known) return catalogueMatch(known, known.family, wanted, "exact", 0.95, T.inApp);
  const similar = SIMILAR.find((s) => s.words.some((w) => key.includes(fontKey(w))));
  if (similar) {
    return catalogueMatch(
      find(similar.family),
      similar.family,
      wanted,
      "close",
      0.6,
      T.notInApp(name.trim(), similar.family, similar.why),
    );
  }
  return catalogueMatch(
    find("Noto Sans Thai"),
    "Noto Sans Thai",
    wanted,
    "close",
    0.3,
    T.unknown(name.trim()),
  );
}

const FONT_WORD =
  /\b(?:fonts?|typefaces?|typography|type family|headlines?|headings?|body (?:text|copy)|titles?)\b|ฟอนต์|แบบอักษร|ตัวอักษร|หัวข้อ|เนื้อหา|เนื้อความ/iu;
const HEADING_WORDS = /\b(?:heading|headline|title|display)s?\b|หัวข้อ|หัวเรื่อง|พาดหัว/iu;
const BODY_WORDS = /\b(?:body|text|paragraph|copy)\b|เนื้อหา|เนื้อความ|ข้อความ/iu;
const GENERIC = new Set(
  [
    "font",
    "fonts",
    "heading",
    "headings",
    "headline",
    "body",
    "title",
    "titles",
    "text",
    "primary",
    "secondary",
    "regular",
    "bold",
    "medium",
    "light",
    "and",
    "or",
    "the",
    "use",
    "for",
    "with",
    "typeface",
    "typography",
    "family",
    "copy",
    "display",
    "style",
    "size",
    "weight",
  ].map(fontKey),
);
const WEIGHT_ONLY =
  /\b(?:black|heavy|extra\s?bold|ultra\s?bold|semi\s?bold|demi\s?bold|bold|medium|regular|normal|book|roman|light|thin|italic)\b/giu;

function roleOf(line: string): FontRole | undefined {
  if (HEADING_WORDS.test(line)) return "heading";
  if (BODY_WORDS.test(line)) return "body";
  return undefined;
}

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/gu, "\\$&");

/** The Latin name written after a font word's colon (or the word itself), or undefined. */
function namedAfterFontWord(line: string): string | undefined {
  const word = FONT_WORD.exec(line);
  if (!word) return undefined;
  const colon = line.indexOf(":", word.index);
  const rest = colon >= 0 ? line.slice(colon + 1) : line.slice(word.index + word[0].length);
  const m = /^[\s:\-–—"“'‘]*([A-Za-z][A-Za-z0-9 &'’.-]*)/u.exec(rest);
  if (!m) return undefined;
  let name = m[1]!;
  name = name.split(/\s+-\s+|\s(?:for|used)\b|ใช้|[.,;()/|]/u)[0]!.trim();
  return name.length >= 3 && name.length <= 41 ? name : undefined;
}

/**
 * The fonts a text names: families of the program written in a line (with or without spaces),
 * uploaded brand fonts, and the Latin name after a font word ("Heading font: Montserrat Bold").
 */
export function fontNamesIn(
  text: string,
  brandFonts: readonly BrandFontRef[] = [],
  catalogue: readonly FontFamily[] = THAI_FAMILIES,
): FontFinding[] {
  const found: FontFinding[] = [];
  const seen = new Set<string>();
  const add = (named: string, line: string) => {
    const bare = named.replace(WEIGHT_ONLY, " ").replace(/\s+/gu, " ").trim();
    const key = fontKey(bare);
    if (key.length < 3 || GENERIC.has(key) || seen.has(key)) return;
    seen.add(key);
    const role = roleOf(line);
    const weight = weightFromName(named) ?? weightFromName(line);
    found.push({
      named: named.trim(),
      line: line.trim(),
      ...(role ? { role } : {}),
      ...(weight !== undefined ? { weight } : {}),
      match: matchFont(named, brandFonts, weight, catalogue),
    });
  };
  const families = [...catalogue].sort((a, b) => b.family.length - a.family.length);
  for (const line of text.split(/\r\n|\r|\n/u)) {
    if (line.trim() === "") continue;
    let rest = line;
    for (const f of families) {
      const pattern = new RegExp(
        // A whole name: "Charm" in "charming" is no font.
        `(?<![a-z0-9])${f.family.split(/\s+/u).map(escape).join("\\s*")}(?:[\\s-]+(?:extra\\s?bold|semi\\s?bold|bold|black|medium|regular|light|thin|heavy))?(?![a-z0-9])`,
        "iu",
      );
      const m = pattern.exec(rest);
      if (!m) continue;
      add(m[0], line);
      // A longer family found first ("Noto Sans Thai Looped") hides the shorter one inside it.
      rest = rest.slice(0, m.index) + " ".repeat(m[0].length) + rest.slice(m.index + m[0].length);
    }
    const lower = line.toLowerCase();
    for (const brand of brandFonts) {
      const own = withoutStyleSuffix(brand.name);
      if (fontKey(own).length < 3) continue;
      if (lower.includes(own.toLowerCase())) add(own, line);
    }
    const named = namedAfterFontWord(line);
    if (named && !catalogue.some((f) => fontKey(f.family) === fontKey(named))) add(named, line);
  }
  return found;
}
