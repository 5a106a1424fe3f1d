// User-perceived characters: a Thai consonant with its vowel and tone marks is one, and so is an
// emoji with its modifiers. Text shortened to a limit is cut between them, never inside.

let segmenter: Intl.Segmenter | undefined;

/** Splits into user-perceived characters (grapheme clusters). */
export function graphemes(text: string): string[] {
  segmenter ??= new Intl.Segmenter("th", { granularity: "grapheme" });
  return Array.from(segmenter.segment(text), (part) => part.segment);
}

/** The number of code points: what a limit of characters counts, vowel and tone marks included. */
export function codePointCount(text: string): number {
  let count = 0;
  for (const _ of text) count += 1;
  return count;
}

/**
 * The longest start of `text` made of whole user-perceived characters and at most `limit` code
 * points: a vowel or tone mark that does not fit takes its consonant with it.
 */
export function cutToLimit(text: string, limit: number): string {
  if (text.length <= limit) return text; // code points never outnumber UTF-16 units
  let kept = "";
  let count = 0;
  for (const cluster of graphemes(text)) {
    const size = codePointCount(cluster);
    if (count + size > limit) break;
    kept += cluster;
    count += size;
  }
  return kept;
}
