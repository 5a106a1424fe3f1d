// Subtitle cues: the words of a scene cut into short timed cues, each laid out on balanced lines
// that never break inside a Thai word.

import { CLOSING_MARK, OPENING_MARK, textLength } from "./chars";
import { findStreamFillers, wordStream } from "./fillers";
import { DEFAULT_FILLERS } from "./lists";
import { collapseRepeats } from "./repeats";
import { joinTokens, rawTokens } from "./tokenize";
import { transliterate } from "./translit";
import type {
  CueOptions,
  CuePresetName,
  CueStyle,
  CueToken,
  CueWord,
  SubtitleCue,
  TokenKind,
} from "./types";

export const CUE_PRESETS: Readonly<Record<CuePresetName, Readonly<CueStyle>>> = {
  word: {
    targetChars: 10,
    maxDurSec: 1.2,
    minChars: 4,
    gapBreakSec: 0.25,
    maxLines: 1,
    maxLineChars: 14,
    minCueSec: 0.3,
  },
  phrase: {
    targetChars: 16,
    maxDurSec: 2,
    minChars: 6,
    gapBreakSec: 0.3,
    maxLines: 2,
    maxLineChars: 20,
    minCueSec: 0.4,
  },
  sentence: {
    targetChars: 30,
    maxDurSec: 3.2,
    minChars: 8,
    gapBreakSec: 0.32,
    maxLines: 2,
    maxLineChars: 20,
    minCueSec: 0.5,
  },
};

/** The words of one scene or range; cues never cross groups. */
export type CueGroup = readonly CueWord[];

export interface CueStyleOptions {
  /** The channel's line-break choice: `word`, `phrase` (default) or `sentence`. */
  lineBreak?: string;
  /** Frame size in pixels and the channel's subtitle size; the preset's line width without. */
  frameWidth?: number;
  frameHeight?: number;
  size?: number;
  /** One line only, a little wider. */
  singleLine?: boolean;
}

export interface CueLayout {
  lines: string[];
}

/** Share of the frame width kept free at the sides. */
const SIDE_MARGIN = 0.178;
/** Average glyph width of Thai caption fonts as a share of the font size. */
const GLYPH_WIDTH = 0.55;
const SINGLE_LINE_WIDEN = 1.15;
const MIN_LINE_CHARS = 6;
/** Thai tokens of one transcript word are joined back up to this many characters. */
const MAX_MERGED_CHARS = 14;
const MIN_OVERLAP_CUE_SEC = 0.05;
const EXTRA_LINE_COST = 50;
const BREAK_WEIGHT = 3;

/** Characters that fit on a subtitle line of a frame at a subtitle size (set for 1080 px). */
export function subtitleLineChars(frameWidth: number, frameHeight: number, size: number): number {
  const glyph = ((size * Math.min(frameWidth, frameHeight)) / 1080) * GLYPH_WIDTH;
  if (!(glyph > 0) || !(frameWidth > 0)) return MIN_LINE_CHARS;
  return Math.max(MIN_LINE_CHARS, Math.floor((frameWidth * (1 - SIDE_MARGIN)) / glyph));
}

/** The cue style of a channel: its preset, the line width of its frame and size, single line. */
export function cueStyle(opts: CueStyleOptions = {}): CueStyle {
  const name: CuePresetName =
    opts.lineBreak === "word" || opts.lineBreak === "sentence" ? opts.lineBreak : "phrase";
  const style: CueStyle = { ...CUE_PRESETS[name] };
  const { frameWidth: w, frameHeight: h, size } = opts;
  if (w !== undefined && h !== undefined && size !== undefined && w > 0 && h > 0 && size > 0) {
    style.maxLineChars = subtitleLineChars(w, h, size);
  }
  if (opts.singleLine) {
    style.maxLines = 1;
    style.maxLineChars = Math.max(
      MIN_LINE_CHARS,
      Math.floor(style.maxLineChars * SINGLE_LINE_WIDEN),
    );
  }
  return style;
}

