// What an animated caption looks like at each moment: the words' spans in its display lines,
// its visual state at a time, and the runs of equal states one image each is drawn for.

import type { CaptionAnimation, CaptionLook } from "../style";
import { backEase, clamp01, easeOutCubic, round3, springResponse } from "./motion";

export type CueTokenKind = "word" | "punct" | "space";

export interface CaptionToken {
  text: string;
  start: number;
  end: number;
  /** Tokens of the Thai engine (`thai`, `latin`, `number`) count as words. */
  kind: string;
}

export interface CaptionCue {
  lines: readonly string[];
  tokens: readonly CaptionToken[];
  start: number;
  end: number;
}

export interface SpanPart {
  line: number;
  from: number;
  to: number;
}

export interface WordSpan {
  start: number;
  end: number;
  parts: SpanPart[];
}

export interface CaptionState {
  scale: number;
  dy: number;
  alpha: number;
  active: number;
  from: number;
  slide: number;
  spoken: number;
  pop: number;
  shown: number;
  fade: number;
  typed: number;
}

export interface StateRun {
  start: number;
  end: number;
  state: CaptionState;
}

export const ENTRANCE_SEC = { pop: 0.18, spring: 0.25, slideup: 0.22 } as const;
export const PILL_SLIDE_SEC = 0.12;
export const WORD_POP_SEC = 0.18;
export const REVEAL_FADE_SEC = 0.14;
export const IMAGE_BUDGET = 1200;
const SKIP_LIMIT = 3;

const ENTRANCES: readonly CaptionAnimation[] = ["pop", "spring", "slideup", "typewriter"];
const WORD_ANIMATIONS: readonly CaptionAnimation[] = ["word", "pill", "wordpop", "reveal"];

export function isEntrance(animation: CaptionAnimation | undefined): boolean {
  return animation !== undefined && ENTRANCES.includes(animation);
}

export function isWordAnimation(animation: CaptionAnimation | undefined): boolean {
  return animation !== undefined && WORD_ANIMATIONS.includes(animation);
}

/** Spans are needed for word animations and karaoke. */
export function needsSpans(look: Pick<CaptionLook, "animation" | "emphasis">): boolean {
  return isWordAnimation(look.animation) || look.emphasis === "karaoke";
}

let graphemeSegmenter: Intl.Segmenter | undefined;

/** Grapheme boundaries of a text (offsets, 0 and the length included). */
export function graphemeBounds(text: string): number[] {
  graphemeSegmenter ??= new Intl.Segmenter("th", { granularity: "grapheme" });
  const bounds = [0];
  for (const s of graphemeSegmenter.segment(text)) bounds.push(s.index + s.segment.length);
  return [...new Set(bounds)];
}

/**
 * The spans of a cue's words in its display lines: each token found in the joined lines from
 * the current place (skipped when missing or more than 3 characters away); punctuation and a
 * token timed like the one before extend the previous span. Fewer than half matched: no spans.
 */
export function wordSpans(cue: CaptionCue): WordSpan[] {
  const joined = cue.lines.join("\n");
  const tokens = cue.tokens.filter((t) => t.kind !== "space" && t.text.trim() !== "");
  if (tokens.length === 0) return [];
  interface Raw {
    start: number;
    end: number;
    from: number;
    to: number;
  }
  const raw: Raw[] = [];
  let pos = 0;
  let matched = 0;
  let previous: CaptionToken | undefined;
  for (const token of tokens) {
    const text = token.text.trim();
    const at = joined.indexOf(text, pos);
    if (at < 0) continue;
    const between = joined.slice(pos, at).replace(/\s/g, "").length;
    if (between > SKIP_LIMIT) continue;
    matched += 1;
    pos = at + text.length;
    const last = raw[raw.length - 1];
    const extends_ =
      last &&
      (token.kind === "punct" ||
        (previous !== undefined && previous.start === token.start && previous.end === token.end));
    if (extends_) {
      last.to = pos;
      last.end = Math.max(last.end, token.end);
    } else raw.push({ start: token.start, end: token.end, from: at, to: pos });
    previous = token;
  }
  if (matched * 2 < tokens.length) return [];

  const lineStarts: number[] = [];
  let offset = 0;
  for (const line of cue.lines) {
    lineStarts.push(offset);
    offset += line.length + 1;
  }
  const bounds = cue.lines.map(graphemeBounds);
  return raw.map((span) => {
    const parts: SpanPart[] = [];
    cue.lines.forEach((line, i) => {
      const a = Math.max(span.from, lineStarts[i]!) - lineStarts[i]!;
      const b = Math.min(span.to, lineStarts[i]! + line.length) - lineStarts[i]!;
      if (b <= a) return;
      const edges = bounds[i]!;
      const from = [...edges].reverse().find((e) => e <= a) ?? 0;
      const to = edges.find((e) => e >= b) ?? line.length;
      parts.push({ line: i, from, to });
    });
    return { start: span.start, end: span.end, parts };
  });
}

