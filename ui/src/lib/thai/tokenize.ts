// Tokenising mixed Thai, Latin and numeric text, and joining tokens back into readable text.

import type { Token, TokenKind } from "./types";

let segmenter: Intl.Segmenter | undefined;
let clusterSegmenter: Intl.Segmenter | undefined;

function thaiSegmenter(): Intl.Segmenter {
  segmenter ??= new Intl.Segmenter("th", { granularity: "word" });
  return segmenter;
}

function graphemeSegmenter(): Intl.Segmenter {
  clusterSegmenter ??= new Intl.Segmenter("th", { granularity: "grapheme" });
  return clusterSegmenter;
}

const SPACE_RE = /\s+/y;
const NUMBER_RE = /[0-9\u0E50-\u0E59]+(?:[.,:][0-9\u0E50-\u0E59]+)*%?/y;
/** A Latin word keeps its trailing plus signs: "C++", "Disney+", "PA++++". */
const LATIN_RE = /[A-Za-z0-9\u00C0-\u024F]+(?:['\u2019&+.-][A-Za-z0-9\u00C0-\u024F]+)*\+*/y;
/** Thai letters, vowels and marks; Thai digits are read as numbers. */
const THAI_RUN_RE = /[\u0E00-\u0E4F\u0E5A-\u0E7F]+/y;
const THAI_ONLY_RE = /^[\u0E00-\u0E7F]+$/;
const LETTER_RE = /[A-Za-z\u00C0-\u024F]/;
const DIGIT_RE = /[0-9\u0E50-\u0E59]/;
const MAIYAMOK = "ๆ";
/**
 * Thai abbreviations written with full stops. Cut at its stops, "ค.ศ." leaves a lone letter that
 * the segmenter glues to the word before ("ซากุระค"), so each is one token. Those with one stop
 * only count after a non-Thai character, where no longer word can end in them.
 */
const THAI_ABBREVIATIONS: readonly string[] = [
  "พ.ศ.",
  "ค.ศ.",
  "ร.ศ.",
  "จ.ศ.",
  "ม.ค.",
  "ก.พ.",
  "มี.ค.",
  "เม.ย.",
  "พ.ค.",
  "มิ.ย.",
  "ก.ค.",
  "ส.ค.",
  "ก.ย.",
  "ต.ค.",
  "พ.ย.",
  "ธ.ค.",
  "ร.ร.",
  "ร.พ.",
  "ส.ส.",
  "ส.ว.",
  "ผศ.ดร.",
  "รศ.ดร.",
  "ศ.ดร.",
  "ดร.",
  "ผศ.",
  "รศ.",
  "นพ.",
  "พญ.",
  "กทม.",
]
  .slice()
  .sort((a, b) => b.length - a.length);
const THAI_CHAR_RE = /[\u0E00-\u0E7F]/;

/** Start → end of each abbreviation in a text. */
function abbreviationSpans(text: string): Map<number, number> {
  const out = new Map<number, number>();
  if (!text.includes(".")) return out;
  for (const a of THAI_ABBREVIATIONS) {
    const oneStop = a.indexOf(".") === a.length - 1;
    for (let k = text.indexOf(a); k >= 0; k = text.indexOf(a, k + 1)) {
      if (oneStop && k > 0 && THAI_CHAR_RE.test(text[k - 1]!)) continue;
      const end = k + a.length;
      let inside = false;
      for (const [s, e] of out) if (k < e && end > s) inside = true;
      if (!inside) out.set(k, end);
    }
  }
  return out;
}

function sticky(re: RegExp, text: string, at: number): string | null {
  re.lastIndex = at;
  const m = re.exec(text);
  return m ? m[0] : null;
}

function thaiKeepTerms(keepTerms: readonly string[] | undefined): string[] {
  if (!keepTerms || keepTerms.length === 0) return [];
  const terms = new Set<string>();
  for (const raw of keepTerms) {
    const t = raw.trim();
    if (t && THAI_ONLY_RE.test(t)) terms.add(t);
  }
  return [...terms].sort((a, b) => b.length - a.length);
}

function segmentPlain(run: string, out: string[]): void {
  if (!run) return;
  for (const s of thaiSegmenter().segment(run)) {
    const seg = s.segment;
    // After a blank the segmenter hands ๆ over together with the next word ("ๆเลย"); the mark
    // belongs to the word before, so it is cut off here and glued back by `tokenize`.
    let marks = 0;
    while (seg[marks] === MAIYAMOK) marks++;
    if (marks === 0 || marks === seg.length) {
      out.push(seg);
      continue;
    }
    out.push(seg.slice(0, marks));
    segmentPlain(seg.slice(marks), out);
  }
}

function segmentWithTerms(run: string, terms: readonly string[]): string[] {
  const out: string[] = [];
  let pos = 0;
  while (pos < run.length) {
    let at = -1;
    let term = "";
    // Terms are sorted longest first, so the first term found at the earliest place wins.
    for (const t of terms) {
      const k = run.indexOf(t, pos);
      if (k >= 0 && (at < 0 || k < at)) {
        at = k;
        term = t;
      }
    }
    if (at < 0) {
      segmentPlain(run.slice(pos), out);
      break;
    }
    segmentPlain(run.slice(pos, at), out);
    out.push(term);
    pos = at + term.length;
  }
  return out;
}

/** Cuts a run of Thai text into words; keep-terms found in it stay whole. */
export function segmentThai(run: string, keepTerms?: readonly string[]): string[] {
  return segmentWithTerms(run, thaiKeepTerms(keepTerms));
}

/**
 * Tokens exactly as they lie in the text (no gluing of ๆ): `text` is always
 * `source.slice(index, index + text.length)`.
 */
export function rawTokens(text: string, keepTerms?: readonly string[]): Token[] {
  const terms = thaiKeepTerms(keepTerms);
  const abbreviations = abbreviationSpans(text);
  const out: Token[] = [];
  let i = 0;
  const push = (t: string, kind: TokenKind) => {
    out.push({ text: t, index: i, kind });
    i += t.length;
  };
  while (i < text.length) {
    const ch = text[i]!;
    const space = sticky(SPACE_RE, text, i);
    if (space) {
      push(space, "space");
      continue;
    }
    if (DIGIT_RE.test(ch)) {
      const num = sticky(NUMBER_RE, text, i)!;
      const latin = sticky(LATIN_RE, text, i);
      // "4K" or "2nd" is one Latin word, "1,500%" a number.
      if (latin && latin.length > num.length && LETTER_RE.test(latin)) push(latin, "latin");
      else push(num, "number");
      continue;
    }
    if (LETTER_RE.test(ch)) {
      push(sticky(LATIN_RE, text, i)!, "latin");
      continue;
    }
    const abbreviation = abbreviations.get(i);
    if (abbreviation !== undefined) {
      push(text.slice(i, abbreviation), "thai");
      continue;
    }
    let run = sticky(THAI_RUN_RE, text, i);
    if (run) {
      for (const s of abbreviations.keys())
        if (s > i && s < i + run.length) run = run.slice(0, s - i);
      for (const seg of segmentWithTerms(run, terms)) push(seg, "thai");
      continue;
    }
    const cp = text.codePointAt(i)!;
    push(String.fromCodePoint(cp), "punct");
  }
  return wholeClusters(text, out);
}

/**
 * Joins tokens so that every token starts and ends on a user-perceived character's edge: an
 * emoji family, a skin tone, a flag or a keycap is several code points, and a cut between them
 * would put a stray joiner or half a flag on a caption line. A keep-term that ends before a
 * consonant's tone mark takes the mark with it likewise.
 */
function wholeClusters(text: string, tokens: Token[]): Token[] {
  if (tokens.length < 2) return tokens;
  const edges = new Set<number>();
  for (const part of graphemeSegmenter().segment(text)) edges.add(part.index);
  const out: Token[] = [];
  for (const t of tokens) {
    const prev = out[out.length - 1];
    if (prev && !edges.has(t.index)) {
      const kind = prev.kind === "space" ? t.kind : prev.kind;
      out[out.length - 1] = { ...prev, text: prev.text + t.text, kind };
      continue;
    }
    out.push(t);
  }
  return out;
}

/**
 * Splits text into space, Thai word, number, Latin word and punctuation tokens. Thai runs are cut
 * by the platform's word segmenter, keep-terms (longest first) stay whole, and the repetition
 * mark ๆ is glued to the word before it (a space between them is dropped).
 */
export function tokenize(text: string, keepTerms?: readonly string[]): Token[] {
  const raw = rawTokens(text, keepTerms);
  const out: Token[] = [];
  for (const t of raw) {
    if (t.text.startsWith(MAIYAMOK)) {
      let k = out.length - 1;
      if (k >= 0 && out[k]!.kind === "space" && k > 0) k--;
      const prev = out[k];
      if (prev && prev.kind !== "space") {
        out.length = k + 1;
        out[k] = { ...prev, text: prev.text + t.text };
        continue;
      }
    }
    out.push(t);
  }
  return out;
}

function latinOrNumber(kind: TokenKind): boolean {
  return kind === "latin" || kind === "number";
}

/** Whether a blank belongs between two neighbouring non-space tokens. */
export function needsSpace(prev: TokenKind, next: TokenKind, nextText: string): boolean {
  if (nextText.startsWith(MAIYAMOK)) return false;
  if (latinOrNumber(prev) && latinOrNumber(next)) return true;
  return (prev === "thai" && latinOrNumber(next)) || (latinOrNumber(prev) && next === "thai");
}

/**
 * Joins tokens into text: white space becomes one blank, Latin words and numbers are kept apart,
 * and Thai is kept apart from Latin and digits; the result is trimmed.
 */
export function joinTokens(tokens: readonly Pick<Token, "text" | "kind">[]): string {
  let out = "";
  let prev: TokenKind | null = null;
  let pendingSpace = false;
  for (const t of tokens) {
    if (t.kind === "space" || t.text.trim() === "") {
      pendingSpace = out.length > 0;
      continue;
    }
    const glue = t.text.startsWith(MAIYAMOK);
    if (!glue && prev !== null && (pendingSpace || needsSpace(prev, t.kind, t.text))) out += " ";
    out += t.text;
    prev = t.kind;
    pendingSpace = false;
  }
  return out;
}

const DOUBLED_MARK = /([\u0E31\u0E34-\u0E3A\u0E47-\u0E4E])\1+/g;
const CJK_PUNCT = /[。、，．]/g;
const LOOSE_COMMA = /(?<![0-9]),|,(?![0-9])/g;

/**
 * Joins like `joinTokens`, and also collapses doubled Thai marks, drops CJK punctuation and
 * commas that are not inside a number.
 */
export function cleanText(text: string): string {
  const prepared = text
    .replace(DOUBLED_MARK, "$1")
    .replace(CJK_PUNCT, " ")
    .replace(LOOSE_COMMA, " ");
  return joinTokens(tokenize(prepared));
}

/** The last Thai, Latin or number token of a text, lower-cased for Latin. */
export function lastWordToken(text: string): string | undefined {
  const tokens = tokenize(text);
  for (let i = tokens.length - 1; i >= 0; i--) {
    const t = tokens[i]!;
    if (t.kind === "thai" || t.kind === "latin" || t.kind === "number") return t.text.toLowerCase();
  }
  return undefined;
}
