// The card theme of a channel: heading and body fonts and three palettes (dark, light, brand)
// derived from its style theme, brand colour and brand kit, for the motion-graphic cards.

import { brandColorOf, brandLogoOf, confirmedBrandKit } from "../brandkit";
import { cssFamily, resolveFont } from "../fonts";
import type { ChannelStyle } from "../project/types";
import { ensureContrast, isHexColor, luminance, mixColour, textOn, contrastRatio } from "./colors";
import { styleTheme } from "./themes";

export interface CardFont {
  font: string;
  family: string;
  weight: number;
}

export interface CardPalette {
  bg: string;
  bg2: string;
  fg: string;
  muted: string;
  accent: string;
  onAccent: string;
  highlight: string;
  surface: string;
  track: string;
}

export type PaletteName = "dark" | "light" | "brand";

export interface CardLogo {
  path?: string;
  src?: string;
}

export interface CardTheme {
  heading: CardFont;
  body: CardFont;
  palettes: Record<PaletteName, CardPalette>;
  base: "dark" | "light";
  logo?: CardLogo;
  logoMono?: CardLogo;
  logoFit?: number;
  corner?: number;
  decor?: boolean;
  channelName: string;
}

const cardFont = (name: string, weight: number): CardFont => {
  const r = resolveFont(name, weight, weight);
  return { font: r.font, family: cssFamily(r.font), weight: r.weight };
};

function weightWord(name: string | undefined, fallback: number): number {
  return resolveFont(name ?? "Kanit", undefined, fallback).weight;
}

function logoOf(asset: { path?: string; src?: string } | undefined): CardLogo | undefined {
  if (!asset) return undefined;
  if (typeof asset.path === "string" && asset.path) return { path: asset.path };
  if (typeof asset.src === "string" && asset.src) return { src: asset.src };
  return undefined;
}

/** The card theme of a channel style. */
export function cardTheme(style: ChannelStyle, opts: { channelName: string }): CardTheme {
  const theme = styleTheme(style.theme);
  const kit = confirmedBrandKit(style.brandKit);
  const hookName =
    typeof style.hook?.font === "string" && style.hook.font ? style.hook.font : "Kanit";
  const headingWeight = Math.max(700, weightWord(hookName, 700));
  const heading = cardFont(resolveFont(hookName, undefined, 700).font, headingWeight);
  const bodyName =
    kit?.fonts.body ?? (typeof style.subtitle?.font === "string" ? style.subtitle.font : "Kanit");
  const bodyWeight = Math.min(500, kit?.fonts.bodyWeight ?? weightWord(bodyName, 400));
  const body = cardFont(resolveFont(bodyName, undefined, bodyWeight).font, bodyWeight);

  const brand = isHexColor(style.brand?.color) ? style.brand.color : "#2563EB";
  const emphasis = style.subtitle?.emphasisColor;
  const highlight = isHexColor(emphasis) ? emphasis : (theme.accent ?? brand);
  const neutrals = (kit?.colors ?? []).filter((c) => c.role === "neutral").map((c) => c.hex);
  const darkest = neutrals
    .filter((c) => (luminance(c) ?? 1) < 0.2)
    .sort((a, b) => (luminance(a) ?? 0) - (luminance(b) ?? 0))[0];
  const lightest = neutrals
    .filter((c) => (luminance(c) ?? 0) > 0.6)
    .sort((a, b) => (luminance(b) ?? 0) - (luminance(a) ?? 0))[0];

  const darkCandidate = darkest ?? theme.background;
  const darkBg = (luminance(darkCandidate) ?? 1) < 0.2 ? darkCandidate : "#111827";
  const darkAccent = ensureContrast(brand, darkBg, "#FFFFFF", 2.6);
  const dark: CardPalette = {
    bg: darkBg,
    bg2: mixColour(darkBg, darkAccent, 0.25),
    fg: "#FFFFFF",
    muted: mixColour("#FFFFFF", darkBg, 0.3),
    accent: darkAccent,
    onAccent: textOn(darkAccent),
    highlight: ensureContrast(highlight, darkBg, "#FFFFFF", 3),
    surface: mixColour(darkBg, "#FFFFFF", 0.09),
    track: mixColour(darkBg, "#FFFFFF", 0.22),
  };

  const lightCandidate = lightest ?? theme.background;
  const lightBg = (luminance(lightCandidate) ?? 0) > 0.6 ? lightCandidate : "#F8FAFC";
  const lightFg = contrastRatio(theme.color, lightBg) >= 4.5 ? theme.color : "#111827";
  const lightAccent = ensureContrast(brand, lightBg, lightFg, 2.6);
  const light: CardPalette = {
    bg: lightBg,
    bg2: mixColour(lightBg, lightAccent, 0.14),
    fg: lightFg,
    muted: mixColour(lightFg, lightBg, 0.4),
    accent: lightAccent,
    onAccent: textOn(lightAccent),
    highlight: ensureContrast(highlight, lightBg, lightFg, 3),
    surface: mixColour(lightBg, lightFg, 0.06),
    track: mixColour(lightBg, lightFg, 0.16),
  };

  const brandFg = textOn(brand);
  const brandDarkText = brandFg === "#FFFFFF";
  const brandHighlight =
    contrastRatio(highlight, brand) >= 2.6 && highlight.toUpperCase() !== brand.toUpperCase()
      ? highlight
      : brandDarkText
        ? "#FDE047"
        : "#111827";
  const brandPalette: CardPalette = {
    bg: brand,
    bg2: mixColour(brand, brandDarkText ? "#000000" : "#FFFFFF", 0.3),
    fg: brandFg,
    muted: mixColour(brandFg, brand, 0.28),
    accent: brandFg,
    onAccent: brand,
    highlight: brandHighlight,
    surface: mixColour(brand, brandFg, 0.14),
    track: mixColour(brand, brandFg, 0.3),
  };

  const out: CardTheme = {
    heading,
    body,
    palettes: { dark, light, brand: brandPalette },
    base: (luminance(theme.background) ?? 0) < 0.35 ? "dark" : "light",
    channelName: opts.channelName,
  };

  const channelLogo = style.brand?.logo;
  const kitLogo = kit ? logoOf(brandLogoOf(kit, "primary")) : undefined;
  const logo = kitLogo ?? (channelLogo?.file ? { path: channelLogo.file } : undefined);
  if (logo) out.logo = logo;
  if (kit) {
    const secondary = brandColorOf(kit, "secondary")?.hex;
    if (!kit.shape.decor) {
      for (const p of Object.values(out.palettes)) p.bg2 = p.bg;
      out.decor = false;
    } else if (secondary) {
      dark.bg2 = mixColour(dark.bg, secondary, 0.15);
      light.bg2 = mixColour(light.bg, secondary, 0.08);
    }
    const mono = logoOf(brandLogoOf(kit, "mono"));
    if (mono) out.logoMono = mono;
    out.logoFit = Math.round(100 / (1 + 2 * kit.shape.logoClearSpace)) / 100;
    out.corner = kit.shape.corners === "sharp" ? 0.25 : kit.shape.corners === "rounded" ? 1.6 : 1;
  }
  return out;
}

/** The palette of a card's tone; `auto` is the theme's base. */
export function cardPalette(theme: CardTheme, tone: "auto" | PaletteName): CardPalette {
  return theme.palettes[tone === "auto" ? theme.base : tone];
}
