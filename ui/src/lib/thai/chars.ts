// Character classes and the length of text as a Thai reader sees it.

/** Thai vowel signs and tone marks that sit above or below a consonant and take no width. */
const COMBINING = /[\u0E31\u0E34-\u0E3A\u0E47-\u0E4E]/g;
const THAI = /[\u0E00-\u0E7F]/;

export function isThaiChar(ch: string): boolean {
  return ch.length > 0 && THAI.test(ch[0]!);
}

export function hasThai(text: string): boolean {
  return THAI.test(text);
}

/** Removes the combining vowels and tone marks. */
export function stripMarks(text: string): string {
  return text.replace(COMBINING, "");
}

/** Number of characters without the combining vowels and tone marks (code points). */
export function textLength(text: string): number {
  let n = 0;
  for (const ch of text) {
    const c = ch.codePointAt(0)!;
    if (c === 0x0e31 || (c >= 0x0e34 && c <= 0x0e3a) || (c >= 0x0e47 && c <= 0x0e4e)) continue;
    n++;
  }
  return n;
}

/**
 * Marks that belong to the word before them (a full stop, a closing bracket or quote, ๆ) and to
 * the word after them (an opening bracket or quote): no line, cue or piece begins with the first
 * kind nor ends with the second.
 */
export const CLOSING_MARK = /^[.,!?;:)\]}”’%ๆ…]/;
export const OPENING_MARK = /[(\[{“‘]$/;
