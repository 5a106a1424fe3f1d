// What the creator changed in a footage clip's words, applied to its transcripts before captions
// are built: words they cut by hand become blanks (so no caption shows them), and the caption
// text they retyped takes the place of the words it was typed over, keeping their times.

import { joinTokens, segmentThai, tokenize, type Token } from "../thai";
import type { Transcript, Word } from "../project/types";
import type { WordSpan } from "../cut";

/** A caption text edit of a span of transcript words (word indexes, inclusive). */
export interface CaptionEdit extends WordSpan {
  /** The new caption text of those words. */
  text: string;
  /** The words' text when the edit was made; an edit whose words read otherwise now is stale. */
  was?: string;
}

/** Transcripts by source id, as the caption builders take them. */
export type Transcripts = Readonly<Record<string, Transcript | undefined>>;

/** Whether a word of a source lies inside the clip (its storyboard's ranges). */
export type InsideClip = (sourceId: string, word: Word, index: number) => boolean;

const noSpace = (text: string): string => text.replace(/\s+/g, "");

function spanText(words: readonly Word[], first: number, last: number): string {
  let out = "";
  for (let i = first; i <= last; i++) out += words[i]?.text ?? "";
  return out;
}

/**
 * The words inside the creator's manual cuts turned into blanks, so the captions skip them while
 * the times of the rest stay as they were. Transcripts without a cut are handed back as they are.
 */
export function markCutWordsAsSpacing(
  transcripts: Transcripts,
  cuts: readonly WordSpan[],
): Record<string, Transcript | undefined> {
  const out: Record<string, Transcript | undefined> = { ...transcripts };
  const bySource = new Map<string, WordSpan[]>();
  for (const cut of cuts) {
    if (!Number.isInteger(cut.firstWord) || !Number.isInteger(cut.lastWord)) continue;
    const list = bySource.get(cut.sourceId) ?? [];
    list.push(cut);
    bySource.set(cut.sourceId, list);
  }
  for (const [sourceId, list] of bySource) {
    const transcript = transcripts[sourceId];
    if (!transcript) continue;
    const words = transcript.words.slice();
    let changed = false;
    for (const cut of list) {
      const first = Math.max(0, cut.firstWord);
      const last = Math.min(words.length - 1, cut.lastWord);
      for (let i = first; i <= last; i++) {
        const w = words[i]!;
        if (w.type === "spacing") continue;
        words[i] = { ...w, type: "spacing" };
        changed = true;
      }
    }
    if (changed) out[sourceId] = { ...transcript, words };
  }
  return out;
}

/** The pieces of a new caption text: split at blanks, each piece cut into Thai words. */
function newWordTexts(text: string): string[] {
  const out: string[] = [];
  for (const piece of text.split(/\s+/)) {
    if (!piece) continue;
    const parts = tokenize(piece).flatMap((t) =>
      t.kind === "thai" ? segmentThai(t.text) : [t.text],
    );
    // A mark or punctuation glued to the word before reads as part of it.
    for (const part of parts) {
      if (!part.trim()) continue;
      if (out.length && /^[\p{P}ๆ]+$/u.test(part) && !part.startsWith("(")) {
        out[out.length - 1] += part;
      } else out.push(part);
    }
  }
  return out;
}

function charCount(text: string): number {
  return Math.max(1, [...text].length);
}

