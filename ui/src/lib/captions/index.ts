// Captions drawn as images: word spans, animated states and their runs, the image budget, the
// drawing of a caption, the clip's caption files; and the motion curves and emoji of pop-ups.
export {
  IMAGE_BUDGET,
  captionBudget,
  captionState,
  graphemeBounds,
  isAnimated,
  needsSpans,
  stateRuns,
  wordSpans,
} from "./state";
export type {
  BudgetLevel,
  CaptionCue,
  CaptionState,
  CaptionToken,
  SpanPart,
  StateOptions,
  StateRun,
  WordSpan,
} from "./state";
export { drawCaption, previewScale } from "./draw";
export type { AnyCanvas } from "./draw";
export type { Ctx2D } from "./canvas";
export { CAPTION_PROBE, previewCaptionState, renderCaptions } from "./render";
export type { CaptionPreview, PngWriter, RenderCaptionsInput } from "./render";
export {
  POPUP_ENTRANCE,
  POPUP_MOTIONS,
  backEase,
  clamp01,
  easeInOutCubic,
  easeOutCubic,
  popupRuns,
  popupSettled,
  popupState,
  round3,
  springResponse,
} from "./motion";
export type { PopupMotion, PopupRun, PopupState } from "./motion";
export { guessEmoji, popupEmoji, validEmoji } from "./emoji";
export type { EmojiKeyword } from "./emoji";