/**
 * Builder options for a channel: fillers dropped and repetitions collapsed, or everything kept as
 * spoken for a verbatim style.
 */
export function cueOptions(
  opts: CueStyleOptions & {
    verbatim?: boolean;
    fillers?: readonly string[];
    translit?: Readonly<Record<string, string>>;
    keepTerms?: readonly string[];
  } = {},
): CueOptions {
  const out: CueOptions = {
    style: cueStyle(opts),
    fillers: opts.verbatim ? [] : (opts.fillers ?? DEFAULT_FILLERS),
    repeats: opts.verbatim ? "keep" : "collapse",
  };
  if (opts.translit) out.translit = opts.translit;
  if (opts.keepTerms) out.keepTerms = opts.keepTerms;
  return out;
}

function isSpace(t: { kind: TokenKind }): boolean {
  return t.kind === "space";
}

function trimSpaces<T extends { kind: TokenKind }>(tokens: readonly T[]): T[] {
  let a = 0;
  let b = tokens.length;
  while (a < b && isSpace(tokens[a]!)) a++;
  while (b > a && isSpace(tokens[b - 1]!)) b--;
  const out: T[] = [];
  for (let i = a; i < b; i++) {
    const t = tokens[i]!;
    if (isSpace(t) && out.length && isSpace(out[out.length - 1]!)) continue;
    out.push(t);
  }
  return out;
}

function charsOf(tokens: readonly CueToken[]): number {
  return textLength(joinTokens(tokens));
}

/**
 * The tokens of one group of words: the spoken words read as one text, tokenised with the
 * transliteration keys and keep-terms, Thai pieces of one word joined back, fillers dropped,
 * spoken forms transliterated and repetitions collapsed.
 */
export function cueTokens(words: CueGroup, opts: Omit<CueOptions, "style">): CueToken[] {
  const stream = wordStream(words, false);
  const text = stream.text;
  if (!text) return [];
  const owner = new Array<number>(text.length).fill(-1);
  for (const s of stream.spans) for (let i = s.start; i < s.end; i++) owner[i] = s.word;

  const translit = opts.translit ?? {};
  const keep = [...Object.keys(translit), ...(opts.keepTerms ?? [])];
  interface Piece {
    text: string;
    kind: TokenKind;
    from: number;
    to: number;
  }
  // Only a filler's own characters go: the segmenter of the whole text and the words the
  // transcriber wrote need not agree on edges, so a piece that a filler half covers keeps the
  // rest of its letters.
  const fillers = opts.fillers ?? [];
  const matches = fillers.length ? findStreamFillers(stream, { fillers }) : [];
  const keptParts = (from: number, to: number): [number, number][] => {
    let parts: [number, number][] = [[from, to]];
    for (const m of matches) {
      if (m.end <= from || m.start >= to) continue;
      parts = parts.flatMap(([a, b]): [number, number][] => {
        const out: [number, number][] = [];
        if (m.start > a) out.push([a, Math.min(b, m.start)]);
        if (m.end < b) out.push([Math.max(a, m.end), b]);
        return out;
      });
    }
    return parts.filter(([a, b]) => b > a);
  };
  const pieces: Piece[] = [];
  for (const t of rawTokens(text, keep)) {
    for (const [from, to] of keptParts(t.index, t.index + t.text.length)) {
      const p: Piece = { text: text.slice(from, to), kind: t.kind, from, to };
      const afterCut = matches.some((m) => m.end === from);
      // A repetition mark right after a dropped filler repeats the filler ("เอ่อๆ").
      if (afterCut && /^ๆ+$/.test(p.text)) continue;
      const prev = afterCut ? undefined : pieces[pieces.length - 1];
      if (prev && p.text.startsWith("ๆ") && !isSpace(prev)) {
        prev.text += p.text;
        prev.to = p.to;
        continue;
      }
      const sameWord =
        prev &&
        prev.kind === "thai" &&
        p.kind === "thai" &&
        owner[prev.from] === owner[p.to - 1] &&
        owner[prev.from] !== -1 &&
        textLength(prev.text + p.text) <= MAX_MERGED_CHARS;
      if (prev && sameWord && !keep.includes(prev.text) && !keep.includes(p.text)) {
        prev.text += p.text;
        prev.to = p.to;
        continue;
      }
      pieces.push(p);
    }
  }

  const spanOf = new Map(stream.spans.map((s) => [s.word, s] as const));
  // A transcript word may hold several Thai words (a cloud transcript often writes a whole clause
  // as one). Each piece then takes its share of the word's time by its characters: with the whole
  // word's times every cue cut from inside it would start at the same instant, and all but the
  // last would be squeezed to a flash the viewer never reads.
  const timeAt = (word: number, at: number): number => {
    const w = words[word]!;
    const span = spanOf.get(word)!;
    if (at <= span.start) return w.start;
    if (at >= span.end) return w.end;
    const whole = textLength(text.slice(span.start, span.end));
    const share =
      whole > 0
        ? textLength(text.slice(span.start, at)) / whole
        : (at - span.start) / (span.end - span.start);
    return Math.round((w.start + (w.end - w.start) * share) * 1000) / 1000;
  };

  let tokens: CueToken[] = [];
  let lastEnd = 0;
  for (const p of pieces) {
    const a = owner[p.from] ?? -1;
    const b = owner[p.to - 1] ?? -1;
    const start = a >= 0 ? timeAt(a, p.from) : lastEnd;
    const end = b >= 0 ? timeAt(b, p.to) : start;
    if (!isSpace(p)) lastEnd = end;
    tokens.push({ text: p.text, kind: p.kind, start, end });
  }
  tokens = transliterate(tokens, translit);
  tokens = collapseRepeats(tokens, opts.repeats ?? "collapse");
  return trimSpaces(tokens);
}

