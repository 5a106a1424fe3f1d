// The channel's animation theme: the presets, how a stored theme resolves, the palette and
// accent series a theme gives a page, the frame's reserved zones, and the theme's CSS (painted
// background, card, caption tag, the helper classes and the series header).
import { cardPalette, type CardPalette, type CardTheme } from "../style/cardTheme";
import { mixColour, textOn } from "../style/colors";
import { isJsonRecord } from "../json/record";
import { cutToLimit } from "../thai/graphemes";

export type ThemeTone = "light" | "dark";
export type ThemeBackground =
  "solid" | "gradient" | "dotted" | "grid" | "dark-grid" | "dark-dots" | "scene";
export type ThemeCard = "rounded" | "glass" | "taped" | "outlined";
export type ThemeCaption = "none" | "dark-pill" | "light-pill" | "bubble";
export type SetScene = "none" | "meeting-room" | "desk" | "landscape";

export interface ThemeHeader {
  enabled: boolean;
  series: string;
  pill: string;
  progress: boolean;
}

export interface AnimationTheme {
  preset: string;
  tone: ThemeTone;
  background: ThemeBackground;
  card: ThemeCard;
  caption: ThemeCaption;
  scene: SetScene;
  accents: string[];
  headingFont?: string;
  headingWeight?: number;
  bodyFont?: string;
  bodyWeight?: number;
  header: ThemeHeader;
  characters: boolean;
}

export const THEME_TONES: readonly ThemeTone[] = ["light", "dark"];

export const THEME_BACKGROUNDS: Readonly<Record<ThemeBackground, string>> = {
  solid: "สีพื้น",
  gradient: "ไล่สี",
  dotted: "กระดาษจุด",
  grid: "ตาราง",
  "dark-grid": "ตารางมืด",
  "dark-dots": "จุดมืด",
  scene: "ฉากภาพวาด",
};

export const THEME_CARDS: Readonly<Record<ThemeCard, string>> = {
  rounded: "การ์ดขาวมน",
  glass: "กระจกเรืองแสง",
  taped: "โน้ตติดเทป",
  outlined: "เส้นขอบ",
};

export const THEME_CAPTIONS: Readonly<Record<ThemeCaption, string>> = {
  none: "ไม่มี",
  "dark-pill": "ป้ายเข้ม",
  "light-pill": "ป้ายสว่าง",
  bubble: "กล่องคำพูด",
};

export const SET_SCENES: Readonly<Record<SetScene, string>> = {
  none: "ไม่มีฉาก",
  "meeting-room": "ห้องประชุม",
  desk: "โต๊ะทำงาน",
  landscape: "ภูเขา + โน้ตบุ๊ก",
};

export interface ThemePreset {
  id: string;
  name: string;
  hint: string;
  tone: ThemeTone;
  background: ThemeBackground;
  card: ThemeCard;
  caption: ThemeCaption;
  scene: SetScene;
  header: ThemeHeader;
  characters: boolean;
}

const OFF: ThemeHeader = { enabled: false, series: "", pill: "", progress: true };
const series = (pill: string): ThemeHeader => ({
  enabled: true,
  series: "TECH WORK 101",
  pill,
  progress: true,
});

export const DEFAULT_PRESET = "classic";