export interface StateOptions {
  /** Entrance animations (and word pops and reveal fades) play. */
  entrance: boolean;
  /** The pill slides from word to word. */
  slide: boolean;
}

const FULL: StateOptions = { entrance: true, slide: true };

function typewriterSec(cue: CaptionCue): number {
  return Math.min(0.6, Math.max(0.05, 0.6 * (cue.end - cue.start)));
}

/** The state of a cue at time `t` (numbers rounded to 0.001). */
export function captionState(
  cue: CaptionCue,
  look: Pick<CaptionLook, "animation" | "emphasis">,
  spans: readonly WordSpan[],
  t: number,
  opts: StateOptions = FULL,
): CaptionState {
  const s: CaptionState = {
    scale: 1,
    dy: 0,
    alpha: 1,
    active: -1,
    from: -1,
    slide: 0,
    spoken: 0,
    pop: 1,
    shown: spans.length,
    fade: 1,
    typed: 1,
  };
  const r = t - cue.start;
  const anim = look.animation;
  if (opts.entrance) {
    if (anim === "pop" && r < ENTRANCE_SEC.pop) {
      const p = clamp01(r / ENTRANCE_SEC.pop);
      s.scale = 0.5 + 0.5 * backEase(p, 2.4);
      s.alpha = Math.min(1, 2.5 * p);
    } else if (anim === "spring" && r < ENTRANCE_SEC.spring) {
      s.dy = (1 - springResponse(Math.max(0, r))) * 0.45;
      s.alpha = clamp01(r / 0.08);
    } else if (anim === "slideup" && r < ENTRANCE_SEC.slideup) {
      const p = clamp01(r / ENTRANCE_SEC.slideup);
      s.dy = (1 - easeOutCubic(p)) * 0.9;
      s.alpha = Math.min(1, 1.6 * p);
    } else if (anim === "typewriter") {
      const d = typewriterSec(cue);
      if (r < d) s.typed = clamp01(r / d);
    }
  }
  const karaoke = look.emphasis === "karaoke";
  if ((isWordAnimation(anim) || karaoke) && spans.length > 0) {
    let active = -1;
    spans.forEach((span, i) => {
      if (span.start <= t + 1e-6) active = i;
    });
    s.active = active;
    if (karaoke) s.spoken = active + 1;
    if (anim === "wordpop" && opts.entrance && active >= 0) {
      const q = t - spans[active]!.start;
      if (q >= 0 && q < WORD_POP_SEC) s.pop = 1 + 0.3 * (1 - easeOutCubic(q / WORD_POP_SEC));
    }
    if (anim === "reveal") {
      s.shown = Math.max(1, active + 1);
      if (opts.entrance) {
        const newest = spans[s.shown - 1]!;
        const from = Math.max(cue.start, newest.start);
        s.fade = easeOutCubic(clamp01((t - from) / REVEAL_FADE_SEC));
      }
      s.active = -1;
    }
    if (anim === "word" || anim === "pill") {
      s.from = active;
      s.slide = 1;
      if (anim === "pill" && opts.slide && active > 0) {
        const q = t - spans[active]!.start;
        if (q >= 0 && q < PILL_SLIDE_SEC) {
          s.from = active - 1;
          s.slide = easeOutCubic(q / PILL_SLIDE_SEC);
        }
      }
    }
  } else if (!karaoke) s.active = -1;
  for (const k of Object.keys(s) as (keyof CaptionState)[]) s[k] = round3(s[k]);
  return s;
}

