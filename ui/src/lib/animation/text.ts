// Grapheme clusters of a text, Thai clusters kept whole where the platform segments them.

export function graphemeList(text: string): string[] {
  const Seg = (Intl as { Segmenter?: typeof Intl.Segmenter }).Segmenter;
  if (!Seg) return Array.from(text);
  return Array.from(new Seg("th", { granularity: "grapheme" }).segment(text), (s) => s.segment);
}
