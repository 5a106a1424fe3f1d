// What a reading of brand material gives: the proposed palette, fonts, colour codes, the text
// for the brand-rules task, what was read and remarks, and the logos it found.
import { hexDeltaE } from "./color";
import {
  fontKey,
  fontNamesIn,
  withoutStyleSuffix,
  type BrandFontRef,
  type FontFinding,
} from "./fonts";
import { proposePalette, type ColorSource, type ProposedColor } from "./palette";
import { pantoneRefs, textColors, type TextColor } from "./textColors";
import { thBrand } from "../../i18n/thBrand";
import { cutToLimit } from "../thai/graphemes";

export type LogoOrigin =
  | { type: "doc"; path: string; entry: string }
  | { type: "web"; url: string }
  | { type: "inline"; dataUrl: string };

export interface LogoCandidate {
  id: string;
  label: string;
  /** A data URL, drawn only as an image. */
  preview: string;
  transparent: boolean;
  likely: boolean;
  from: LogoOrigin;
}

export interface Extraction {
  palette: ProposedColor[];
  fonts: FontFinding[];
  textColors: TextColor[];
  text: string;
  analysed: string[];
  notes: string[];
  logos?: LogoCandidate[];
  website?: string;
}

/** Progress of a reading: the label of what is being read, how many are done, of how many. */
export type ReadProgress = (label: string, done: number, total: number) => void;

export const TEXT_LIMIT = 200_000;

export function cutText(text: string, limit = TEXT_LIMIT): string {
  return cutToLimit(text, limit);
}

/**
 * The extraction of everything read: the colour codes of the joined text before the extra
 * colours (theme colours) not already among them, the fonts the text names before the extra
 * fonts not already named, the Pantone note and the palette.
 */
export function assembleExtraction(parts: {
  texts: readonly string[];
  extraColors: readonly TextColor[];
  extraFonts: readonly FontFinding[];
  sources: readonly ColorSource[];
  brandFonts: readonly BrandFontRef[];
  analysed: readonly string[];
  notes: readonly string[];
  logos?: readonly LogoCandidate[];
  website?: string;
}): Extraction {
  const text = parts.texts.filter((t) => t.trim() !== "").join("\n\n");
  const colors = textColors(text);
  for (const extra of parts.extraColors) {
    if (!colors.some((c) => hexDeltaE(c.hex, extra.hex) <= 6)) colors.push(extra);
  }
  const fonts = fontNamesIn(text, parts.brandFonts);
  // "Prompt" from a document's theme is the "Prompt SemiBold" its text names.
  const bare = (named: string) => fontKey(withoutStyleSuffix(named));
  for (const extra of parts.extraFonts) {
    if (!fonts.some((f) => bare(f.named) === bare(extra.named))) fonts.push(extra);
  }
  const notes = [...parts.notes];
  const pantone = pantoneRefs(text);
  if (pantone.length > 0) notes.push(thBrand.notes.pantone(pantone));
  return {
    palette: proposePalette(colors, parts.sources),
    fonts,
    textColors: colors,
    text,
    analysed: [...parts.analysed],
    notes,
    ...(parts.logos && parts.logos.length > 0 ? { logos: [...parts.logos] } : {}),
    ...(parts.website ? { website: parts.website } : {}),
  };
}
