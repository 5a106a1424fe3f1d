// Thai-aware line breaking and text fitting of the card renderer (also used by the cover layers
// and the title layout): where a paragraph may break, how its lines balance, and the largest size
// at which a text fits a box.

import { CLOSING_MARK, OPENING_MARK, textLength, tokenize } from "../thai";

/** Width of a text at a CSS font (canvas `measureText`, or an estimate in tests). */
export type Measure = (text: string, font: string) => number;

interface Piece {
  text: string;
  /** A blank came before it in the paragraph. */
  space: boolean;
  kind: string;
}

const MAX_TRIES = 24;
const CACHE_MAX = 3000;

function pieces(paragraph: string): Piece[] {
  const out: Piece[] = [];
  let space = false;
  for (const token of tokenize(paragraph)) {
    if (token.kind === "space") {
      space = true;
      continue;
    }
    out.push({ text: token.text, space: space && out.length > 0, kind: token.kind });
    space = false;
  }
  return out;
}

function lineOf(list: readonly Piece[], a: number, b: number): string {
  let text = "";
  for (let i = a; i < b; i++) text += (i > a && list[i]!.space ? " " : "") + list[i]!.text;
  return text;
}

function breakCost(before: Piece, after: Piece, glue: boolean): number | null {
  if (CLOSING_MARK.test(after.text) || OPENING_MARK.test(before.text)) return null;
  const short = (p: Piece) => textLength(p.text) <= 3;
  if (glue && (short(before) || short(after))) return null;
  if (after.space) return 0;
  if (before.kind !== "thai" || after.kind !== "thai") return 1;
  const tiny = (p: Piece) => textLength(p.text) <= 2;
  if (tiny(before) && tiny(after)) return 8;
  if (tiny(before) || tiny(after)) return 3;
  return 2;
}

interface Best {
  cost: number;
  lines: string[];
  firstLen: number;
}

function breakAt(
  list: readonly Piece[],
  maxChars: number,
  maxLines: number,
  spacesOnly: boolean,
  glue: boolean,
): string[] | null {
  const n = list.length;
  const memo = new Map<number, Best | null>();
  const best = (from: number, linesLeft: number): Best | null => {
    const key = from * 64 + linesLeft;
    if (memo.has(key)) return memo.get(key)!;
    let result: Best | null = null;
    const whole = lineOf(list, from, n);
    const wholeLen = textLength(whole);
    if (wholeLen <= maxChars) result = { cost: 0, lines: [whole], firstLen: wholeLen };
    if (linesLeft > 1) {
      for (let b = from + 1; b < n; b++) {
        const line = lineOf(list, from, b);
        const len = textLength(line);
        if (len > maxChars) break;
        const cost = breakCost(list[b - 1]!, list[b]!, glue);
        if (cost === null || (spacesOnly && !list[b]!.space)) continue;
        const rest = best(b, linesLeft - 1);
        if (!rest) continue;
        const total = 3 * cost + Math.abs(len - rest.firstLen) + rest.cost + 50;
        if (!result || total < result.cost)
          result = { cost: total, lines: [line, ...rest.lines], firstLen: len };
      }
    }
    memo.set(key, result);
    return result;
  };
  return best(0, maxLines)?.lines ?? null;
}

const breakCache = new Map<string, string[] | null>();

/**
 * A paragraph broken into at most `maxLines` lines that all fit `width`: starting from the
 * characters that fit, up to 24 tries with one character less each time; lines balance, breaks
 * at blanks are free, breaks between short Thai words cost most. A result with a line of at most
 * 3 characters is broken again with short words glued to their neighbours. Null when it does not
 * fit.
 */
export function breakParagraph(
  paragraph: string,
  width: number,
  maxLines: number,
  font: string,
  measure: Measure,
  spacesOnly = false,
): string[] | null {
  const text = paragraph.replace(/\s+/g, " ").trim();
  if (!text) return [];
  const key = `${font}|${width.toFixed(2)}|${maxLines}|${spacesOnly ? 1 : 0}|${text}`;
  if (breakCache.has(key)) return breakCache.get(key)!;
  if (breakCache.size >= CACHE_MAX) breakCache.clear();
  const list = pieces(text);
  const total = textLength(text);
  const full = measure(text, font);
  const fits = (lines: readonly string[]) => lines.every((l) => measure(l, font) <= width + 0.01);
  let result: string[] | null = null;
  if (full <= width + 0.01) result = [text];
  else if (maxLines > 1) {
    let chars = Math.max(1, Math.floor((total * width) / Math.max(1, full)));
    for (let attempt = 0; attempt < MAX_TRIES && chars >= 1 && !result; attempt++, chars--) {
      const lines = breakAt(list, chars, maxLines, spacesOnly, false);
      if (lines && fits(lines)) {
        result = lines;
        if (lines.length > 1 && lines.some((l) => textLength(l) <= 3)) {
          const glued = breakAt(list, chars, maxLines, spacesOnly, true);
          if (glued && fits(glued)) result = glued;
        }
      }
    }
  }
  breakCache.set(key, result);
  return result;
}