/** The new words spread over the old ones' times (see `applyCaptionEdits`). */
function retimedWords(old: readonly Word[], texts: readonly string[]): Word[][] {
  const n = old.length;
  const m = texts.length;
  const byOld: Word[][] = old.map(() => []);
  if (m === 0) return byOld;
  if (m <= n) {
    for (let i = 0; i < m; i++) {
      const a = Math.floor((i * n) / m);
      const b = Math.floor(((i + 1) * n) / m) - 1;
      byOld[a]!.push({ ...old[a]!, text: texts[i]!, start: old[a]!.start, end: old[b]!.end });
    }
    return byOld;
  }
  const groups: string[][] = old.map(() => []);
  for (let j = 0; j < m; j++) groups[Math.floor((j * n) / m)]!.push(texts[j]!);
  groups.forEach((group, k) => {
    const w = old[k]!;
    const total = group.reduce((sum, t) => sum + charCount(t), 0);
    let at = w.start;
    let used = 0;
    group.forEach((t, g) => {
      used += charCount(t);
      const end = g === group.length - 1 ? w.end : w.start + ((w.end - w.start) * used) / total;
      byOld[k]!.push({ ...w, text: t, start: at, end });
      at = end;
    });
  });
  return byOld;
}

/**
 * The caption edits applied to the transcripts. Per source the edits go from the last first
 * word backwards, so an applied edit never moves the words of the next. An edit is skipped when
 * its span is empty, overlaps an edit already applied, or its `was` no longer matches the words
 * (blanks ignored). Only spoken words inside the clip are replaced: the new text is split at
 * blanks and into Thai words; with no more new words than old ones, new word i takes old words
 * floor(i·old/new) to floor((i+1)·old/new) − 1, otherwise each old word's time is shared among
 * the new words mapped to it by their character counts.
 */
export function applyCaptionEdits(
  transcripts: Transcripts,
  edits: readonly CaptionEdit[],
  inside: InsideClip,
): Record<string, Transcript | undefined> {
  const out: Record<string, Transcript | undefined> = { ...transcripts };
  const bySource = new Map<string, CaptionEdit[]>();
  for (const edit of edits) {
    const list = bySource.get(edit.sourceId) ?? [];
    list.push(edit);
    bySource.set(edit.sourceId, list);
  }
  for (const [sourceId, list] of bySource) {
    const transcript = transcripts[sourceId];
    if (!transcript) continue;
    let words = transcript.words.slice();
    const applied: WordSpan[] = [];
    const sorted = list.slice().sort((a, b) => b.firstWord - a.firstWord);
    for (const edit of sorted) {
      const { firstWord: first, lastWord: last } = edit;
      if (!Number.isInteger(first) || !Number.isInteger(last)) continue;
      if (first < 0 || last < first || last >= words.length) continue;
      if (applied.some((a) => first <= a.lastWord && last >= a.firstWord)) continue;
      if (edit.was !== undefined && noSpace(edit.was) !== noSpace(spanText(words, first, last))) {
        continue;
      }
      const replaceable: number[] = [];
      for (let i = first; i <= last; i++) {
        const w = words[i]!;
        if ((w.type === undefined || w.type === "word") && inside(sourceId, w, i)) {
          replaceable.push(i);
        }
      }
      if (replaceable.length === 0) continue;
      const byOld = retimedWords(
        replaceable.map((i) => words[i]!),
        newWordTexts(edit.text),
      );
      const span: Word[] = [];
      let k = 0;
      for (let i = first; i <= last; i++) {
        if (replaceable[k] === i) span.push(...byOld[k++]!);
        else span.push(words[i]!);
      }
      words = [...words.slice(0, first), ...span, ...words.slice(last + 1)];
      applied.push({ sourceId, firstWord: first, lastWord: last });
    }
    out[sourceId] = { ...transcript, words };
  }
  return out;
}

/**
 * The clip's edit list with `edit` recorded: an edit of the same span is replaced, and an edit
 * whose text is the words' own text again (blanks ignored) is dropped.
 */
export function recordCaptionEdit(
  edits: readonly CaptionEdit[],
  edit: CaptionEdit,
  originalText: string,
): CaptionEdit[] {
  const rest = edits.filter(
    (e) =>
      !(
        e.sourceId === edit.sourceId &&
        e.firstWord === edit.firstWord &&
        e.lastWord === edit.lastWord
      ),
  );
  if (noSpace(edit.text) === noSpace(originalText)) return rest;
  return [...rest, edit];
}

