// Stuttered repetitions ("มาก มาก" → "มาก", or "มากๆ" written the Thai way).

import type { RepeatMode, TokenKind } from "./types";

export interface RepeatOptions {
  /** Longest repeated sequence looked for, in tokens (4). */
  maxTokens?: number;
  /** Words that are said twice on purpose ("ที่ที่" = "the place where"). */
  exempt?: readonly string[];
}

interface RepeatItem {
  text: string;
  kind: TokenKind;
  start?: number;
  end?: number;
}

/**
 * Reduces a sequence of 1 to 4 tokens that is repeated at once to one copy that lasts until the
 * end of the repeat (longest sequence first; blanks are skipped when comparing). A single exempt
 * word or a number said twice stays. In `maiyamok` mode a single repeated Thai word is written
 * once followed by ๆ; `keep` changes nothing.
 */
export function collapseRepeats<T extends RepeatItem>(
  tokens: readonly T[],
  mode: RepeatMode,
  opts: RepeatOptions = {},
): T[] {
  const out = tokens.slice();
  if (mode === "keep") return out;
  const maxTokens = Math.max(1, opts.maxTokens ?? 4);
  const exempt = new Set((opts.exempt ?? ["ที่"]).map((w) => w.toLowerCase()));
  // Comparison keys stay those of the spoken words, even after ๆ has been added.
  const keys = out.map((t) => t.text.trim().toLowerCase());

  let p = 0;
  for (;;) {
    const idx: number[] = [];
    for (let i = 0; i < out.length; i++) if (out[i]!.kind !== "space") idx.push(i);
    if (p >= idx.length) break;
    let collapsed = false;
    for (let len = Math.min(maxTokens, Math.floor((idx.length - p) / 2)); len >= 1; len--) {
      let same = true;
      for (let k = 0; k < len && same; k++) same = keys[idx[p + k]!] === keys[idx[p + len + k]!];
      if (!same) continue;
      const first = out[idx[p]!]!;
      // Punctuation is written, not spoken: a run of it ("!!!", "++") is no stutter.
      if (len === 1 && (exempt.has(keys[idx[p]!]!) || first.kind === "number")) continue;
      if (len === 1 && first.kind === "punct") continue;
      const lastOfFirst = idx[p + len - 1]!;
      const lastOfSecond = idx[p + 2 * len - 1]!;
      const kept = { ...out[lastOfFirst]! };
      const end = out[lastOfSecond]!.end;
      if (end !== undefined) kept.end = end;
      if (mode === "maiyamok" && len === 1 && kept.kind === "thai" && !kept.text.endsWith("ๆ")) {
        kept.text += "ๆ";
      }
      out[lastOfFirst] = kept;
      out.splice(lastOfFirst + 1, lastOfSecond - lastOfFirst);
      keys.splice(lastOfFirst + 1, lastOfSecond - lastOfFirst);
      collapsed = true;
      break;
    }
    if (!collapsed) p++;
  }
  return out;
}
