// Filler words ("เอ่อ", "แบบว่า" …), "let me redo that" markers and laughter.

import { textLength } from "./chars";
import {
  AMBIGUOUS_FILLERS,
  DEFAULT_FILLERS,
  ENDING_PARTICLES,
  FILLER_COMPOUNDS,
  FILLER_GUARDS,
  FILLER_VARIANTS,
  REDO_MARKERS,
} from "./lists";
import { rawTokens } from "./tokenize";
import type { FillerMatch, FillerOptions, Token, Word, WordFillerMatch } from "./types";
import { wordType } from "./words";

/** A drawn-out last letter may repeat this many extra times ("เอออออ"). */
const MAX_ELONGATION = 8;
/** "แบบบบ นี้": a drawn-out แบบ before นี้/เนี้ย/นั้น is hesitation, not "like this". */
const LONG_BAEP = /แบบบ+\s*(?:นี้|เนี้ย|นั้น)/y;
const COMBINING_NEXT = /^[\u0E31\u0E34-\u0E3A\u0E47-\u0E4E]/;
/** A silence between two timed words at least this long is a pause. */
export const FILLER_PAUSE_SEC = 0.2;

interface Candidate {
  text: string;
  filler: string;
}

function candidates(fillers: readonly string[], variants: boolean): Candidate[] {
  const seen = new Map<string, string>();
  const add = (text: string, filler: string): void => {
    const t = text.trim().toLowerCase();
    if (t && !seen.has(t)) seen.set(t, filler);
  };
  for (const f of fillers) add(f, f);
  if (variants) for (const f of fillers) for (const v of FILLER_VARIANTS[f] ?? []) add(v, f);
  return [...seen]
    .map(([text, filler]) => ({ text, filler }))
    .sort((a, b) => b.text.length - a.text.length);
}

function guardFollows(text: string, at: number, guards: readonly string[] | undefined): boolean {
  if (!guards || guards.length === 0) return false;
  let i = at;
  while (i < text.length && /\s/.test(text[i]!)) i++;
  return guards.some((g) => g !== "" && text.startsWith(g, i));
}

/**
 * Places in a text where the speaker pauses: its edges, punctuation, and blanks between Thai
 * words (a blank next to a Latin word or a number is only how Thai is typed around them).
 */
function textPauses(text: string, tokens: readonly Token[]): Set<number> {
  const out = new Set<number>([0, text.length]);
  tokens.forEach((t, i) => {
    const end = t.index + t.text.length;
    if (t.kind === "punct") {
      out.add(t.index);
      out.add(end);
    } else if (t.kind === "space") {
      const typed = (k: Token | undefined) => k?.kind === "latin" || k?.kind === "number";
      if (!typed(tokens[i - 1]) && !typed(tokens[i + 1])) {
        out.add(t.index);
        out.add(end);
      }
    }
  });
  return out;
}

/** Whether a match lies partly inside a word that holds it ("ออก|แบบ", "แบบ|ฟอร์ม"). */
function inCompound(hay: string, start: number, end: number): boolean {
  for (const c of FILLER_COMPOUNDS) {
    let k = hay.indexOf(c, Math.max(0, start - c.length + 1));
    while (k >= 0 && k < end) {
      if (!(k >= start && k + c.length <= end)) return true;
      k = hay.indexOf(c, k + 1);
    }
  }
  return false;
}

/**
 * Core matcher over a text and its tokens (token edges are the only places a filler may end);
 * `pauses` adds the places where the timings show a silence.
 */