interface Cut {
  /** The line ends before this token … */
  end: number;
  /** … and the next line starts at this one. */
  next: number;
  cost: number;
}

/** The straight quote opens and closes alike; only its count along the text tells which. */
const QUOTE = '"';

/**
 * Whether a line or cue may end before token `i`: never in front of a closing mark, never after
 * an opening one, and a straight quote stays with the word it touches unless a blank lies there.
 */
function mayCutBefore(tokens: readonly CueToken[], i: number): boolean {
  const after = tokens[i];
  const before = tokens[i - 1];
  if (!after || !before) return false;
  if (CLOSING_MARK.test(after.text) || OPENING_MARK.test(before.text)) return false;
  if (isSpace(after) || isSpace(before)) return true;
  return !after.text.startsWith(QUOTE) && !before.text.endsWith(QUOTE);
}

function breakCost(before: CueToken, after: CueToken): number {
  if (before.kind !== "thai" || after.kind !== "thai") return 1;
  const shortBefore = textLength(before.text) <= 2;
  const shortAfter = textLength(after.text) <= 2;
  if (shortBefore && shortAfter) return 8;
  if (shortBefore || shortAfter) return 3;
  return 2;
}

function cutsOf(tokens: readonly CueToken[], spacesOnly: boolean): Cut[] {
  const cuts: Cut[] = [];
  for (let i = 1; i < tokens.length; i++) {
    const t = tokens[i]!;
    if (isSpace(t)) {
      if (i + 1 < tokens.length && mayCutBefore(tokens, i + 1))
        cuts.push({ end: i, next: i + 1, cost: 0 });
    } else if (!spacesOnly && !isSpace(tokens[i - 1]!) && mayCutBefore(tokens, i)) {
      cuts.push({ end: i, next: i, cost: breakCost(tokens[i - 1]!, t) });
    }
  }
  return cuts;
}

