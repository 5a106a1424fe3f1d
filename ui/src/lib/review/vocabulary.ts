// The channel's own words: terms the word segmenter must keep whole, and the spoken forms the
// captions write another way (corrections the creator typed, the channel's transliterations).

import { DEFAULT_TRANSLIT } from "../thai";
import type { Channel } from "../project/types";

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
  if (own && typeof own === "object" && !Array.isArray(own)) {
    for (const [key, value] of Object.entries(own as Record<string, unknown>)) {
      const k = key.trim();
      if (k && typeof value === "string" && value.trim()) map[k] = value.trim();
    }
  }
  return map;
}