function matchFillers(
  text: string,
  tokens: readonly Token[],
  opts: FillerOptions,
  pauses: ReadonlySet<number> = new Set(),
): FillerMatch[] {
  const fillers = opts.fillers ?? DEFAULT_FILLERS;
  if (fillers.length === 0 || !text) return [];
  const variants = opts.variants !== false;
  const guards = opts.guards ?? FILLER_GUARDS;
  const cands = candidates(fillers, variants);
  const lower = text.toLowerCase();
  const hay = lower.length === text.length ? lower : text;
  const ends = new Set<number>([text.length]);
  for (const t of tokens) ends.add(t.index + t.text.length);
  const baep = variants && fillers.includes("แบบ");
  const paused = textPauses(text, tokens);
  for (const p of pauses) paused.add(p);
  /** A spelling that is also a word must stand apart as a hesitation, unless drawn out. */
  const hesitates = (c: Candidate, start: number, end: number): boolean => {
    const rule = AMBIGUOUS_FILLERS[c.text];
    if (!rule || opts.judged || end > start + c.text.length) return true;
    return paused.has(end) && (rule === "after" || paused.has(start));
  };

  const out: FillerMatch[] = [];
  let done = 0;
  for (const tok of tokens) {
    const s = tok.index;
    if (tok.kind === "space" || s < done) continue;
    let found: FillerMatch | null = null;
    if (baep) {
      LONG_BAEP.lastIndex = s;
      const m = LONG_BAEP.exec(hay);
      // The segmenter cuts drawn-out letters unpredictably ("แบบ|บ|บนี้"), so this pattern only
      // has to end outside a character cluster.
      if (m && !COMBINING_NEXT.test(hay[s + m[0].length] ?? "")) {
        found = {
          start: s,
          end: s + m[0].length,
          text: text.slice(s, s + m[0].length),
          filler: "แบบ",
        };
      }
    }
    for (const c of found ? [] : cands) {
      if (!hay.startsWith(c.text, s)) continue;
      const base = s + c.text.length;
      let longest = base;
      if (variants) {
        const last = c.text[c.text.length - 1]!;
        while (longest - base < MAX_ELONGATION && hay[longest] === last) longest++;
      }
      let end = -1;
      for (let e = longest; e >= base; e--) {
        if (ends.has(e)) {
          end = e;
          break;
        }
      }
      if (end < 0 || guardFollows(hay, end, guards[c.filler])) continue;
      if (!hesitates(c, s, end)) continue;
      found = { start: s, end, text: text.slice(s, end), filler: c.filler };
      break;
    }
    if (found && inCompound(hay, found.start, found.end)) found = null;
    if (found) {
      out.push(found);
      done = found.end;
    }
  }
  return out;
}

/**
 * Fillers in a text. At every token start the fillers and their spellings are tried longest
 * first; a match must end where a token ends, and a filler followed by one of its guard words
 * ("แบบนี้") is not one.
 */
export function findFillers(text: string, opts: FillerOptions = {}): FillerMatch[] {
  return matchFillers(text, rawTokens(text), opts);
}

const LATIN_EDGE = /[A-Za-z0-9\u00C0-\u024F]/;
/** The last character of a Latin word, its plus signs included ("SPF50+" then "PA"). */
const LATIN_WORD_END = /[A-Za-z0-9\u00C0-\u024F+]/;

/** The text with its fillers cut out and blanks collapsed. */
export function removeFillers(text: string, opts: FillerOptions = {}): string {
  const matches = findFillers(text, opts);
  if (matches.length === 0) return text.replace(/\s+/g, " ").trim();
  let out = "";
  let at = 0;
  for (const m of matches) {
    out += text.slice(at, m.start);
    // Thai closes up over the cut; two Latin words or numbers must stay apart.
    if (LATIN_EDGE.test(out[out.length - 1] ?? "") && LATIN_EDGE.test(text[m.end] ?? ""))
      out += " ";
    at = m.end;
  }
  out += text.slice(at);
  return out.replace(/\s+/g, " ").trim();
}

export interface WordStream {
  /** The spoken words read as one text. */
  text: string;
  /** Tokens of the text, cut at every word edge. */
  tokens: Token[];
  /** Where each spoken word lies in the text. */
  spans: { word: number; start: number; end: number }[];
  /** Places between two words where the speaker paused (a silence, a blank or a sound). */
  pauses: number[];
}

/**
 * The spoken words as one text: no blank between words except between two Latin words (or
 * numbers), and one where a sound lies between two words when `separateSounds` is on.
 */
