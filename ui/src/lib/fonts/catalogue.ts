// The font model of the page's drawings: the families a creator picks from (those the page ships,
// the library the back end downloads), the resolution of a name and weight to a face that
// exists, and the CSS family string a drawing sets.

import { EMOJI_FAMILY, EMOJI_IN_TEXT_FAMILY, SHIPPED_FONTS } from "./shipped";
import { thEdit } from "../../i18n/thEdit";

export type FontCategory = "readable" | "formal" | "handwritten" | "display";
export const FONT_CATEGORIES: readonly FontCategory[] = [
  "readable",
  "formal",
  "handwritten",
  "display",
];

export interface FontFamily {
  family: string;
  category: FontCategory;
  weights: readonly number[];
  /** Has Thai glyphs. */
  thai: boolean;
  /** Its files come with the page (`SHIPPED_FONTS`); otherwise from the font library. */
  shipped: boolean;
  /** A short Thai note for the picker. */
  note?: string;
  nameTh?: string;
  /** The library weight files of this family (by weight). */
  library?: ReadonlyMap<number, LibraryWeight>;
}

export interface LibraryWeight {
  weight: number;
  style: "normal";
  file: string;
  bytes: number;
  sha256: string;
}

// The Thai families a creator picks from, with their category. Srisakdi and Thasadith are in
// the table but not among the shipped files (no package of theirs could be installed): loading
// them takes the failure path and falls back.
const FAMILY_TABLE: readonly [string, FontCategory, readonly number[]][] = [
  ["Kanit", "readable", [400, 500, 600, 700, 800]],
  ["Prompt", "readable", [400, 500, 600, 700, 800]],
  ["Noto Sans Thai", "readable", [400, 500, 600, 700, 800]],
  ["IBM Plex Sans Thai", "readable", [400, 500, 600, 700]],
  ["Anuphan", "readable", [400, 500, 600, 700]],
  ["Bai Jamjuree", "readable", [400, 500, 600, 700]],
  ["K2D", "readable", [400, 600, 800]],
  ["Krub", "readable", [400, 600, 700]],
  ["Niramit", "readable", [400, 600, 700]],
  ["Athiti", "readable", [400, 600, 700]],
  ["KoHo", "readable", [400, 600, 700]],
  ["Fahkwang", "readable", [400, 600, 700]],
  ["Kodchasan", "readable", [400, 600, 700]],
  ["Thasadith", "readable", [400, 700]],
  ["Sarabun", "formal", [400, 500, 600, 700, 800]],
  ["Noto Sans Thai Looped", "formal", [400, 600, 700]],
  ["IBM Plex Sans Thai Looped", "formal", [400, 600, 700]],
  ["Pridi", "formal", [400, 600, 700]],
  ["Maitree", "formal", [400, 600, 700]],
  ["Noto Serif Thai", "formal", [400, 600, 700]],
  ["Taviraj", "formal", [400, 600, 800]],
  ["Trirong", "formal", [400, 600, 800]],
  ["Mali", "handwritten", [400, 600, 700]],
  ["Itim", "handwritten", [400]],
  ["Sriracha", "handwritten", [400]],
  ["Charm", "handwritten", [400, 700]],
  ["Charmonman", "handwritten", [400, 700]],
  ["Srisakdi", "handwritten", [400, 700]],
  ["Mitr", "display", [400, 500, 600, 700]],
  ["Chonburi", "display", [400]],
  ["Pattaya", "display", [400]],
  ["Chakra Petch", "display", [400, 600, 700]],
];

const SHIPPED = new Map(SHIPPED_FONTS.map((f) => [f.family.toLowerCase(), f] as const));

/** The families of the table, in its order (a shipped family's weights are the shipped ones). */
export const THAI_FAMILIES: readonly FontFamily[] = FAMILY_TABLE.map(
  ([family, category, weights]) => {
    const shipped = SHIPPED.get(family.toLowerCase());
    const note = (thEdit.fonts.notes as Readonly<Record<string, string>>)[family];
    return {
      family,
      category,
      weights: shipped ? shipped.weights : weights,
      thai: true,
      shipped: shipped !== undefined,
      ...(note ? { note } : {}),
    };
  },
);

export const DEFAULT_FONT = "Prompt";
export const BRAND_PREFIX = "brand:";

export function isBrandFont(name: string): boolean {
  return name.startsWith(BRAND_PREFIX);
}

/** The family under which a brand font file is registered in the page. */
export function brandFamily(name: string): string {
  return `ZV Brand ${name.slice(BRAND_PREFIX.length)}`;
}

/**
 * The families a creator picks from: the shipped ones, a shipped family gaining the library's
 * extra weights, then the library-only families appended.
 */
