// Keyword pop-ups: a few strong words of the speech, spread out over time.

import { textLength } from "./chars";
import { DEFAULT_STOP_WORDS, isThaiNumberWord } from "./lists";
import { tokenize } from "./tokenize";
import type { KeywordOptions, KeywordPop, TokenKind } from "./types";

export interface KeywordToken {
  text: string;
  start: number;
  end: number;
  kind?: TokenKind;
}

interface Candidate {
  text: string;
  start: number;
  score: number;
}

function kindOf(t: KeywordToken): TokenKind {
  return t.kind ?? tokenize(t.text)[0]?.kind ?? "punct";
}

function autoScore(t: KeywordToken, stop: ReadonlySet<string>): number {
  const text = t.text.trim();
  if (!text || stop.has(text.toLowerCase())) return 0;
  const kind = kindOf(t);
  if (kind === "number" || isThaiNumberWord(text)) return 3;
  if (kind === "latin" && (text.match(/[A-Za-z\u00C0-\u024F]/g) ?? []).length >= 2) return 2;
  if (kind === "thai" && textLength(text) >= 5) return 1;
  return 0;
}

/** How much a word stands out for a pop-up or a sound: numbers 3, Latin words 2, long Thai 1. */
export function wordSalience(text: string): number {
  return autoScore({ text, start: 0, end: 0 }, DEFAULT_STOP_SET);
}

const DEFAULT_STOP_SET: ReadonlySet<string> = new Set(
  DEFAULT_STOP_WORDS.map((w) => w.toLowerCase()),
);

/**
 * Picks pop-up words from timed tokens. With `keywords`, each keyword's first occurrence after
 * the avoid time (spaces ignored) is a candidate, earlier keywords ranking higher; without, every
 * distinct token is scored (numbers 3, Latin words 2, long Thai words 1, stop words 0). The best
 * candidates are taken, none within `minGapSec` of another, up to `max`; sorted by time.
 */
export function pickKeywords(
  tokens: readonly KeywordToken[],
  opts: KeywordOptions = {},
): KeywordPop[] {
  const minGap = opts.minGapSec ?? 4;
  const avoid = opts.avoidBeforeSec ?? 0;
  const popDur = opts.popDurSec ?? 1.2;
  const words = tokens.filter((t) => t.text.trim() !== "" && Number.isFinite(t.start));
  const duration = opts.durationSec ?? words.reduce((m, t) => Math.max(m, t.end), 0);
  const max = opts.max ?? Math.max(1, Math.floor(duration / 8));
  if (max <= 0 || words.length === 0) return [];

  const candidates: Candidate[] = [];
  const keywords = (opts.keywords ?? []).map((k) => k.trim()).filter(Boolean);
  if (keywords.length) {
    let stream = "";
    const owner: number[] = [];
    words.forEach((t, i) => {
      const c = t.text.replace(/\s+/g, "").toLowerCase();
      stream += c;
      for (let k = 0; k < c.length; k++) owner.push(i);
    });
    const seen = new Set<string>();
    keywords.forEach((kw, rank) => {
      const needle = kw.replace(/\s+/g, "").toLowerCase();
      if (!needle || seen.has(needle)) return;
      seen.add(needle);
      for (let at = stream.indexOf(needle); at >= 0; at = stream.indexOf(needle, at + 1)) {
        const t = words[owner[at]!]!;
        if (t.start >= avoid) {
          candidates.push({ text: kw, start: t.start, score: keywords.length - rank });
          break;
        }
      }
    });
  } else {
    const stop = new Set((opts.stopWords ?? DEFAULT_STOP_WORDS).map((w) => w.toLowerCase()));
    const seen = new Set<string>();
    for (const t of words) {
      const key = t.text.trim().toLowerCase();
      if (t.start < avoid || seen.has(key)) continue;
      seen.add(key);
      const score = autoScore(t, stop);
      if (score > 0) candidates.push({ text: t.text.trim(), start: t.start, score });
    }
  }

  candidates.sort((a, b) => b.score - a.score || a.start - b.start);
  const taken: Candidate[] = [];
  for (const c of candidates) {
    if (taken.length >= max) break;
    if (taken.some((t) => Math.abs(t.start - c.start) < minGap)) continue;
    taken.push(c);
  }
  return taken
    .sort((a, b) => a.start - b.start)
    .map((c) => ({ text: c.text, start: c.start, end: c.start + popDur, score: c.score }));
}