function tryLayout(
  tokens: readonly CueToken[],
  style: CueStyle,
  spacesOnly: boolean,
): CueLayout | null {
  const n = tokens.length;
  const cuts = cutsOf(tokens, spacesOnly);
  const lineText = (a: number, b: number): string => joinTokens(tokens.slice(a, b));
  interface Best {
    cost: number;
    lines: string[];
    firstLen: number;
  }
  const memo = new Map<string, Best | null>();
  const best = (from: number, linesLeft: number): Best | null => {
    const key = `${from}:${linesLeft}`;
    if (memo.has(key)) return memo.get(key)!;
    let result: Best | null = null;
    const whole = lineText(from, n);
    const wholeLen = textLength(whole);
    if (wholeLen <= style.maxLineChars) result = { cost: 0, lines: [whole], firstLen: wholeLen };
    if (linesLeft > 1) {
      for (const c of cuts) {
        if (c.end <= from) continue;
        const line = lineText(from, c.end);
        const len = textLength(line);
        if (len > style.maxLineChars) break;
        if (len === 0) continue;
        const rest = best(c.next, linesLeft - 1);
        if (!rest) continue;
        const cost =
          BREAK_WEIGHT * c.cost + Math.abs(len - rest.firstLen) + rest.cost + EXTRA_LINE_COST;
        if (!result || cost < result.cost) {
          result = { cost, lines: [line, ...rest.lines], firstLen: len };
        }
      }
    }
    memo.set(key, result);
    return result;
  };
  const b = best(0, Math.max(1, style.maxLines));
  return b ? { lines: b.lines } : null;
}

/**
 * Lines of a cue: every line at most `maxLineChars` characters, break points chosen for balance
 * and cheap breaks (a blank, next to Latin, between longer Thai words), breaks at blanks tried
 * first. Null when the tokens do not fit in `maxLines` lines.
 */
export function layoutLines(tokens: readonly CueToken[], style: CueStyle): CueLayout | null {
  const toks = trimSpaces(tokens);
  if (toks.length === 0) return { lines: [] };
  if (toks.some(isSpace)) {
    const spaced = tryLayout(toks, style, true);
    if (spaced) return spaced;
  }
  return tryLayout(toks, style, false);
}

interface Laid {
  tokens: CueToken[];
  lines: string[];
  overflow?: boolean;
}

function layoutOrSplit(tokens: CueToken[], style: CueStyle): Laid[] {
  const laid = layoutLines(tokens, style);
  if (laid) return [{ tokens, lines: laid.lines }];
  const words = tokens.filter((t) => !isSpace(t));
  if (words.length <= 1) return [{ tokens, lines: [joinTokens(tokens)], overflow: true }];
  const total = charsOf(tokens);
  let at = -1;
  let bestDiff = Infinity;
  for (let i = 1; i < tokens.length; i++) {
    if (isSpace(tokens[i - 1]!) || !mayCutBefore(tokens, i)) continue;
    const left = trimSpaces(tokens.slice(0, i));
    const right = trimSpaces(tokens.slice(i));
    if (left.length === 0 || right.length === 0) continue;
    const l = charsOf(left);
    const diff = Math.abs(l - (total - l));
    if (diff < bestDiff) {
      bestDiff = diff;
      at = i;
    }
  }
  if (at < 0) return [{ tokens, lines: [joinTokens(tokens)], overflow: true }];
  return [
    ...layoutOrSplit(trimSpaces(tokens.slice(0, at)), style),
    ...layoutOrSplit(trimSpaces(tokens.slice(at)), style),
  ];
}

function firstWord(tokens: readonly CueToken[]): CueToken {
  return tokens.find((t) => !isSpace(t)) ?? tokens[0]!;
}

function lastWord(tokens: readonly CueToken[]): CueToken {
  for (let i = tokens.length - 1; i >= 0; i--) if (!isSpace(tokens[i]!)) return tokens[i]!;
  return tokens[tokens.length - 1]!;
}

