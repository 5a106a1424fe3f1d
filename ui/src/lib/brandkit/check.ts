// The CI check: the colours and fonts a channel's style or its cover uses, held against its
// confirmed kit. White and black always pass; a colour near a kit colour passes.
import { confirmedBrandKit, normalizeHex, type BrandKit } from "./kit";
import { hexIsBlackOrWhite, nearestColor } from "./color";
import type { TitleTemplate } from "../cover/templates";
import { findFont, isBrandFont } from "../fonts/catalogue";
import type { ChannelStyle } from "../project/types";
import { styleTheme } from "../style/themes";
import { thBrand } from "../../i18n/thBrand";

const T = thBrand.check;

export interface CiIssue {
  kind: "color" | "font";
  /** Where it is used, in Thai. */
  where: string;
  value: string;
  suggestion?: string;
}

/** An uploaded brand font by its id and name, for showing fonts by name. */
export interface NamedBrandFont {
  id: string;
  name: string;
}

const WEIGHT_SUFFIX =
  /\s+(?:thin|extra\s?light|light|regular|normal|book|medium|semi\s?bold|demi\s?bold|bold|extra\s?bold|black|heavy)$/iu;

/** The catalogue family a stored font name stands for ("Kanit SemiBold" is Kanit), if any. */
function familyOf(font: string): string | undefined {
  return (findFont(font) ?? findFont(font.replace(WEIGHT_SUFFIX, "")))?.family;
}

/** How a font is shown: an uploaded font by its name, a family by its name, else as written. */
export function fontDisplayName(font: string, brandFonts: readonly NamedBrandFont[]): string {
  if (isBrandFont(font)) {
    const id = font.slice("brand:".length);
    return brandFonts.find((b) => b.id === id || b.id === font)?.name ?? font;
  }
  return familyOf(font) ?? font;
}

/** A font as the check compares it: its family when the catalogue knows it, in lower case. */
const fontKey = (font: string) =>
  (isBrandFont(font) ? font : (familyOf(font) ?? font)).toLowerCase();

/** Colour issues of (label, colour) pairs, each label and colour once. */
export function colorIssues(pairs: readonly [string, unknown][], kit: BrandKit): CiIssue[] {
  const out: CiIssue[] = [];
  for (const [where, value] of pairs) {
    const hex = normalizeHex(value);
    if (hex === "" || hexIsBlackOrWhite(hex)) continue;
    const nearest = nearestColor(hex, kit.colors);
    if (!nearest || nearest.distance <= 8) continue;
    if (out.some((i) => i.where === where && i.value === hex)) continue;
    out.push({ kind: "color", where, value: hex, suggestion: nearest.color.hex });
  }
  return out;
}

/** Font issues of (label, font) pairs: a font that is neither the kit's heading nor body font. */
export function fontIssues(
  pairs: readonly [string, unknown][],
  kit: BrandKit,
  brandFonts: readonly NamedBrandFont[],
): CiIssue[] {
  const own = [kit.fonts.heading, kit.fonts.body]
    .filter((f): f is string => typeof f === "string" && f !== "")
    .map(fontKey);
  if (own.length === 0) return [];
  const heading = typeof kit.fonts.heading === "string" ? kit.fonts.heading : undefined;
  const out: CiIssue[] = [];
  for (const [where, value] of pairs) {
    if (typeof value !== "string" || value === "") continue;
    if (own.includes(fontKey(value))) continue;
    out.push({
      kind: "font",
      where,
      value: fontDisplayName(value, brandFonts),
      ...(heading ? { suggestion: fontDisplayName(heading, brandFonts) } : {}),
    });
  }
  return out;
}

/** The issues of a channel's style; none without a confirmed kit. */
export function styleIssues(
  style: ChannelStyle,
  brandFonts: readonly NamedBrandFont[] = [],
): CiIssue[] {
  const kit = confirmedBrandKit(style.brandKit);
  if (!kit) return [];
  const subtitle = style.subtitle ?? {};
  const brand = style.brand?.color;
  const emphasisOff = subtitle.emphasis === "none";
  const emphasis = emphasisOff
    ? undefined
    : normalizeHex(subtitle.emphasisColor) || styleTheme(style.theme).accent || brand;
  const colors: [string, unknown][] = [[T.brandColor, brand]];
  if (!emphasisOff) colors.push([T.emphasis, emphasis]);
  const fonts: [string, unknown][] = [[T.headingFont, style.hook?.font]];
  if (!(typeof kit.fonts.body === "string" && kit.fonts.body !== ""))
    fonts.push([T.bodyFont, subtitle.font]);
  return [...colorIssues(colors, kit), ...fontIssues(fonts, kit, brandFonts)];
}

/** The issues of a cover (only an enabled one) against a kit in use. */
export function coverIssues(
  cover: TitleTemplate | undefined,
  value: unknown,
  brandFonts: readonly NamedBrandFont[] = [],
): CiIssue[] {
  const kit = confirmedBrandKit(value);
  if (!kit || !cover?.enabled) return [];
  const colors: [string, unknown][] = [];
  const fonts: [string, unknown][] = [];
  const lines = [
    [1, cover.line1],
    [2, cover.line2],
    ...(cover.line3.enabled ? ([[3, cover.line3]] as const) : []),
  ] as const;
  for (const [n, line] of lines) {
    colors.push([T.lineColor(n), line.color]);
    if (line.stroke) colors.push([T.lineStroke(n), line.stroke.color]);
  }
  colors.push([T.accent, cover.accentColor]);
  if (cover.nameTag.enabled) colors.push([T.nameTag, cover.nameTag.bg]);
  if (cover.badge.enabled && !cover.badge.useLogo) colors.push([T.badge, cover.badge.bg]);
  for (const [n, key] of [
    [1, "line1"],
    [2, "line2"],
    [3, "line3"],
  ] as const) {
    const fx = cover.look?.fx?.[key];
    if (!fx) continue;
    if (fx.box?.color) colors.push([T.lineBox(n), fx.box.color]);
    if (fx.gradient) colors.push([T.lineGradient(n), fx.gradient]);
  }
  for (const [n, line] of lines) fonts.push([T.lineFont(n), line.font]);
  return [...colorIssues(colors, kit), ...fontIssues(fonts, kit, brandFonts)];
}
