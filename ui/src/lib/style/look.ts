// The caption look of a channel (font, size, colours, outline) fitted to a frame, and the
// caption geometry every drawing of a caption shares: sizes, line positions and accent runs.

import { cssFamily, resolveFont } from "../fonts";
import type { SubtitleStyle } from "../project/types";
import type { Frame } from "./frames";
import { isHexColor } from "./colors";
import { styleTheme } from "./themes";

export type CaptionOutline = "stroke" | "shadow" | "box" | "none";
export type CaptionPosition = "top" | "middle" | "bottom";
export type CaptionEmphasis = "color-pop" | "karaoke" | "none";
export type CaptionAnimation =
  "pop" | "spring" | "slideup" | "typewriter" | "word" | "pill" | "wordpop" | "reveal";

export const CAPTION_ANIMATIONS: readonly CaptionAnimation[] = [
  "pop",
  "spring",
  "slideup",
  "typewriter",
  "word",
  "pill",
  "wordpop",
  "reveal",
];

export interface CaptionLook {
  font: string;
  family: string;
  weight: number;
  sizePx: number;
  color: string;
  accent: string;
  outlineColor: string;
  outline: CaptionOutline;
  strokePct: number;
  boxColor: string;
  position: CaptionPosition;
  emphasis: CaptionEmphasis;
  animation?: CaptionAnimation;
}

const num = (v: unknown): number | undefined =>
  typeof v === "number" && Number.isFinite(v) ? v : undefined;

/** The subtitle style of a channel fitted to a frame (the theme's and brand colours fill gaps). */
export function captionLook(
  subtitle: Partial<SubtitleStyle> | undefined,
  themeId: unknown,
  brandColor: string | undefined,
  frame: Frame,
): CaptionLook {
  const theme = styleTheme(themeId);
  const s = subtitle ?? {};
  const brand = isHexColor(brandColor) ? brandColor : "#2563EB";
  const resolved = resolveFont(
    typeof s.font === "string" && s.font ? s.font : theme.subtitle.font,
    num(s.weight),
    600,
  );
  const size = num(s.size) ?? 82;
  const short = Math.min(frame.width, frame.height);
  const outline: CaptionOutline = (["stroke", "shadow", "box", "none"] as const).includes(
    s.outline as CaptionOutline,
  )
    ? (s.outline as CaptionOutline)
    : "none";
  const position: CaptionPosition =
    s.position === "top" || s.position === "middle" ? s.position : "bottom";
  const emphasis: CaptionEmphasis =
    s.emphasis === "karaoke" || s.emphasis === "none" ? s.emphasis : "color-pop";
  const strokePct = Math.round(Math.min(20, Math.max(2, num(s.strokePct) ?? 9)));
  const look: CaptionLook = {
    font: resolved.font,
    family: cssFamily(resolved.font),
    weight: resolved.weight,
    sizePx: Math.max(12, Math.round((size * short) / 1080)),
    color: isHexColor(s.color) ? s.color : theme.subtitle.color,
    accent: isHexColor(s.emphasisColor) ? s.emphasisColor : (theme.accent ?? brand),
    outlineColor: isHexColor(s.outlineColor) ? s.outlineColor : "#000000",
    outline,
    strokePct,
    boxColor: isHexColor(s.boxColor) ? s.boxColor : (theme.box ?? brand),
    position,
    emphasis,
  };
  if (CAPTION_ANIMATIONS.includes(s.animation as CaptionAnimation)) {
    look.animation = s.animation as CaptionAnimation;
  }
  return look;
}

/** A piece of a caption line: accent runs are the pop words. */
export interface TextRun {
  text: string;
  accent: boolean;
}

/** A text cut into runs at the pop words (longest words first, so a longer one wins). */
export function splitAccentRuns(text: string, words: readonly string[]): TextRun[] {
  const list = [...new Set(words.map((w) => w.trim()).filter(Boolean))].sort(
    (a, b) => b.length - a.length,
  );
  if (list.length === 0 || !text) return text ? [{ text, accent: false }] : [];
  const marks = new Array<boolean>(text.length).fill(false);
  for (const word of list) {
    for (let at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.length)) {
      let free = true;
      for (let i = at; i < at + word.length; i++) if (marks[i]) free = false;
      if (!free) continue;
      for (let i = at; i < at + word.length; i++) marks[i] = true;
    }
  }
  const runs: TextRun[] = [];
  for (let i = 0; i < text.length; i++) {
    const last = runs[runs.length - 1];
    if (last && last.accent === marks[i]) last.text += text[i];
    else runs.push({ text: text[i]!, accent: marks[i]! });
  }
  return runs;
}

