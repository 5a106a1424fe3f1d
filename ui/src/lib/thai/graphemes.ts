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

// Every limit of characters the page keeps (a field, a stored or sent text, a prompt's share)
// counts code points, vowel and tone marks included: what a creator's "40 ตัวอักษร" means. A cut
// to such a limit goes through `cutToLimit`, never through a UTF-16 `slice`: half of a surrogate
// pair makes the whole document unwritable (the back end refuses JSON holding one), and half of
// a cluster shows as a wrong character.

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

/** Whether a text holds half of a surrogate pair (which no JSON body may carry). */
export function hasLoneSurrogate(text: string): boolean {
  return LONE_SURROGATE.test(text);
}

/**
 * The text with the halves of surrogate pairs that lost their other half left out, and without a
 * joiner left dangling at its end: what an earlier cut inside a character left behind.
 */
export function repairText(text: string): string {
  const whole = hasLoneSurrogate(text) ? text.replace(new RegExp(LONE_SURROGATE, "g"), "") : text;
  return whole.endsWith("\u200D") ? whole.replace(/\u200D+$/u, "") : whole;
}

/**
 * The longest start of `text` made of whole user-perceived characters and at most `limit` code
 * points: a vowel or tone mark that does not fit takes its consonant with it. A text an earlier
 * cut left broken is repaired first.
 */
export function cutToLimit(text: string, limit: number): string {
  const whole = repairText(text);
  if (whole.length <= limit) return whole; // code points never outnumber UTF-16 units
  // Only the first `limit` code points and the one after decide where the cut falls: a break
  // between two characters depends on them and on what comes before.
  let units = 0;
  let points = 0;
  while (units < whole.length && points <= limit) {
    const code = whole.charCodeAt(units);
    units += code >= 0xd800 && code <= 0xdbff ? 2 : 1; // whole pairs only, after the repair
    points += 1;
  }
  if (points <= limit) return whole;
  const head = whole.slice(0, units);
  let kept = "";
  let count = 0;
  for (const cluster of graphemes(head)) {
    const size = codePointCount(cluster);
    if (count + size > limit) break;
    kept += cluster;
    count += size;
  }
  return kept;
}

/**
 * `cutToLimit` for a limit a peer counts in another unit (a service's UTF-16 units or UTF-8
 * bytes): the longest start of whole characters whose `measure` stays within `limit`.
 */
export function cutToMeasure(
  text: string,
  limit: number,
  measure: (part: string) => number,
): string {
  const whole = repairText(text);
  if (measure(whole) <= limit) return whole;
  let kept = "";
  let size = 0;
  for (const cluster of graphemes(whole)) {
    const next = measure(cluster);
    if (size + next > limit) break;
    kept += cluster;
    size += next;
  }
  return kept;
}

/** The longest end of `text` made of whole characters and at most `limit` code points. */
export function cutEndToLimit(text: string, limit: number): string {
  const whole = repairText(text);
  if (whole.length <= limit) return whole;
  const clusters = graphemes(whole);
  let start = clusters.length;
  let count = 0;
  while (start > 0) {
    const size = codePointCount(clusters[start - 1]!);
    if (count + size > limit) break;
    count += size;
    start -= 1;
  }
  return clusters.slice(start).join("");
}

/**
 * A text shortened for a line: whole when it has at most `longest` code points, else cut to
 * `kept` of them (whole characters) with "…" after.
 */
export function ellipsize(text: string, longest: number, kept = longest - 1): string {
  const whole = repairText(text);
  return codePointCount(whole) > longest ? `${cutToLimit(whole, kept)}…` : whole;
}

/** An edit's outcome: the field's value and the selection to show in it (UTF-16 offsets). */
export interface LimitedEdit {
  value: string;
  selection: readonly [number, number];
}

/**
 * The value of a text field after an edit, kept within `limit` code points. An edit that fits is
 * taken as it is. One that does not keeps the text before and after the edit and cuts only what
 * was inserted, between whole user-perceived characters, so a full field never loses its end and a
 * tone mark never lands on the consonant before. A keystroke that does not fit leaves the field
 * as it was.
 */
export function limitEdit(previous: string, next: string, limit: number): string {
  return limitEditAt(previous, next, limit).value;
}

/**
 * `limitEdit` with where the selection belongs afterwards: after what was kept of the insertion,
 * or, when a keystroke was refused, where it was before it (so the next BackSpace deletes the
 * character at the caret, not the end of the text).
 */
export function limitEditAt(previous: string, next: string, limit: number): LimitedEdit {
  const end16 = (text: string) => [text.length, text.length] as const;
  if (codePointCount(next) <= limit) return { value: next, selection: end16(next) };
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
  const head = before.slice(0, start).join("");
  // Text kept from before that is already too long is cut as before: deleting shortens it.
  if (inserted === "") {
    const value = cutToLimit(next, limit);
    const caret = Math.min(head.length, value.length);
    return { value, selection: [caret, caret] };
  }
  const room = limit - (before.length - removed);
  const kept = room > 0 ? cutToLimit(inserted, room) : "";
  if (kept !== inserted && codePointCount(inserted) <= 1) {
    const value = codePointCount(previous) <= limit ? previous : cutToLimit(previous, limit);
    const gone = before.slice(start, start + removed).join("");
    const from = Math.min(head.length, value.length);
    return { value, selection: [from, Math.min(from + gone.length, value.length)] };
  }
  const value = head + kept + before.slice(before.length - end).join("");
  const caret = head.length + kept.length;
  return { value, selection: [caret, caret] };
}

/** A text field as an edit sees it: its value and its selection. */
export interface EditedField {
  value: string;
  setSelectionRange(start: number, end: number): void;
}

/**
 * The value of a controlled field after an edit, kept within `limit` code points (`limitEdit`).
 * When the edit was cut or refused the field is given the kept value and the selection at once,
 * so the page's re-render finds it as it should be and leaves the caret where the typing was.
 */
export function limitField(previous: string, field: EditedField, limit: number): string {
  const edit = limitEditAt(previous, field.value, limit);
  if (edit.value !== field.value) {
    field.value = edit.value;
    try {
      field.setSelectionRange(edit.selection[0], edit.selection[1]);
    } catch {
      // A field kind without a selection (an e-mail field) keeps the caret where it lands.
    }
  }
  return edit.value;
}