export const THEME_PRESETS: readonly ThemePreset[] = [
  {
    id: "classic",
    name: "แบบเดิม (ตามสีช่อง)",
    hint: "ใช้สีและฟอนต์ของช่องตามเดิม พื้นไล่สีเข้ม การ์ดขาวมน ไม่มีตัวละคร",
    tone: "dark",
    background: "gradient",
    card: "rounded",
    caption: "none",
    scene: "none",
    header: OFF,
    characters: false,
  },
  {
    id: "meeting-room",
    name: "ห้องประชุมภาพวาด",
    hint: "ห้องประชุมภาพวาด ทีมนั่งรอบโต๊ะ มีจอใหญ่บนผนังให้ใส่เนื้อหา",
    tone: "light",
    background: "scene",
    card: "rounded",
    caption: "none",
    scene: "meeting-room",
    header: series("EP 1"),
    characters: true,
  },
  {
    id: "info-blue",
    name: "การ์ดข้อมูลฟ้า",
    hint: "พื้นสว่างไล่สีอ่อน การ์ดข้อมูลขาวมน อ่านง่ายแบบอินโฟกราฟิก",
    tone: "light",
    background: "gradient",
    card: "rounded",
    caption: "none",
    scene: "none",
    header: OFF,
    characters: true,
  },
  {
    id: "sticky-vs",
    name: "กระดาษโน้ต VS",
    hint: "กระดาษจุด โน้ตติดเทปเทียบสองฝั่ง มีกล่องคำพูดเล่าเรื่อง",
    tone: "light",
    background: "dotted",
    card: "taped",
    caption: "bubble",
    scene: "none",
    header: OFF,
    characters: true,
  },
  {
    id: "dark-diagram",
    name: "ไดอะแกรมมืด",
    hint: "พื้นมืดลายจุด การ์ดกระจกเรืองแสง เหมาะกับไดอะแกรมและระบบ",
    tone: "dark",
    background: "dark-dots",
    card: "glass",
    caption: "none",
    scene: "none",
    header: series("DAY 1"),
    characters: true,
  },
  {
    id: "desk-notes",
    name: "โต๊ะทำงานโน้ต",
    hint: "โต๊ะทำงานภาพวาดกับโน้ตบุ๊ก แปะโน้ตติดเทปอธิบายทีละข้อ",
    tone: "light",
    background: "scene",
    card: "taped",
    caption: "none",
    scene: "desk",
    header: OFF,
    characters: true,
  },
  {
    id: "pop-letters",
    name: "ตัวอักษรเด้งมืด",
    hint: "พื้นตารางมืด ตัวอักษรใหญ่เด้งทีละตัว การ์ดเส้นขอบสีเน้น",
    tone: "dark",
    background: "dark-grid",
    card: "outlined",
    caption: "none",
    scene: "none",
    header: OFF,
    characters: true,
  },
  {
    id: "white-dashboard",
    name: "แดชบอร์ดขาว",
    hint: "แดชบอร์ดขาวสะอาด ตัวเลขและกราฟในการ์ดมน ป้ายคำบรรยายเข้ม",
    tone: "light",
    background: "dotted",
    card: "rounded",
    caption: "dark-pill",
    scene: "none",
    header: OFF,
    characters: true,
  },
];

export function themePreset(id: unknown): ThemePreset {
  return THEME_PRESETS.find((p) => p.id === id) ?? THEME_PRESETS[0]!;
}

const oneOf = <T extends string>(value: unknown, allowed: readonly T[], fallback: T): T =>
  allowed.includes(value as T) ? (value as T) : fallback;

const text = (value: unknown, max: number): string =>
  typeof value === "string" ? cutToLimit(value.replace(/\s+/g, " ").trim(), max) : "";