function sameState(a: CaptionState, b: CaptionState): boolean {
  return (Object.keys(a) as (keyof CaptionState)[]).every((k) => a[k] === b[k]);
}

/** Whether the look changes a cue over time at all. */
export function isAnimated(look: Pick<CaptionLook, "animation" | "emphasis">): boolean {
  return (
    isEntrance(look.animation) || isWordAnimation(look.animation) || look.emphasis === "karaoke"
  );
}

/**
 * The runs of equal states of a cue at a frame rate: time points at the cue's edges, every frame
 * of an entrance and of each word's transition and every word start; each interval's state is
 * taken just after its start, and an equal state touching the last run extends it.
 */
export function stateRuns(
  cue: CaptionCue,
  look: Pick<CaptionLook, "animation" | "emphasis">,
  spans: readonly WordSpan[],
  fps: number,
  opts: StateOptions = FULL,
): StateRun[] {
  if (!isAnimated(look) || !(cue.end > cue.start)) return [];
  const step = 1 / Math.max(1, fps);
  const points: number[] = [cue.start, cue.end];
  const anim = look.animation;
  const addSteps = (from: number, duration: number): void => {
    const n = Math.ceil(duration / step - 1e-9);
    for (let k = 0; k <= n; k++) points.push(from + k * step);
  };
  if (opts.entrance && isEntrance(anim)) {
    const duration =
      anim === "typewriter" ? typewriterSec(cue) : ENTRANCE_SEC[anim as keyof typeof ENTRANCE_SEC];
    addSteps(cue.start, duration);
  }
  if (isWordAnimation(anim) || look.emphasis === "karaoke") {
    spans.forEach((span, i) => {
      points.push(span.start);
      if (anim === "pill" && opts.slide && i > 0) addSteps(span.start, PILL_SLIDE_SEC);
      if (anim === "wordpop" && opts.entrance) addSteps(span.start, WORD_POP_SEC);
      if (anim === "reveal" && opts.entrance)
        addSteps(Math.max(cue.start, span.start), REVEAL_FADE_SEC);
    });
  }
  const sorted = [
    ...new Set(points.filter((p) => p >= cue.start - 1e-9 && p <= cue.end + 1e-9).map(round3)),
  ].sort((a, b) => a - b);
  const runs: StateRun[] = [];
  for (let i = 0; i + 1 < sorted.length; i++) {
    const a = sorted[i]!;
    const b = sorted[i + 1]!;
    if (b - a <= 0.0005) continue;
    const state = captionState(cue, look, spans, a + Math.min((b - a) / 2, step / 2), opts);
    const last = runs[runs.length - 1];
    if (last && Math.abs(last.end - a) < 1e-9 && sameState(last.state, state)) last.end = b;
    else runs.push({ start: a, end: b, state });
  }
  return runs;
}

export interface BudgetLevel {
  level: 0 | 1 | 2 | 3;
  fps: number;
  opts: StateOptions;
}

/** The first level whose images fit the budget (level 3: one still image per cue). */
export function captionBudget(
  cues: readonly CaptionCue[],
  look: Pick<CaptionLook, "animation" | "emphasis">,
  spans: readonly (readonly WordSpan[])[],
  rate: number,
  budget = IMAGE_BUDGET,
): BudgetLevel {
  const still: BudgetLevel = { level: 3, fps: rate, opts: { entrance: false, slide: false } };
  if (!isAnimated(look)) return still;
  const levels: BudgetLevel[] = [
    { level: 0, fps: rate, opts: { entrance: true, slide: true } },
    { level: 1, fps: Math.min(rate, 15), opts: { entrance: true, slide: true } },
    { level: 2, fps: rate, opts: { entrance: false, slide: false } },
  ];
  for (const level of levels) {
    let total = 0;
    for (let i = 0; i < cues.length && total <= budget; i++) {
      const runs = stateRuns(cues[i]!, look, spans[i] ?? [], level.fps, level.opts);
      total += runs.length > 0 ? runs.length : 1;
    }
    if (total <= budget) return level;
  }
  return still;
}
