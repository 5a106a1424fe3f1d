// The style chunk of the drawings: colours, themes, the caption look and geometry, the card
// theme, frame sizes and the names of drawn files, stable JSON and hashes; and the page's file
// helpers (picking, reading, thumbnails, a video's length and poster).
export {
  contrastRatio,
  ensureContrast,
  isHexColor,
  luminance,
  mixColour,
  parseColor,
  textOn,
  toHex,
} from "./colors";
export type { Rgb } from "./colors";
export { STYLE_THEMES, styleTheme } from "./themes";
export type { StyleTheme } from "./themes";
export {
  CAPTION_ANIMATIONS,
  captionFitScale,
  captionLayout,
  captionLook,
  captionOverlays,
  popWordsInCue,
  splitAccentRuns,
} from "./look";
export type {
  CaptionAnimation,
  CaptionEmphasis,
  CaptionGeometry,
  CaptionImageOverlay,
  CaptionLine,
  CaptionLook,
  CaptionOutline,
  CaptionPosition,
  MeasureText,
  TextRun,
} from "./look";
export { cardPalette, cardTheme } from "./cardTheme";
export type { CardFont, CardLogo, CardPalette, CardTheme, PaletteName } from "./cardTheme";
export { captionBasePath, captionImagePath, ratioFrame } from "./frames";
export type { Frame } from "./frames";
export { hash53, stableJson } from "./hash";
export {
  AUDIO_EXTENSIONS,
  FONT_EXTENSIONS,
  IMAGE_EXTENSIONS,
  VIDEO_EXTENSIONS,
  imageThumbnail,
  mediaInfo,
  pickFile,
  pickFiles,
  posterTime,
  readFileAsDataUrl,
} from "./files";
export type { MediaSummary, PickedItem, PickRequest } from "./files";
