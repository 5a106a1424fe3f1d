// Transcript review and clean-up: the review map of what is heard, the list of what was cut and
// the level estimates, the creator's manual cuts and caption edits, the suggestions of fillers
// and retakes, the channel's vocabulary, and the AI steps `smooth` and `trim`.

export {
  applyCaptionEdits,
  captionEditUnits,
  cutSeconds,
  learnTerm,
  markCutWordsAsSpacing,
  recordCaptionEdit,
} from "./captionEdits";
export type { CaptionEdit, CaptionEditUnit, InsideClip, Transcripts } from "./captionEdits";
export {
  keepTerms,
  pairToCorrection,
  parseCorrections,
  parseRulesText,
  parseTermPairs,
  promptNeedsRetranscribe,
  recognitionPrompt,
  rulesText,
  splitList,
  transliterationMap,
} from "./vocabulary";
export type { Correction, TermPair } from "./vocabulary";
export type { ReviewContext } from "./plans";
export {
  cutReport,
  cutSummary,
  estimateText,
  kindLabel,
  levelEstimates,
  type CutItem,
  type CutKind,
  type CutReport,
  type LevelEstimate,
  type SceneCuts,
} from "./cutReport";
export {
  manualCutsFromRanges,
  mergeManualCuts,
  restoreRanges,
  reviewMap,
  scenesLeftEmpty,
  selectionToCuts,
  type DisplayWord,
  type RestoreContext,
  type ReviewLine,
  type ReviewMap,
  type ReviewScene,
  type WordCut,
} from "./reviewMap";
export {
  similarTake,
  suggestFillerCuts,
  suggestRetakes,
  summarizeFillerCuts,
  whisperFillerHint,
  type FillerSuggestOptions,
  type RetakeResult,
} from "./suggest";
export {
  SMOOTH_FILLERS,
  SMOOTH_TASK,
  dropReason,
  pickHolds,
  smoothPlaces,
  smoothStep,
  smoothUserMessage,
  type SmoothPlace,
  type SmoothStepResult,
} from "./smoothStep";
export {
  TRIM_TASK,
  bridgeSafeDrops,
  keepScene,
  trimStep,
  trimUserMessage,
  type TrimStepResult,
} from "./trimStep";