/** Valid colours as upper-case "#RRGGBB", without repeats, at most `max`. */
export function validColours(values: readonly unknown[], max = 4): string[] {
  const out: string[] = [];
  for (const value of values) {
    if (out.length >= max) break;
    if (typeof value !== "string") continue;
    const hex = value.trim();
    if (!/^#[0-9a-fA-F]{6}$/.test(hex)) continue;
    const upper = hex.toUpperCase();
    if (!out.includes(upper)) out.push(upper);
  }
  return out;
}

function fontName(value: unknown): string | undefined {
  const name = text(value, 80);
  return name === "" ? undefined : name;
}

function weight(value: unknown): number | undefined {
  if (typeof value !== "number" || !Number.isFinite(value)) return undefined;
  return Math.min(900, Math.max(100, Math.round(value / 100) * 100));
}

function presetTheme(preset: ThemePreset): AnimationTheme {
  return {
    preset: preset.id,
    tone: preset.tone,
    background: preset.background,
    card: preset.card,
    caption: preset.caption,
    scene: preset.scene,
    accents: [],
    header: { ...preset.header },
    characters: preset.characters,
  };
}

/** A channel's stored theme with every field filled: the preset's, then each valid field kept. */
export function resolveAnimationTheme(raw: unknown): AnimationTheme {
  const r = isJsonRecord(raw) ? raw : {};
  const preset = themePreset(r.preset);
  const base = presetTheme(preset);
  const header = isJsonRecord(r.header) ? r.header : {};
  const theme: AnimationTheme = {
    preset: preset.id,
    tone: oneOf(r.tone, THEME_TONES, base.tone),
    background: oneOf(
      r.background,
      Object.keys(THEME_BACKGROUNDS) as ThemeBackground[],
      base.background,
    ),
    card: oneOf(r.card, Object.keys(THEME_CARDS) as ThemeCard[], base.card),
    caption: oneOf(r.caption, Object.keys(THEME_CAPTIONS) as ThemeCaption[], base.caption),
    scene: oneOf(r.scene, Object.keys(SET_SCENES) as SetScene[], base.scene),
    accents: Array.isArray(r.accents) ? validColours(r.accents) : [],
    header: {
      enabled: typeof header.enabled === "boolean" ? header.enabled : base.header.enabled,
      series: typeof header.series === "string" ? text(header.series, 40) : base.header.series,
      pill: typeof header.pill === "string" ? text(header.pill, 16) : base.header.pill,
      progress: typeof header.progress === "boolean" ? header.progress : base.header.progress,
    },
    characters: typeof r.characters === "boolean" ? r.characters : base.characters,
  };
  const headingFont = fontName(r.headingFont);
  const bodyFont = fontName(r.bodyFont);
  const headingWeight = weight(r.headingWeight);
  const bodyWeight = weight(r.bodyWeight);
  if (headingFont) theme.headingFont = headingFont;
  if (headingWeight !== undefined) theme.headingWeight = headingWeight;
  if (bodyFont) theme.bodyFont = bodyFont;
  if (bodyWeight !== undefined) theme.bodyWeight = bodyWeight;
  return theme;
}

/** The theme with a preset's look laid over it (background, card, caption, scene, tone, cast). */
export function withPresetLook(theme: AnimationTheme, presetId: string): AnimationTheme {
  const preset = themePreset(presetId);
  return {
    ...theme,
    preset: preset.id,
    background: preset.background,
    card: preset.card,
    caption: preset.caption,
    scene: preset.scene,
    tone: preset.tone,
    characters: preset.characters,
  };
}

/** The classic preset as a whole theme: the look used when the theme is switched off. */
export function classicTheme(): AnimationTheme {
  return presetTheme(themePreset(DEFAULT_PRESET));
}

// ---------------------------------------------------------------------------------------------
// Palette and accents

export interface AnimationPalette extends CardPalette {}

/** The colours of a page in a theme, from the channel's card palettes. */
export function themePalette(theme: AnimationTheme, card: CardTheme): AnimationPalette {
  if (theme.preset === DEFAULT_PRESET) return { ...cardPalette(card, "auto") };
  const p: AnimationPalette = { ...card.palettes[theme.tone] };
  const light = theme.tone === "light";
  const accent = p.accent;
  if (light && theme.background === "gradient") {
    p.bg = mixColour("#FFFFFF", accent, 0.2);
    p.bg2 = mixColour("#FFFFFF", accent, 0.05);
  } else if (light && (theme.background === "dotted" || theme.background === "grid")) {
    p.bg = "#F7F7F4";
    p.bg2 = "#FFFFFF";
  } else if (theme.background === "dark-grid") {
    p.bg = "#0E1116";
    p.bg2 = "#161B22";
  } else if (theme.background === "dark-dots") {
    p.bg = mixColour("#0B1530", accent, 0.08);
    p.bg2 = mixColour("#13224A", accent, 0.12);
  } else if (light && theme.background === "scene") {
    p.bg = mixColour("#FFF8EE", accent, 0.06);
    p.bg2 = "#FFFFFF";
  }
  if (light) {
    p.fg = "#1F2430";
    p.muted = "#5B6475";
    p.surface = "#FFFFFF";
    p.track = mixColour("#E7EAF0", accent, 0.08);
  } else {
    p.fg = "#F5F7FB";
    p.muted = "#A9B3C6";
    p.surface =
      theme.card === "glass" ? "rgba(255,255,255,0.07)" : mixColour(p.bg, "#FFFFFF", 0.08);
    p.track = mixColour(p.bg, "#FFFFFF", 0.16);
  }
  p.onAccent = textOn(accent);
  return p;
}

const DEFAULT_ACCENTS = ["#22B07D", "#FFB020", "#E5527A", "#2EC4D6"];

/** Up to four accents: the theme's, the palette's accent and highlight, the brand kit's, defaults. */
export function accentSeries(
  theme: Pick<AnimationTheme, "accents">,
  palette: Pick<CardPalette, "accent" | "highlight">,
  brandColours: readonly string[] = [],
): string[] {
  return validColours([
    ...theme.accents,
    palette.accent,
    palette.highlight,
    ...brandColours,
    ...DEFAULT_ACCENTS,
  ]);
}

// ---------------------------------------------------------------------------------------------
// Frame

export interface FrameSize {
  width: number;
  height: number;
}

export interface SafeZones {
  top: number;
  bottom: number;
  x: number;
}

/** The reserved margins: a hook title above, subtitles below, a little room at the sides. */
export function safeZones(frame: FrameSize): SafeZones {
  const tall = frame.height > 1.1 * frame.width;
  return {
    top: Math.round(frame.height * (tall ? 0.12 : 0.1)),
    bottom: Math.round(frame.height * (tall ? 0.26 : 0.2)),
    x: Math.round(frame.width * 0.06),
  };
}

export const MIN_ANIMATION_SEC = 1.5;
export const MAX_ANIMATION_SEC = 20;

export function clampAnimationSec(seconds: number): number {
  const s = Number.isFinite(seconds) ? seconds : 4;
  return Math.round(Math.min(MAX_ANIMATION_SEC, Math.max(MIN_ANIMATION_SEC, s)) * 100) / 100;
}

// ---------------------------------------------------------------------------------------------
// CSS

const u = (n: number) => `calc(var(--u) * ${n})`;

function backgroundCss(theme: AnimationTheme): string {
  if (theme.preset === DEFAULT_PRESET) {
    return "background:radial-gradient(120% 90% at 50% 0%,var(--bg2),var(--bg));";
  }
  switch (theme.background) {
    case "solid":
      return "background:var(--bg);";
    case "gradient":
      return "background:linear-gradient(170deg,var(--bg2),var(--bg));";
    case "dotted":
      return `background-color:var(--bg);background-image:radial-gradient(color-mix(in srgb,var(--fg) 16%,transparent) ${u(0.35)},transparent ${u(0.4)});background-size:${u(4.2)} ${u(4.2)};`;
    case "grid":
      return `background-color:var(--bg);background-image:linear-gradient(color-mix(in srgb,var(--accent) 16%,transparent) 1px,transparent 1px),linear-gradient(90deg,color-mix(in srgb,var(--accent) 16%,transparent) 1px,transparent 1px);background-size:${u(6)} ${u(6)};`;
    case "dark-grid":
      return `background-color:var(--bg);background-image:radial-gradient(80% 60% at 50% 30%,color-mix(in srgb,var(--accent) 14%,transparent),transparent 70%),linear-gradient(rgba(255,255,255,0.055) 1px,transparent 1px),linear-gradient(90deg,rgba(255,255,255,0.055) 1px,transparent 1px);background-size:100% 100%,${u(7)} ${u(7)},${u(7)} ${u(7)};`;
    case "dark-dots":
      return `background-color:var(--bg);background-image:radial-gradient(80% 60% at 50% 30%,color-mix(in srgb,var(--accent) 22%,transparent),transparent 70%),radial-gradient(rgba(255,255,255,0.13) ${u(0.3)},transparent ${u(0.36)});background-size:100% 100%,${u(4.6)} ${u(4.6)};`;
    case "scene":
      return "background:linear-gradient(180deg,var(--bg2),var(--bg));";
  }
}

function cardCss(card: ThemeCard): string {
  const base = `.zv-card{position:relative;padding:${u(4)} ${u(4.6)};color:var(--fg);`;
  switch (card) {
    case "rounded":
      return `${base}background:var(--surface);border-radius:${u(4)};box-shadow:0 ${u(1)} ${u(4)} rgba(15,23,42,0.14);}`;
    case "glass":
      return `${base}background:rgba(255,255,255,0.07);border:1px solid color-mix(in srgb,var(--accent) 45%,transparent);border-radius:${u(3.2)};box-shadow:0 0 ${u(4)} color-mix(in srgb,var(--accent) 28%,transparent);}`;
    case "taped":
      return `${base}background:#FFFDF6;border-radius:${u(0.8)};color:#1F2430;box-shadow:0 ${u(0.8)} ${u(2.4)} rgba(31,36,48,0.18);}.zv-card::before{content:"";position:absolute;left:50%;top:${u(-2.2)};width:${u(16)};height:${u(4.4)};transform:translateX(-50%) rotate(-3deg);background:rgba(255,214,92,0.85);box-shadow:0 1px 2px rgba(0,0,0,0.12);}`;
    case "outlined":
      return `${base}background:color-mix(in srgb,var(--bg) 70%,transparent);border:${u(0.5)} solid var(--accent);border-radius:${u(2.6)};}`;
  }
}

function captionCss(caption: ThemeCaption): string {
  const base = `.zv-caption{display:inline-block;max-width:${u(86)};margin:0 auto;padding:${u(1.6)} ${u(4)};font-family:var(--font-head);font-weight:var(--head-weight);font-size:${u(4.6)};line-height:1.25;text-align:center;`;
  if (caption === "light-pill")
    return `${base}background:#FFFFFF;color:#1F2430;border-radius:999px;}`;
  if (caption === "bubble") {
    return `${base}position:relative;background:#FFFFFF;color:#1F2430;border:${u(0.45)} solid #1F2430;border-radius:${u(3)};}.zv-caption::after{content:"";position:absolute;left:${u(5)};bottom:${u(-2.6)};width:${u(3.2)};height:${u(3.2)};background:#FFFFFF;border-right:${u(0.45)} solid #1F2430;border-bottom:${u(0.45)} solid #1F2430;transform:skewY(40deg) rotate(45deg);}`;
  }
  return `${base}background:#1F2430;color:#FFFFFF;border-radius:999px;}`;
}

const HELPERS = [
  `.zv-pill{display:inline-block;padding:${u(0.8)} ${u(2.6)};border-radius:999px;background:var(--accent);color:var(--on-accent);font-weight:var(--head-weight);}`,
  `.zv-chip{display:inline-block;padding:${u(0.6)} ${u(2)};border-radius:${u(1.6)};background:color-mix(in srgb,var(--accent) 16%,transparent);color:var(--fg);}`,
  `.zv-tape{position:relative;display:inline-block;padding:${u(1.2)} ${u(3)};background:#FFE38A;color:#1F2430;transform:rotate(-2deg);font-family:var(--font-head);font-weight:var(--head-weight);}`,
  `.zv-tape::before,.zv-tape::after{content:"";position:absolute;top:${u(-1)};width:${u(4)};height:${u(2)};background:rgba(255,255,255,0.6);}`,
  `.zv-tape::before{left:${u(-1)};transform:rotate(-30deg);}.zv-tape::after{right:${u(-1)};transform:rotate(30deg);}`,
  ".zv-hl{color:var(--highlight);}.zv-hl2{color:var(--c2);}",
  ".zv-mark{background:linear-gradient(transparent 58%,color-mix(in srgb,var(--highlight) 45%,transparent) 58%);}",
  `.zv-screen{position:absolute;left:var(--screen-x);top:var(--screen-y);width:var(--screen-w);height:var(--screen-h);display:flex;flex-direction:column;align-items:center;justify-content:center;overflow:hidden;color:#F5F7FB;}`,
  ".zv-safe{position:absolute;left:var(--safe-x);right:var(--safe-x);top:var(--safe-top);bottom:var(--safe-bottom);display:flex;flex-direction:column;}",
  "h1,h2,h3,.head,.zv-card,.zv-caption,.zv-tape,p{text-wrap:balance;}",
];

/** The CSS of a theme: background, card, caption tag and the helper classes. */
export function themeCss(theme: AnimationTheme): string {
  return [
    `#zv-bg{${backgroundCss(theme)}}`,
    cardCss(theme.card),
    captionCss(theme.caption),
    ...HELPERS,
  ].join("\n");
}

// ---------------------------------------------------------------------------------------------
// Series header

const escapeHtml = (value: string): string =>
  value.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

export function headerShown(header: ThemeHeader): boolean {
  return header.enabled && (header.series !== "" || header.pill !== "" || header.progress);
}

export function headerMarkup(header: ThemeHeader): string {
  if (!headerShown(header)) return "";
  const row = [
    header.series ? `<span class="zv-series">${escapeHtml(header.series)}</span>` : "",
    header.pill ? `<span class="zv-epi">${escapeHtml(header.pill)}</span>` : "",
  ].join("");
  const bar = header.progress ? '<div class="zv-progress"><i></i></div>' : "";
  return `<div id="zv-header"><div class="zv-row">${row}</div>${bar}</div>`;
}

export function headerCss(header: ThemeHeader): string {
  if (!headerShown(header)) return "";
  return [
    `#zv-header{position:absolute;left:var(--safe-x);right:var(--safe-x);top:calc(var(--safe-top) * 0.3);z-index:8;display:flex;flex-direction:column;gap:${u(1.2)};}`,
    `#zv-header .zv-row{display:flex;align-items:center;justify-content:space-between;gap:${u(2)};}`,
    `#zv-header .zv-series{padding:${u(0.8)} ${u(2.2)};border-radius:${u(1.4)};background:color-mix(in srgb,var(--bg) 65%,transparent);color:var(--fg);font-family:var(--font-head);font-weight:var(--head-weight);font-size:${u(3)};letter-spacing:0.14em;}`,
    `#zv-header .zv-epi{padding:${u(0.8)} ${u(2.4)};border-radius:999px;background:var(--accent);color:var(--on-accent);font-family:var(--font-head);font-weight:var(--head-weight);font-size:${u(3)};}`,
    `#zv-header .zv-progress{height:${u(1)};border-radius:999px;background:color-mix(in srgb,var(--fg) 18%,transparent);overflow:hidden;}`,
    `#zv-header .zv-progress i{display:block;height:100%;width:0;border-radius:999px;background:var(--accent);box-shadow:0 0 ${u(1.6)} var(--accent);}`,
  ].join("\n");
}