export function fontCatalogue(libraryFamilies: readonly FontFamily[] = []): FontFamily[] {
  const out = THAI_FAMILIES.map((f) => ({ ...f }));
  for (const lib of libraryFamilies) {
    const known = out.find((f) => f.family.toLowerCase() === lib.family.toLowerCase());
    if (!known) {
      out.push(lib);
      continue;
    }
    known.weights = [...new Set([...known.weights, ...lib.weights])].sort((a, b) => a - b);
    if (lib.library) known.library = lib.library;
  }
  return out;
}

export function findFont(
  name: string,
  catalogue: readonly FontFamily[] = THAI_FAMILIES,
): FontFamily | undefined {
  const key = name.trim().toLowerCase();
  return catalogue.find((f) => f.family.toLowerCase() === key);
}

// Weight words at the end of a name ("Kanit SemiBold"), longest first.
const WEIGHT_WORDS: readonly [RegExp, number][] = [
  [/\s+(extra\s?bold|black)$/i, 800],
  [/\s+semi\s?bold$/i, 600],
  [/\s+bold$/i, 700],
  [/\s+medium$/i, 500],
  [/\s+regular$/i, 400],
];

export interface ResolvedFont {
  font: string;
  weight: number;
}

function nearestWeight(weights: readonly number[], wanted: number): number {
  let best = weights[0] ?? wanted;
  for (const w of weights) {
    const d = Math.abs(w - wanted);
    const bd = Math.abs(best - wanted);
    if (d < bd || (d === bd && w > best)) best = w;
  }
  return best;
}

/**
 * The face a name and weight stand for: a brand font as it is; a trailing weight word sets the
 * weight when none was given; "A+B" takes the first known family with Thai (else Prompt); an
 * unknown family becomes Prompt; the weight becomes the family's nearest (the heavier on a tie).
 */
export function resolveFont(
  name: string,
  weight?: number,
  defaultWeight = 600,
  catalogue: readonly FontFamily[] = THAI_FAMILIES,
): ResolvedFont {
  const raw = (name ?? "").trim();
  if (isBrandFont(raw)) return { font: raw, weight: weight ?? defaultWeight };
  let base = raw;
  let wanted = weight;
  for (const [pattern, w] of WEIGHT_WORDS) {
    if (pattern.test(base)) {
      base = base.replace(pattern, "");
      wanted ??= w;
      break;
    }
  }
  let family: FontFamily | undefined;
  if (base.includes("+")) {
    family = base
      .split("+")
      .map((part) => findFont(part, catalogue))
      .find((f) => f?.thai === true);
  } else family = findFont(base, catalogue);
  family ??= findFont(DEFAULT_FONT, catalogue)!;
  return { font: family.family, weight: nearestWeight(family.weights, wanted ?? defaultWeight) };
}

/**
 * The CSS family list a drawing sets for a font name: Prompt behind it for missing glyphs, then
 * the page's own colour emoji for the emoji in the text.
 */
export function cssFamily(name: string): string {
  const family = isBrandFont(name) ? brandFamily(name) : name;
  return `'${family}', 'Prompt', '${EMOJI_IN_TEXT_FAMILY}', sans-serif`;
}

/**
 * The CSS family list of an emoji drawn alone (a pop-up's emoji, a cover's emoji layer): the
 * page's own colour emoji first, the machine's after it for an emoji newer than the page's.
 */
export const EMOJI_CSS_FAMILY = `'${EMOJI_FAMILY}', 'Noto Color Emoji', 'Apple Color Emoji', 'Segoe UI Emoji', sans-serif`;

export interface FontFace3 {
  font: string;
  family: string;
  weight: number;
}

/** The resolved face with its CSS family. */
export function fontFace(name: string, weight?: number, defaultWeight = 600): FontFace3 {
  const resolved = resolveFont(name, weight, defaultWeight);
  return { ...resolved, family: cssFamily(resolved.font) };
}

export type FontSearchCategory = FontCategory | "all";

/** Families by category, then by a case-insensitive match on name, note, category and Thai name. */
export function searchFonts(
  query: string,
  category: FontSearchCategory,
  catalogue: readonly FontFamily[] = THAI_FAMILIES,
): FontFamily[] {
  const q = query.trim().toLowerCase();
  return catalogue.filter((f) => {
    if (category !== "all" && f.category !== category) return false;
    if (!q) return true;
    const hay = [
      f.family,
      f.note ?? "",
      thEdit.fonts.categories[f.category],
      f.nameTh ?? "",
      f.thai ? "" : thEdit.fonts.latinWords,
    ]
      .join(" ")
      .toLowerCase();
    return hay.includes(q);
  });
}