export function wordStream(
  words: readonly { text: string; type?: string | null; start?: number; end?: number }[],
  separateSounds = true,
): WordStream {
  let text = "";
  const tokens: Token[] = [];
  const spans: WordStream["spans"] = [];
  const pauses: number[] = [];
  const blank = (): void => {
    tokens.push({ text: " ", index: text.length, kind: "space" });
    text += " ";
  };
  let lastEnd: number | undefined;
  // A sound between two words is a pause; a written blank is one only between Thai words, as in
  // a text (a blank before a Latin word or a number is only how Thai is typed around it).
  let sound = false;
  let blankBetween = false;
  for (let i = 0; i < words.length; i++) {
    const w = words[i]!;
    const type = wordType(w);
    if (type === "audio_event") {
      sound = true;
      if (separateSounds && text && !text.endsWith(" ")) blank();
      continue;
    }
    if (type !== "word") {
      blankBetween = true;
      continue;
    }
    const t = w.text.trim();
    if (!t) continue;
    const silent =
      lastEnd !== undefined &&
      Number.isFinite(w.start) &&
      (w.start as number) - lastEnd >= FILLER_PAUSE_SEC - 1e-9;
    const typed =
      text !== "" && (LATIN_EDGE.test(text[text.length - 1]!) || LATIN_EDGE.test(t[0]!));
    if (text && (sound || silent || (blankBetween && !typed))) pauses.push(text.length);
    sound = false;
    blankBetween = false;
    lastEnd = Number.isFinite(w.end) ? w.end : undefined;
    if (text && LATIN_WORD_END.test(text[text.length - 1]!) && LATIN_EDGE.test(t[0]!)) blank();
    const at = text.length;
    for (const tok of rawTokens(t)) tokens.push({ ...tok, index: tok.index + at });
    text += t;
    spans.push({ word: i, start: at, end: text.length });
  }
  return { text, tokens, spans, pauses };
}

/** Fillers in a word stream (positions in `stream.text`). */
export function findStreamFillers(stream: WordStream, opts: FillerOptions = {}): FillerMatch[] {
  return matchFillers(stream.text, stream.tokens, opts, new Set(stream.pauses));
}

/**
 * Fillers in the spoken words of a transcript. The words are read as one text (so "แบบ" + "ว่า"
 * is found), each word's edges counting as token edges. A match is `full` when it covers its
 * words exactly, and partial when it is only a piece of a longer word.
 */
export function findWordFillers(
  words: readonly Word[],
  opts: FillerOptions = {},
): WordFillerMatch[] {
  const stream = wordStream(words);
  const { spans } = stream;
  const out: WordFillerMatch[] = [];
  for (const m of findStreamFillers(stream, opts)) {
    const covered = spans.filter((s) => s.start < m.end && s.end > m.start);
    if (covered.length === 0) continue;
    const first = covered[0]!;
    const last = covered[covered.length - 1]!;
    out.push({
      ...m,
      firstWord: first.word,
      lastWord: last.word,
      full: m.start === first.start && m.end === last.end,
      startSec: words[first.word]!.start,
      endSec: words[last.word]!.end,
    });
  }
  return out;
}

const MARKERS = [...new Set(REDO_MARKERS.map((m) => m.replace(/\s+/g, "")))].sort(
  (a, b) => b.length - a.length,
);

/** The redo marker that a text contains (spaces ignored), if any. */
export function findRedoMarker(text: string): string | null {
  const compact = text.replace(/\s+/g, "");
  return MARKERS.find((m) => compact.includes(m)) ?? null;
}

const APOLOGY = /ขอโทษ|โทษที|โทษนะ|sorry/gi;
/** What may surround a marker in a phrase that is only the marker ("โทษครับ เอาใหม่นะ"). */
const MARKER_SLACK = 4;

/**
 * True when the phrase is a "let me redo that" marker: it contains one, and apart from fillers,
 * apologies and ending particles next to nothing else.
 */
export function isRedoMarker(text: string): boolean {
  const marker = findRedoMarker(text);
  if (!marker) return false;
  const rest = removeFillers(text).replace(/\s+/g, "").replace(marker, "").replace(APOLOGY, "");
  let left = 0;
  for (const t of rawTokens(rest)) {
    if (t.kind === "punct" || t.kind === "space" || ENDING_PARTICLES.has(t.text)) continue;
    left += textLength(t.text);
  }
  return left <= MARKER_SLACK;
}

/** Laughter written by the transcriber: "laugh", "หัวเราะ", "ฮ่าๆ" or "555". */
export function isLaughter(text: string): boolean {
  return (
    /laugh/i.test(text) || text.includes("หัวเราะ") || /ฮ่า\s*ๆ/.test(text) || text.includes("555")
  );
}
