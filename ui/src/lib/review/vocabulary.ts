// The channel's own words: terms the word segmenter must keep whole, and the spoken forms the
// captions write another way (corrections the creator typed, the channel's transliterations).

import { DEFAULT_TRANSLIT } from "../thai";
import type { Channel } from "../project/types";
import { thReview } from "../../i18n/thReview";
import { isJsonRecord } from "../json/record";
import { cutToLimit } from "../thai/graphemes";

/** A spoken form and how it is written. */
export interface Correction {
  spoken: string;
  written: string;
}

const QUOTES = /^["'“”‘’«»「」]+|["'“”‘’«»「」]+$/g;

function unquote(text: string): string {
  return text.trim().replace(QUOTES, "").trim();
}

/** A list typed as text: split at line breaks, commas, semicolons and "·"; blanks trimmed. */
export function splitList(text: string): string[] {
  return text
    .split(/[\n\r,;·]+/)
    .map((part) => part.trim())
    .filter(Boolean);
}

function listOf(value: unknown): string[] {
  if (typeof value === "string") return splitList(value);
  if (Array.isArray(value)) {
    return value.filter((v): v is string => typeof v === "string").map((v) => v.trim());
  }
  return [];
}

// Each pattern gives the spoken form and the written form of one entry.
const CORRECTION_PATTERNS: readonly [RegExp, "spoken-written" | "written-spoken"][] = [
  [/^(.+?)\s*(?:→|->|=>|=)\s*(.+)$/, "spoken-written"],
  [/^เขียนว่า\s*(.+?)\s*\(\s*ไม่ใช่\s*(.+?)\s*\)$/, "written-spoken"],
  [/^(.+?)\s*\(\s*not\s+(.+?)\s*\)$/i, "written-spoken"],
  [/^ใช้(?:คำว่า)?\s*(.+?)\s*แทน(?:คำว่า)?\s*(.+)$/, "written-spoken"],
  [/^(.+?)\s+ไม่ใช่\s*(.+)$/, "written-spoken"],
  [/^(.+?)\s+not\s+(.+)$/i, "written-spoken"],
];

/**
 * Corrections in free text ("A → B", "A -> B", "A => B", "A = B": spoken A is written B;
 * "เขียนว่า B (ไม่ใช่ A)", "B (not A)", "B ไม่ใช่ A", "B not A", "ใช้ B แทน A" mean the same).
 * Both sides lose their quotes and must be single words that differ.
 */
export function parseCorrections(text: string): Correction[] {
  const out: Correction[] = [];
  for (const entry of splitList(text)) {
    for (const [pattern, order] of CORRECTION_PATTERNS) {
      const m = pattern.exec(entry);
      if (!m) continue;
      const a = unquote(m[1]!);
      const b = unquote(m[2]!);
      const [spoken, written] = order === "spoken-written" ? [a, b] : [b, a];
      if (spoken && written && !/\s/.test(spoken) && !/\s/.test(written) && spoken !== written) {
        out.push({ spoken, written });
      }
      break;
    }
  }
  return out;
}

/** Terms kept whole: the channel name, its vocabulary and the written forms of its corrections. */
export function keepTerms(channel: Channel | null | undefined): string[] {
  if (!channel) return [];
  const terms = [
    channel.name,
    ...listOf(channel.rules?.vocabulary),
    ...parseCorrections(channel.profile?.bannedWords ?? "").map((c) => c.written),
  ];
  const seen = new Set<string>();
  const out: string[] = [];
  for (const raw of terms) {
    const t = (raw ?? "").trim();
    if (t && !seen.has(t)) {
      seen.add(t);
      out.push(t);
    }
  }
  return out;
}

/** The default transliterations with the channel's corrections and `rules.translit` over them. */
export function transliterationMap(channel: Channel | null | undefined): Record<string, string> {
  const map: Record<string, string> = { ...DEFAULT_TRANSLIT };
  for (const c of parseCorrections(channel?.profile?.bannedWords ?? "")) map[c.spoken] = c.written;
  const own = channel?.rules?.translit;
  if (isJsonRecord(own)) {
    for (const [key, value] of Object.entries(own)) {
      const k = key.trim();
      if (k && typeof value === "string" && value.trim()) map[k] = value.trim();
    }
  }
  return map;
}

/** An entry "A / B" of the channel's term pairs: two spellings of one term. */
export interface TermPair {
  /** The entry as written. */
  entry: string;
  a: string;
  b: string;
}

/** The "A / B" entries of a text (split as a list). */
export function parseTermPairs(text: string): TermPair[] {
  const out: TermPair[] = [];
  for (const entry of splitList(text)) {
    const m = /^(.+?)\s*\/\s*(.+)$/.exec(entry);
    if (!m) continue;
    const a = unquote(m[1]!);
    const b = unquote(m[2]!);
    if (a && b && a !== b) out.push({ entry, a, b });
  }
  return out;
}

/** The text with the pair's entry rewritten as a correction to the spelling chosen. */
export function pairToCorrection(text: string, pair: TermPair, chosen: string): string {
  const other = chosen === pair.a ? pair.b : pair.a;
  return text.replace(pair.entry, `${other} → ${chosen}`);
}

const PROMPT_MAX = 220;

/** Control characters become blanks, blanks are collapsed, and the text is cut to 220. */
function cleanPrompt(text: string): string {
  return cutToLimit(
    text
      .replace(/[\u0000-\u001F\u007F]/g, " ")
      .replace(/\s+/g, " ")
      .trim(),
    PROMPT_MAX,
  );
}

/**
 * The prompt that primes speech recognition with how the channel talks: a fixed sample of
 * spoken Thai, then as many of the channel's terms as fit in 220 characters; null when the
 * channel switched it off.
 */
export function recognitionPrompt(channel: Channel | null | undefined): string | null {
  if (channel?.rules?.whisperPrompt === false) return null;
  const sample = thReview.recognitionSample;
  const terms = keepTerms(channel);
  let text = sample;
  const fitting: string[] = [];
  for (const term of terms) {
    const candidate =
      sample + thReview.recognitionTopic + [...fitting, term].join(", ") + thReview.recognitionEnd;
    if ([...candidate].length > PROMPT_MAX) break;
    fitting.push(term);
  }
  if (fitting.length > 0) {
    text = sample + thReview.recognitionTopic + fitting.join(", ") + thReview.recognitionEnd;
  }
  return cleanPrompt(text);
}

/** A Whisper transcript made with another prompt than the channel's current one. */
export function promptNeedsRetranscribe(
  source: { transcriptStatus?: string; transcriptModel?: string; transcriptPrompt?: string },
  channel: Channel | null | undefined,
): boolean {
  if (source.transcriptStatus !== "done") return false;
  if (!/whisper/i.test(source.transcriptModel ?? "")) return false;
  return (source.transcriptPrompt ?? null) !== recognitionPrompt(channel);
}

/** One "key = value" line per entry. */
export function rulesText(map: Readonly<Record<string, string>>): string {
  return Object.entries(map)
    .map(([key, value]) => `${key} = ${value}`)
    .join("\n");
}

/** Lines "key = value" (also "→" and "->") back into entries; other lines are skipped. */
export function parseRulesText(text: string): Record<string, string> {
  const out: Record<string, string> = {};
  for (const line of text.split(/\r?\n/)) {
    const m = /^(.+?)\s*(?:=|→|->)\s*(.+)$/.exec(line.trim());
    if (!m) continue;
    const key = m[1]!.trim();
    const value = m[2]!.trim();
    if (key && value) out[key] = value;
  }
  return out;
}