/** Whether each token closes something (a mark, or a straight quote after an odd count). */
function closers(tokens: readonly CueToken[]): boolean[] {
  let quotes = 0;
  return tokens.map((t) => {
    const closes = CLOSING_MARK.test(t.text) || (t.text.startsWith(QUOTE) && quotes % 2 === 1);
    for (const ch of t.text) if (ch === QUOTE) quotes++;
    return closes;
  });
}

/** Cuts one group's tokens into cue token lists (the walk). */
function walk(tokens: readonly CueToken[], style: CueStyle, breaks: boolean): CueToken[][] {
  const cues: CueToken[][] = [];
  let cur: CueToken[] = [];
  const close = (): void => {
    const t = trimSpaces(cur);
    if (t.length) cues.push(t);
    cur = [];
  };
  // A cue never begins with a closing mark nor ends on an opening one: the mark goes with the
  // word it belongs to, even if that stretches the cue by a character.
  const closes = closers(tokens);
  let quotes = 0;
  const opens = tokens.map((t) => {
    const o = OPENING_MARK.test(t.text) || (t.text.endsWith(QUOTE) && quotes % 2 === 0);
    for (const ch of t.text) if (ch === QUOTE) quotes++;
    return o;
  });
  const nextWord = (i: number): number => {
    let k = i + 1;
    while (k < tokens.length && isSpace(tokens[k]!)) k++;
    return k;
  };
  let lastAdded = -1;
  tokens.forEach((t, i) => {
    if (isSpace(t)) {
      if (cur.length) cur.push(t);
      return;
    }
    if (breaks && cur.length && !closes[i] && !opens[lastAdded]) {
      const last = lastWord(cur);
      const gapBreak = t.start - last.end >= style.gapBreakSec && charsOf(cur) >= style.minChars;
      if (gapBreak || t.end - firstWord(cur).start > style.maxDurSec) close();
    }
    cur.push(t);
    lastAdded = i;
    if (breaks && !opens[i] && !closes[nextWord(i)]) {
      const dur = t.end - firstWord(cur).start;
      if (charsOf(cur) >= style.targetChars || dur >= style.maxDurSec) close();
    }
  });
  close();

  if (breaks && cues.length >= 2) {
    const last = cues[cues.length - 1]!;
    const prev = cues[cues.length - 2]!;
    const joined = [...prev, ...last];
    const fits =
      charsOf(last) < style.minChars &&
      firstWord(last).start - lastWord(prev).end <= style.gapBreakSec &&
      lastWord(last).end - firstWord(prev).start <= style.maxDurSec &&
      layoutLines(joined, style) !== null;
    if (fits) cues.splice(cues.length - 2, 2, joined);
  }
  return cues;
}

/**
 * Subtitle cues of groups of words (scenes or ranges): tokens per group, the walk that cuts
 * them into cues, line layout (a cue that does not fit is split), then timing: cues in time
 * order, each at least `minCueSec` long and ending where the next begins.
 */
export function buildCues(groups: readonly CueGroup[], opts: CueOptions): SubtitleCue[] {
  const style = opts.style;
  const breaks = opts.breaks !== false;
  const cues: SubtitleCue[] = [];
  groups.forEach((words, group) => {
    const tokens = cueTokens(words, opts);
    for (const part of walk(tokens, style, breaks)) {
      for (const laid of layoutOrSplit(part, style)) {
        if (laid.tokens.length === 0) continue;
        const cue: SubtitleCue = {
          start: firstWord(laid.tokens).start,
          end: lastWord(laid.tokens).end,
          text: joinTokens(laid.tokens),
          lines: laid.lines,
          tokens: laid.tokens,
          group,
        };
        if (laid.overflow) cue.overflow = true;
        cues.push(cue);
      }
    }
  });
  cues.sort((a, b) => a.start - b.start || a.group - b.group);
  cues.forEach((cue, i) => {
    cue.end = Math.max(cue.end, cue.start + style.minCueSec);
    const next = cues[i + 1];
    if (next && cue.end > next.start) {
      cue.end = Math.max(next.start, cue.start + MIN_OVERLAP_CUE_SEC);
    }
  });
  return cues;
}
