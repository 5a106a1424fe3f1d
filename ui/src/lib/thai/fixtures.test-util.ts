import type { Phrase, Word } from "./types";

/** Words spoken back to back: each lasts `dur`, the next starts `step` after the previous one. */
export function spoken(texts: readonly string[], at = 0, step = 0.3, dur = 0.25): Word[] {
  return texts.map((text, i) => ({ text, start: at + i * step, end: at + i * step + dur }));
}

export function phrase(
  id: string,
  start: number,
  end: number,
  text: string,
  extra: Partial<Phrase> = {},
): Phrase {
  const [sourceId = "v1"] = id.split("#");
  return { id, sourceId, start, end, text, firstWord: 0, lastWord: 0, ...extra };
}
