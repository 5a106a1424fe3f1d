// The clip's speech cut into timed segments for dubbing, each with the length a translation may
// have; the measure of a translation's length; the fingerprint of the storyboard the segments
// were made from; and the glossary of the channel's terms.
import { graphemes } from "../thai/graphemes";
import { keepTerms, parseCorrections } from "../review/vocabulary";
import type { Channel } from "../project/types";
import type { DubLanguage } from "./languages";

export interface DubWord {
  text: string;
  /** Output seconds. */
  start: number;
  end: number;
  type?: string;
  /** The caption group the word belongs to; segments never cross groups. */
  group?: string | number;
}

export interface DubSegment {
  /** "s1", "s2", … */
  id: string;
  start: number;
  end: number;
  /** The Thai text. */
  source: string;
  /** The translation. */
  text: string;
  /** The longest the translation may be, in units. */
  budget: number;
}

export interface SegmentOptions {
  gapSec: number;
  maxSec: number;
  softGapSec: number;
  hardMaxSec: number;
  minSec: number;
  joinGapSec: number;
}

export const SEGMENT_DEFAULTS: SegmentOptions = {
  gapSec: 0.45,
  maxSec: 7,
  softGapSec: 0.15,
  hardMaxSec: 11,
  minSec: 1.2,
  joinGapSec: 0.8,
};

const BUDGET_SHARE = 0.92;
const OVER_SHARE = 1.15;
const r3 = (t: number) => Math.round(t * 1000) / 1000;

/** max(2, floor(units per second × seconds × 0.92)). */
export function segmentBudget(seconds: number, language: DubLanguage): number {
  return Math.max(2, Math.floor(language.unitsPerSec * seconds * BUDGET_SHARE));
}

/** Graphemes of the text without punctuation and symbols; blanks only in spaced languages. */
export function textUnits(text: string, language: DubLanguage): number {
  const clean = text.normalize("NFC").replace(/\s+/g, " ").trim();
  let n = 0;
  for (const g of graphemes(clean)) {
    if (/^\s+$/.test(g)) {
      if (language.spaced) n += 1;
      continue;
    }
    if (/^[\p{P}\p{S}]+$/u.test(g)) continue;
    n += 1;
  }
  return n;
}

/** A translation over ceil(budget × 1.15) units is too long. */
export function tooLong(text: string, budget: number, language: DubLanguage): boolean {
  return textUnits(text, language) > Math.ceil(budget * OVER_SHARE);
}

const LATIN_OR_DIGIT = /[A-Za-z0-9]/;

/** The words joined; a blank only where a Latin letter or digit meets a word, or one began with a blank. */
function joinSource(words: readonly DubWord[]): string {
  let out = "";
  for (const w of words) {
    const text = w.text.trim();
    if (!text) continue;
    // A single character (a mark, a digit of a number said apart) is never set apart.
    const needs =
      out !== "" &&
      [...text].length > 1 &&
      (/^\s/.test(w.text) ||
        LATIN_OR_DIGIT.test(out[out.length - 1]!) ||
        LATIN_OR_DIGIT.test(text[0]!));
    out += (needs ? " " : "") + text;
  }
  return out;
}

interface Draft {
  words: DubWord[];
  group: string | number | undefined;
}

const length = (d: Draft) => d.words[d.words.length - 1]!.end - d.words[0]!.start;

