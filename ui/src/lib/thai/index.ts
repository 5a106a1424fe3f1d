// Thai text and transcript engine: tokenising, text length, fillers, repetitions, phrases and
// their endings, retakes, prompt packing, subtitle cues and keyword pop-ups. All pure.

export type {
  BackendTranscript,
  BackendWord,
  CueOptions,
  CuePresetName,
  CueStyle,
  CueToken,
  CueWord,
  FillerMatch,
  FillerOptions,
  KeywordOptions,
  KeywordPop,
  Phrase,
  PhraseEnding,
  RepeatMode,
  RetakeGroup,
  RetakeOptions,
  RetakeResult,
  RetakeTake,
  Silence,
  SubtitleCue,
  TimedToken,
  Token,
  TokenKind,
  Transcript,
  Word,
  WordFillerMatch,
  WordType,
} from "./types";

export { CLOSING_MARK, OPENING_MARK, hasThai, isThaiChar, stripMarks, textLength } from "./chars";
export {
  codePointCount,
  cutEndToLimit,
  cutToLimit,
  cutToMeasure,
  ellipsize,
  graphemes,
  hasLoneSurrogate,
  limitEdit,
  limitEditAt,
  limitField,
  repairText,
} from "./graphemes";
export {
  CONJUNCTIONS,
  CONTINUATION_OPENERS,
  CONTINUATION_STARTS,
  DEFAULT_FILLERS,
  DEFAULT_STOP_WORDS,
  ENDING_PARTICLES,
  AMBIGUOUS_FILLERS,
  FILLER_COMPOUNDS,
  FILLER_GUARDS,
  FILLER_VARIANTS,
  GIVE_UP_EXPRESSIONS,
  HESITATION_SOUNDS,
  REDO_MARKERS,
  SELF_CORRECTIONS,
  THAI_NUMBER_WORDS,
  endsSentence,
  isConjunction,
  isContinuationStart,
  isEndingParticle,
  isThaiNumberWord,
} from "./lists";
export { cleanText, joinTokens, lastWordToken, rawTokens, segmentThai, tokenize } from "./tokenize";
export {
  fromBackendTranscript,
  fromBackendWord,
  isAudioEvent,
  isSpacingWord,
  isSpokenWord,
  isTimedWord,
  joinWords,
  thaiWordGroups,
  wordType,
} from "./words";
export type { WordGroup } from "./words";
export {
  FILLER_PAUSE_SEC,
  findFillers,
  findRedoMarker,
  findStreamFillers,
  findWordFillers,
  isLaughter,
  isRedoMarker,
  removeFillers,
  wordStream,
} from "./fillers";
export type { WordStream } from "./fillers";
export { collapseRepeats } from "./repeats";
export type { RepeatOptions } from "./repeats";
export { DEFAULT_TRANSLIT, transliterate, transliterationTable } from "./translit";
export { MAX_PHRASE_SEC, PHRASE_PAUSE_SEC, buildPhrases } from "./phrases";
export type { PhraseOptions } from "./phrases";
export { completeSelection, endingMark, phraseEnding, phraseEndings } from "./endings";
export type { CompleteOptions } from "./endings";
export { findSilences, formatPackTime, packTranscripts } from "./pack";
export type { PackClip } from "./pack";
export {
  bigramDice,
  findRetakes,
  giveUpEnding,
  giveUpLeadWords,
  isSameLine,
  longestCommonSubstring,
  normalizeTake,
  takeStumbles,
  trimGiveUpLead,
} from "./retakes";
export {
  CUE_PRESETS,
  buildCues,
  cueOptions,
  cueStyle,
  cueTokens,
  layoutLines,
  subtitleLineChars,
} from "./cues";
export type { CueGroup, CueLayout, CueStyleOptions } from "./cues";
export { pickKeywords, wordSalience } from "./keywords";
export type { KeywordToken } from "./keywords";
