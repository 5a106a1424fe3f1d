// Transcript review: the creator's caption edits and manual cuts as the caption builders apply
// them, and the channel's vocabulary (kept terms, corrections, transliterations).

export {
  applyCaptionEdits,
  cutSeconds,
  markCutWordsAsSpacing,
  recordCaptionEdit,
} from "./captionEdits";
export type { CaptionEdit, InsideClip, Transcripts } from "./captionEdits";
export { keepTerms, parseCorrections, splitList, transliterationMap } from "./vocabulary";
export type { Correction } from "./vocabulary";