export interface FittedText {
  lines: string[];
  px: number;
  /** The text had to go below its minimum size. */
  forced: boolean;
}

function layoutAt(
  text: string,
  px: number,
  width: number,
  maxLines: number,
  fontAt: (px: number) => string,
  measure: Measure,
  spacesOnly: boolean,
): string[] | null {
  const lines: string[] = [];
  for (const paragraph of text.split("\n")) {
    const left = maxLines - lines.length;
    if (left <= 0) return null;
    const broken = breakParagraph(paragraph, width, left, fontAt(px), measure, spacesOnly);
    if (!broken) return null;
    lines.push(...broken);
  }
  return lines;
}

/**
 * The largest size from `maxPx` at which `text` fits `maxLines` lines of `width`: first breaking
 * only at blanks (down to 80 %), then anywhere (down to the minimum), then forced below the
 * minimum to 8 px, and last its first words at the size that fits the widest one.
 */
export function fitText(
  text: string,
  opts: {
    maxPx: number;
    minPx: number;
    maxLines: number;
    width: number;
    fontAt: (px: number) => string;
  },
  measure: Measure,
): FittedText {
  const P = opts.maxPx;
  const m = Math.max(8, Math.round(Math.min(opts.minPx, P)));
  const { width, maxLines, fontAt } = opts;
  const tryRange = (
    from: number,
    to: number,
    factor: number,
    spacesOnly: boolean,
    forced: boolean,
  ) => {
    for (let px = Math.round(from); px >= to; px = Math.floor(px * factor)) {
      const lines = layoutAt(text, px, width, maxLines, fontAt, measure, spacesOnly);
      if (lines) return { lines, px, forced };
      if (px <= 1) break;
    }
    return null;
  };
  if (/\s/.test(text.trim())) {
    const spaced = tryRange(P, Math.max(m, 0.8 * P), 0.96, true, false);
    if (spaced) return spaced;
  }
  const any = tryRange(P, m, 0.96, false, false);
  if (any) return any;
  const forced = tryRange(m, 8, 0.9, false, true);
  if (forced) return forced;
  const words = text.split(/\s+/).filter(Boolean).slice(0, Math.max(1, maxLines));
  let px = Math.max(8, Math.round(m));
  const widest = Math.max(1, ...words.map((w) => measure(w, fontAt(px))));
  px = Math.max(8, Math.floor((px * width) / widest));
  return { lines: words, px: Math.min(px, Math.round(P)), forced: true };
}

/** Text measurement cached per font and text (4000 entries, then cleared). */
export function cachedMeasure(measure: Measure): Measure {
  const cache = new Map<string, number>();
  return (text, font) => {
    const key = `${font}\u0000${text}`;
    const known = cache.get(key);
    if (known !== undefined) return known;
    if (cache.size >= 4000) cache.clear();
    const width = measure(text, font);
    cache.set(key, width);
    return width;
  };
}

/**
 * A width estimate without a canvas: Thai upper and lower marks dropped; a space counts 0.28, a
 * digit 0.6, a Latin letter 0.58 and anything else 0.6 of the size; × 1.06 from weight 600.
 */
export function estimateWidth(text: string, style: { weight: number }, size: number): number {
  let units = 0;
  for (const ch of text.replace(/[\u0E31\u0E34-\u0E3A\u0E47-\u0E4E]/g, "")) {
    if (ch === " ") units += 0.28;
    else if (/[0-9]/.test(ch)) units += 0.6;
    else if (/[A-Za-z]/.test(ch)) units += 0.58;
    else units += 0.6;
  }
  return units * size * (style.weight >= 600 ? 1.06 : 1);
}

/** A measure for tests and estimates: the size and weight read from the font text. */
export const estimateMeasure: Measure = (text, font) => {
  const px = Number(/(\d+(?:\.\d+)?)px/.exec(font)?.[1] ?? 16);
  const weight = Number(/^(\d{3})\b/.exec(font.trim())?.[1] ?? 400);
  return estimateWidth(text, { weight }, px);
};