/** The clip's words cut into segments for dubbing. */
export function dubSegments(
  words: readonly DubWord[],
  language: DubLanguage,
  options: Partial<SegmentOptions> = {},
): DubSegment[] {
  const o = { ...SEGMENT_DEFAULTS, ...options };
  const spoken = words
    .filter((w) => (w.type === undefined || w.type === "word") && w.text.trim() && w.end > w.start)
    .sort((a, b) => a.start - b.start);
  const drafts: Draft[] = [];
  for (const w of spoken) {
    const current = drafts[drafts.length - 1];
    if (current) {
      const last = current.words[current.words.length - 1]!;
      const gap = w.start - last.end;
      const span = w.end - current.words[0]!.start;
      const split =
        gap >= o.gapSec ||
        w.group !== current.group ||
        (span > o.maxSec && gap >= o.softGapSec) ||
        span > o.hardMaxSec;
      if (!split) {
        current.words.push(w);
        continue;
      }
    }
    drafts.push({ words: [w], group: w.group });
  }

  // Short segments join a close neighbour of the same group when the result stays short enough.
  for (let i = 0; i < drafts.length; i++) {
    const d = drafts[i]!;
    if (length(d) >= o.minSec) continue;
    const prev = drafts[i - 1];
    const next = drafts[i + 1];
    const gapPrev = prev ? d.words[0]!.start - prev.words[prev.words.length - 1]!.end : Infinity;
    const gapNext = next ? next.words[0]!.start - d.words[d.words.length - 1]!.end : Infinity;
    const fits = (other: Draft | undefined, gap: number, before: boolean) =>
      other !== undefined &&
      other.group === d.group &&
      gap < o.joinGapSec &&
      (before
        ? d.words[d.words.length - 1]!.end - other.words[0]!.start
        : other.words[other.words.length - 1]!.end - d.words[0]!.start) <= o.hardMaxSec;
    if (fits(prev, gapPrev, true) && (gapPrev <= gapNext || !fits(next, gapNext, false))) {
      prev!.words.push(...d.words);
      drafts.splice(i, 1);
      i -= 1;
    } else if (fits(next, gapNext, false)) {
      next!.words.unshift(...d.words);
      drafts.splice(i, 1);
      i -= 1;
    }
  }

  return drafts.map((d, i) => {
    const start = r3(d.words[0]!.start);
    const end = r3(d.words[d.words.length - 1]!.end);
    return {
      id: `s${i + 1}`,
      start,
      end,
      source: joinSource(d.words),
      text: "",
      budget: segmentBudget(end - start, language),
    };
  });
}

/** The budget of a free text of estimated seconds: at least 6, at least 12.5 characters a second. */
export function freeTextBudget(seconds: number, language: DubLanguage): number {
  return Math.max(6, segmentBudget(seconds, language), Math.floor(12.5 * seconds));
}

/** The storyboard's fingerprint: "{length base 36}-{djb2 base 36}" of its ranges. */
export function storyboardFingerprint(
  plans: readonly { ranges: readonly { source: string; start: number; end: number }[] }[],
): string {
  const text = plans
    .flatMap((p) => p.ranges)
    .map((r) => `${r.source}:${r.start.toFixed(3)}-${r.end.toFixed(3)}`)
    .join("|");
  let h = 5381;
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 33) + text.charCodeAt(i)) >>> 0;
  return `${text.length.toString(36)}-${h.toString(36)}`;
}

export interface GlossaryTerm {
  term: string;
  /** Thai spellings the channel's corrections map to the term. */
  heardAs: string[];
}

const MAX_TERMS = 60;
const MAX_TERM_CHARS = 40;
const THAI = /[\u0E00-\u0E7F]/;

/**
 * The channel's terms not written in Thai (at most 60, each at most 40 characters), with the
 * Thai forms its corrections map to them; a term only reached through a Thai form is listed
 * when that form occurs in the clip.
 */
export function dubGlossary(channel: Channel | null | undefined, clipText: string): GlossaryTerm[] {
  if (!channel) return [];
  const corrections = parseCorrections(channel.profile?.bannedWords ?? "");
  // The name and the vocabulary name terms directly; the rest come only through corrections.
  const direct = new Set(
    keepTerms({ ...channel, profile: { ...channel.profile, bannedWords: "" } }),
  );
  const out: GlossaryTerm[] = [];
  for (const term of keepTerms(channel)) {
    if (THAI.test(term) || [...term].length > MAX_TERM_CHARS) continue;
    const heardAs = [
      ...new Set(
        corrections.filter((c) => c.written === term && THAI.test(c.spoken)).map((c) => c.spoken),
      ),
    ];
    if (!direct.has(term) && !heardAs.some((form) => clipText.includes(form))) continue;
    out.push({ term, heardAs });
    if (out.length >= MAX_TERMS) break;
  }
  return out;
}

/** The glossary terms a segment's Thai contains (the term itself or a Thai form of it). */
export function termsIn(source: string, glossary: readonly GlossaryTerm[]): string[] {
  const lower = source.toLowerCase();
  return glossary
    .filter(
      (g) => lower.includes(g.term.toLowerCase()) || g.heardAs.some((f) => source.includes(f)),
    )
    .map((g) => g.term);
}
