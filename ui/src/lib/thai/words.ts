// Helpers over the words of a transcript.

import { isThaiChar } from "./chars";
import { joinTokens, rawTokens, tokenize } from "./tokenize";
import type { BackendTranscript, BackendWord, Token, Transcript, Word, WordType } from "./types";

type WordLike = Pick<Word, "start" | "end"> & { type?: string | null };

export function wordType(w: { type?: string | null }): WordType {
  return w.type === "spacing" || w.type === "audio_event" ? w.type : "word";
}

export function isSpacingWord(w: { type?: string | null }): boolean {
  return w.type === "spacing";
}

export function isAudioEvent(w: { type?: string | null }): boolean {
  return w.type === "audio_event";
}

/** A spoken word (not a blank, not a sound). */
export function isSpokenWord(w: { type?: string | null }): boolean {
  return wordType(w) === "word";
}

/** Not a blank, and both times are finite. */
export function isTimedWord(w: WordLike): boolean {
  return w.type !== "spacing" && Number.isFinite(w.start) && Number.isFinite(w.end);
}

/** The back end's word (`speaker`) as the page's word (`speakerId`). */
export function fromBackendWord(w: BackendWord): Word {
  const out: Word = { text: String(w.text ?? ""), start: Number(w.start), end: Number(w.end) };
  const type = wordType(w);
  if (w.type != null) out.type = type;
  if (typeof w.speaker === "string" && w.speaker !== "") out.speakerId = w.speaker;
  return out;
}

export function fromBackendTranscript(t: BackendTranscript): Transcript {
  const out: Transcript = {
    language: t.language ?? "th",
    duration: Number(t.duration),
    words: (t.words ?? []).map(fromBackendWord),
  };
  if (t.model != null) out.model = t.model;
  if (t.prompt !== undefined) out.prompt = t.prompt;
  return out;
}

function eventText(text: string): string {
  const t = text.trim();
  return t.startsWith("(") || t.startsWith("[") ? t : `(${t})`;
}

/**
 * Text of words `first`..`last` (inclusive): sounds in parentheses set apart by blanks, blanks
 * between two Thai words dropped (Thai is written without them), the joining rules otherwise.
 */
export function joinWords(words: readonly Word[], first = 0, last = words.length - 1): string {
  const tokens: Token[] = [];
  const space = (): void => void tokens.push({ text: " ", index: 0, kind: "space" });
  for (let i = Math.max(0, first); i <= last && i < words.length; i++) {
    const w = words[i]!;
    const type = wordType(w);
    if (type === "spacing") space();
    else if (type === "audio_event") {
      if (!w.text.trim()) continue;
      space();
      tokens.push({ text: eventText(w.text), index: 0, kind: "punct" });
      space();
    } else tokens.push(...tokenize(w.text));
  }
  const kept = tokens.filter((t, i) => {
    if (t.kind !== "space") return true;
    const before = previousWord(tokens, i);
    const after = nextWord(tokens, i);
    return !(before?.kind === "thai" && after?.kind === "thai");
  });
  return joinTokens(kept);
}

function previousWord(tokens: readonly Token[], i: number): Token | undefined {
  for (let k = i - 1; k >= 0; k--) if (tokens[k]!.kind !== "space") return tokens[k];
  return undefined;
}

function nextWord(tokens: readonly Token[], i: number): Token | undefined {
  for (let k = i + 1; k < tokens.length; k++) if (tokens[k]!.kind !== "space") return tokens[k];
  return undefined;
}

/** A run of words `first`..`last` (indexes into the list given). */
export interface WordGroup {
  first: number;
  last: number;
}

const MAIYAMOK = "ๆ";

/**
 * Neighbouring spoken words grouped into Thai words. A speech engine may cut one Thai word into
 * pieces ("กา" + "แฟ", "ง่าย" + "ๆ"); the words are read as one text and cut by the platform's
 * segmenter, and two neighbours stay apart only where the segmenter puts a word edge between
 * them. Only Thai text joins (a Latin word or a number next to Thai keeps the two apart), and one
 * word holding several Thai words stays one group. The words given are taken to
 * follow one another; the caller splits the list wherever they do not.
 */
export function thaiWordGroups(words: readonly { text: string }[]): WordGroup[] {
  const texts = words.map((w) => w.text.trim());
  let text = "";
  const ends: number[] = [];
  for (const t of texts) {
    text += t;
    ends.push(text.length);
  }
  const edges = new Set<number>();
  for (const tok of rawTokens(text)) {
    if (!tok.text.startsWith(MAIYAMOK)) edges.add(tok.index);
  }
  const groups: WordGroup[] = [];
  for (let i = 0; i < texts.length; i++) {
    const prev = groups[groups.length - 1];
    const before = texts[i - 1] ?? "";
    const here = texts[i]!;
    const joins =
      prev !== undefined &&
      before !== "" &&
      here !== "" &&
      isThaiChar(before[before.length - 1]!) &&
      isThaiChar(here[0]!) &&
      !edges.has(ends[i - 1]!);
    if (joins) prev.last = i;
    else groups.push({ first: i, last: i });
  }
  return groups;
}