/** The pop words that occur in a cue's text (distinct, in list order). */
export function popWordsInCue(text: string, pops: readonly string[]): string[] {
  const compact = text.replace(/\s+/g, "");
  const out: string[] = [];
  for (const pop of pops) {
    const p = pop.trim();
    if (p && compact.includes(p.replace(/\s+/g, "")) && !out.includes(p)) out.push(p);
  }
  return out;
}

/** The horizontal fit of a text of `width` in `max`: 1, or shrunk in thousandths (≥ 0.5). */
export function captionFitScale(width: number, max: number): number {
  if (width <= max || width <= 0) return 1;
  return Math.max(0.5, Math.floor((1000 * max) / width) / 1000);
}

export type MeasureText = (text: string, font: string) => number;

export interface CaptionLine {
  text: string;
  runs: TextRun[];
  /** Middle of the line. */
  y: number;
  width: number;
}

export interface CaptionGeometry {
  /** Canvas size: the frame times the scale. */
  width: number;
  height: number;
  size: number;
  font: string;
  lineHeight: number;
  centerX: number;
  maxWidth: number;
  top: number;
  lines: CaptionLine[];
  stroke: number;
  shadow: { dy: number; blur: number } | null;
  box: { padX: number; padY: number; radius: number } | null;
}

const SIDE = 0.089;

/**
 * Where a caption's lines go on a canvas of the frame times `scale`: the font size, line height
 * and the block's place by the look's position; the font shrinks once by the fit factor when the
 * widest line does not fit.
 */
export function captionLayout(
  lines: readonly string[],
  popWords: readonly string[],
  look: CaptionLook,
  frame: Frame,
  scale: number,
  measure: MeasureText,
): CaptionGeometry {
  const width = Math.max(1, Math.round(frame.width * scale));
  const height = Math.max(1, Math.round(frame.height * scale));
  const maxWidth = width * (1 - 2 * SIDE);
  let size = Math.max(10, Math.round(look.sizePx * scale));
  const fontOf = (px: number) => `${look.weight} ${px}px ${look.family}`;
  const widest = Math.max(0, ...lines.map((l) => measure(l, fontOf(size))));
  const fit = captionFitScale(widest, maxWidth);
  if (fit < 1) size = Math.max(10, Math.floor(size * fit));
  const font = fontOf(size);
  const lineHeight = Math.round(1.32 * size);
  const block = lineHeight * lines.length;
  const portrait = height > width;
  let top: number;
  if (look.position === "top") top = height * (portrait ? 0.14 : 0.08);
  else if (look.position === "middle") top = (height - block) / 2;
  else top = height * (portrait ? 0.8 : 0.9) - block;
  const pops = look.emphasis === "none" ? [] : popWords;
  return {
    width,
    height,
    size,
    font,
    lineHeight,
    centerX: width / 2,
    maxWidth,
    top,
    lines: lines.map((text, i) => ({
      text,
      runs: splitAccentRuns(text, pops),
      y: top + lineHeight * i + lineHeight / 2,
      width: measure(text, font),
    })),
    stroke: look.outline === "stroke" ? Math.max(2, Math.round((size * look.strokePct) / 100)) : 0,
    shadow: look.outline === "shadow" ? { dy: 0.06 * size, blur: 0.12 * size } : null,
    box:
      look.outline === "box" ? { padX: 0.3 * size, padY: 0.06 * size, radius: 0.22 * size } : null,
  };
}

export interface CaptionImageOverlay {
  file: string;
  startInOutput: number;
  duration: number;
  kind: "caption";
}

const round3 = (x: number): number => Math.round(x * 1000) / 1000;

/** Caption overlays of cues drawn to files: start ≥ 0, duration rounded; cues ≤ 0.02 s skipped. */
export function captionOverlays(
  cues: readonly { start: number; end: number }[],
  files: readonly string[],
): CaptionImageOverlay[] {
  const out: CaptionImageOverlay[] = [];
  cues.forEach((cue, i) => {
    const file = files[i];
    if (!file) return;
    const start = round3(Math.max(0, cue.start));
    const duration = round3(cue.end - start);
    if (duration <= 0.02) return;
    out.push({ file, startInOutput: start, duration, kind: "caption" });
  });
  return out;
}