/**
 * Seconds the cuts remove: per cut the time from its first word's start to its last word's end
 * (a cut of a sound between words counts that sound), rounded to the millisecond.
 */
export function cutSeconds(
  cuts: readonly (WordSpan & { sound?: { start: number; end: number } })[],
  transcripts: Transcripts,
): number {
  let total = 0;
  for (const cut of cuts) {
    if (cut.sound) {
      total += Math.max(0, cut.sound.end - cut.sound.start);
      continue;
    }
    const words = transcripts[cut.sourceId]?.words;
    const a = words?.[cut.firstWord];
    const b = words?.[cut.lastWord];
    if (a && b) total += Math.max(0, b.end - a.start);
  }
  return Math.round(total * 1000) / 1000;
}

/** A piece of the clip's captions the creator can retype: the kept words of one range. */
export interface CaptionEditUnit extends WordSpan {
  /** The text shown: the edit's when one covers these words, else the words'. */
  text: string;
  /** The words' own text. */
  original: string;
  edited: boolean;
}

/**
 * The retypable units of a clip: per played range, its spoken words that no manual cut removes,
 * in order; an edit over a unit's words gives the unit its text.
 */
export function captionEditUnits(
  ranges: readonly { source: string; start: number; end: number }[],
  transcripts: Transcripts,
  edits: readonly CaptionEdit[],
  manualCuts: readonly (WordSpan & { sound?: unknown })[],
): CaptionEditUnit[] {
  const units: CaptionEditUnit[] = [];
  const cutOut = (sourceId: string, i: number) =>
    manualCuts.some(
      (c) => !c.sound && c.sourceId === sourceId && i >= c.firstWord && i <= c.lastWord,
    );
  for (const range of ranges) {
    const words = transcripts[range.source]?.words ?? [];
    let first = -1;
    let last = -1;
    words.forEach((w, i) => {
      if (!(w.type === undefined || w.type === "word") || !w.text.trim()) return;
      const middle = (w.start + w.end) / 2;
      if (middle < range.start || middle > range.end || cutOut(range.source, i)) return;
      if (first < 0) first = i;
      last = i;
    });
    if (first < 0) continue;
    const original = spanText(words, first, last);
    const edit = edits.find(
      (e) => e.sourceId === range.source && e.firstWord <= last && e.lastWord >= first,
    );
    units.push({
      sourceId: range.source,
      firstWord: edit ? Math.min(first, edit.firstWord) : first,
      lastWord: edit ? Math.max(last, edit.lastWord) : last,
      text: edit ? edit.text : original,
      original,
      edited: edit !== undefined,
    });
  }
  return units;
}

function wordsOf(text: string): Token[] {
  return tokenize(text)
    .filter((t) => t.kind !== "space")
    .flatMap((t) =>
      t.kind === "thai" ? segmentThai(t.text).map((part) => ({ ...t, text: part })) : [t],
    );
}

/**
 * The term a caption edit teaches: the part of the new text that differs from the old (common
 * leading and trailing words removed), when it has at least 2 characters and is not known yet.
 */
export function learnTerm(
  oldText: string,
  newText: string,
  known: readonly string[],
): string | null {
  const a = wordsOf(oldText);
  const b = wordsOf(newText);
  let lead = 0;
  while (lead < a.length && lead < b.length && a[lead]!.text === b[lead]!.text) lead += 1;
  let tail = 0;
  while (
    tail < a.length - lead &&
    tail < b.length - lead &&
    a[a.length - 1 - tail]!.text === b[b.length - 1 - tail]!.text
  ) {
    tail += 1;
  }
  const term = joinTokens(b.slice(lead, b.length - tail)).trim();
  if ([...term].length < 2) return null;
  const lower = term.toLowerCase();
  if (known.some((k) => k.trim().toLowerCase() === lower)) return null;
  return term;
}
