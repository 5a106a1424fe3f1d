// Creator text placed into a prompt is data: it must not be able to open tags, fences or JSON of
// its own, nor break the prompt's line structure.

import { codePointCount, cutToLimit } from "../thai/graphemes";

const UNSAFE = /[\u0000-\u001F\u007F<>`{}]/g;

/**
 * Control characters and `< > \` { }` become spaces, white space runs one space, trimmed; longer
 * than `limit` characters (code points): cut to `limit - 1` at a character boundary (a Thai
 * letter keeps its marks), trailing space removed, "…" added.
 */
export function sanitizePromptText(value: unknown, limit = Infinity): string {
  if (typeof value !== "string") return "";
  const text = value.replace(UNSAFE, " ").replace(/\s+/g, " ").trim();
  if (codePointCount(text) <= limit) return text;
  return `${cutToLimit(text, Math.max(0, limit - 1)).trimEnd()}…`;
}

/** Sanitises each item, drops empty ones and keeps the first `count`. */
export function sanitizePromptList(values: unknown, limit = Infinity, count = Infinity): string[] {
  if (!Array.isArray(values)) return [];
  const items: string[] = [];
  for (const value of values) {
    if (items.length >= count) break;
    const item = sanitizePromptText(value, limit);
    if (item !== "") items.push(item);
  }
  return items;
}
