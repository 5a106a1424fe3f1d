// Shared shapes of the Thai text and transcript engine. Everything in this folder is pure: the
// same input always gives the same output, and nothing reaches the back end.

import type { Transcript, Word } from "../project/types";

export type { Transcript, Word };

/** `word` when absent. */
export type WordType = "word" | "spacing" | "audio_event";

/** A word as the back end's speech-to-text writes it (`speaker`, possibly null). */
export interface BackendWord {
  text: string;
  start: number;
  end: number;
  type?: string | null;
  speaker?: string | null;
}

export interface BackendTranscript {
  language?: string | null;
  duration: number;
  model?: string | null;
  prompt?: string | null;
  words: BackendWord[];
}

export type TokenKind = "space" | "thai" | "number" | "latin" | "punct";

export interface Token {
  text: string;
  /** Position of the token in the tokenised text (UTF-16 index). */
  index: number;
  kind: TokenKind;
}

/** A token carrying the time of the words it came from. */
export interface TimedToken extends Token {
  start: number;
  end: number;
}

export interface Phrase {
  /** `<sourceId>#<n>`, parts of a split phrase `<sourceId>#<n>.<k>` (k from 2). */
  id: string;
  sourceId: string;
  start: number;
  end: number;
  text: string;
  /** Index of the first and last word of the phrase in the transcript's `words`. */
  firstWord: number;
  lastWord: number;
  speakerId?: string;
}

export type PhraseEnding = "complete" | "open" | "weak";

export interface FillerOptions {
  /** Filler words to look for; the twelve defaults when absent. */
  fillers?: readonly string[];
  /** Spelling variants and elongation (the last letter drawn out); on by default. */
  variants?: boolean;
  /** Words that, right after a filler, mean it is not one. The built-in guards when absent. */
  guards?: Readonly<Record<string, readonly string[]>>;
  /**
   * Also match the spellings that are ordinary words ("แบบ" as a style) where no pause marks them
   * as a hesitation: for a reader that judges each match by its sentence before anything is cut.
   */
  judged?: boolean;
}

/** A filler found in a text: `start`/`end` are UTF-16 offsets, `filler` the list entry matched. */
export interface FillerMatch {
  start: number;
  end: number;
  text: string;
  filler: string;
}

/** A filler found in a transcript's words. */
export interface WordFillerMatch extends FillerMatch {
  /** Indexes into the transcript's `words`, inclusive. */
  firstWord: number;
  lastWord: number;
  /** True when the match covers its words exactly; false when it is only part of a word. */
  full: boolean;
  /** Times of the covered words. */
  startSec: number;
  endSec: number;
}

export type RepeatMode = "collapse" | "maiyamok" | "keep";

export interface RetakeTake {
  id: string;
  fillers: number;
  /** Thai labels of what went wrong in the take. */
  stumbles: string[];
  complete: boolean;
}

export interface RetakeGroup {
  phraseIds: string[];
  keepId: string;
  dropIds: string[];
  takes: RetakeTake[];
  /** "พูดซ้ำ n รอบ". */
  reason: string;
}

export interface RetakeOptions {
  /** The channel's filler words (defaults when absent). */
  fillers?: readonly string[];
  minChars?: number;
  similarity?: number;
  window?: number;
}

export interface RetakeResult {
  groups: RetakeGroup[];
  /** Notes for the AI by phrase id. */
  notes: Record<string, string>;
}

export interface Silence {
  start: number;
  end: number;
  /** Index of the timed word before the silence, -1 for the lead-in. */
  afterWord: number;
}

export type CuePresetName = "word" | "phrase" | "sentence";

export interface CueStyle {
  targetChars: number;
  maxDurSec: number;
  minChars: number;
  gapBreakSec: number;
  maxLines: number;
  maxLineChars: number;
  minCueSec: number;
}

export interface CueToken {
  text: string;
  kind: TokenKind;
  start: number;
  end: number;
}

export interface SubtitleCue {
  start: number;
  end: number;
  text: string;
  lines: string[];
  tokens: CueToken[];
  /** Index of the word group (scene or range) the cue came from. */
  group: number;
  /** Set when a single token is wider than a line. */
  overflow?: boolean;
}

export interface CueWord {
  text: string;
  start: number;
  end: number;
  type?: WordType;
}

export interface CueOptions {
  /** The style (a preset, or `cueStyle` for a channel). */
  style: CueStyle;
  /** Fillers to drop; none dropped when absent or empty. */
  fillers?: readonly string[];
  /** How repeated words are treated; `collapse` by default. */
  repeats?: RepeatMode;
  /** Spoken form → written form. */
  translit?: Readonly<Record<string, string>>;
  /** Terms never cut by the word segmenter. */
  keepTerms?: readonly string[];
  /** False: every group is one cue (only line layout may split it). */
  breaks?: boolean;
}

export interface KeywordPop {
  text: string;
  start: number;
  end: number;
  score: number;
}

export interface KeywordOptions {
  keywords?: readonly string[];
  max?: number;
  minGapSec?: number;
  avoidBeforeSec?: number;
  popDurSec?: number;
  stopWords?: readonly string[];
  /** Length of the speech; the last token's end when absent. */
  durationSec?: number;
}
