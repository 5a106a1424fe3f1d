// Word lists of mixed Thai and Latin text for matching a line against clip descriptions.

const THAI = /[\u0E00-\u0E7F]/u;

export const hasThai = (text: string): boolean => THAI.test(text);

let segmenter: Intl.Segmenter | undefined;

function thaiSegmenter(): Intl.Segmenter {
  segmenter ??= new Intl.Segmenter("th", { granularity: "word" });
  return segmenter;
}

/** Lower-cased words of at least `minLength` letters, in order, repeats kept. */
export function wordsOf(text: string, minLength = 2): string[] {
  const out: string[] = [];
  for (const part of thaiSegmenter().segment(text.toLowerCase())) {
    if (!part.isWordLike) continue;
    const word = part.segment.trim();
    if (Array.from(word).length >= minLength) out.push(word);
  }
  return out;
}

/** Distinct words of at least `minLength` letters. */
export const wordSet = (text: string, minLength = 2): Set<string> =>
  new Set(wordsOf(text, minLength));
