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

/**
 * The value of a text field after an edit, kept within `limit` code points. An edit that fits is
 * taken as it is. One that does not keeps the text before and after the edit and cuts only what
 * was inserted, between whole user-perceived characters, so a full field never loses its end and a
 * tone mark never lands on the consonant before. A keystroke that does not fit leaves the field
 * as it was.
 */
export function limitEdit(previous: string, next: string, limit: number): string {
  if (codePointCount(next) <= limit) return next;
  const before = Array.from(previous);
  const after = Array.from(next);
  let start = 0;
  while (start < before.length && start < after.length && before[start] === after[start]) start++;
  let end = 0;
  while (
    end < before.length - start &&
    end < after.length - start &&
    before[before.length - 1 - end] === after[after.length - 1 - end]
  ) {
    end++;
  }
  // Text kept after the edit starts a character of its own: a shared trailing tone mark of a
  // character the edit typed ("…ใหม่" replaced by "…ที่") belongs to what was inserted.
  const edges = new Set<number>();
  let at = 0;
  for (const cluster of graphemes(next)) {
    edges.add(at);
    at += codePointCount(cluster);
  }
  while (end > 0 && !edges.has(after.length - end)) end--;
  const removed = before.length - start - end;
  const inserted = after.slice(start, after.length - end).join("");
  // Text kept from before that is already too long is cut as before: deleting shortens it.
  if (inserted === "") return cutToLimit(next, limit);
  const room = limit - (before.length - removed);
  const kept = room > 0 ? cutToLimit(inserted, room) : "";
  if (kept !== inserted && codePointCount(inserted) <= 1) {
    return codePointCount(previous) <= limit ? previous : cutToLimit(previous, limit);
  }
  return before.slice(0, start).join("") + kept + before.slice(before.length - end).join("");
}
