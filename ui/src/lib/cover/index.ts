// Titles and covers: the designer's free layers, the title templates and their catalogue, the
// title layout and drawing, and the cover images.
export {
  FRAME_SHAPES,
  MAX_LAYERS,
  drawLayers,
  frameShapeKey,
  hitLayer,
  layerAt,
  layerKindLabel,
  layoutLayers,
  loadLayerPictures,
  newLayerId,
  readLayers,
  readPlacement,
  shapePath,
} from "./layers";
export type {
  ArrowLayer,
  ClipTexts,
  CoverLayer,
  EmojiLayer,
  FrameShapeKey,
  ImageLayer,
  LaidLayer,
  LayerKind,
  Placement,
  ShapeLayer,
  StickerLayer,
  TextLayer,
  TextLayout,
  TextSource,
} from "./layers";
export { mapTemplateColours, recolourTemplate, templateColourSlots } from "./colours";
export type { ColourMap, ColourSlot } from "./colours";
export {
  COVER_SIZES,
  PRESET_KEYS,
  coverSizeOfFrame,
  coverSizeOfRatio,
  presetInfo,
  splitHookText,
  templateFromPreset,
  titleDuration,
  titleFonts,
  titleLines,
  titleTemplate,
  titleText,
} from "./templates";
export type {
  CoverSize,
  CoverSizeId,
  Decor,
  LineFx,
  LineStyle,
  PresetGroup,
  PresetInfo,
  PresetKey,
  TitleLines,
  TitleLook,
  TitlePosition,
  TitleTemplate,
} from "./templates";
export {
  bigGlyph,
  drawGuides,
  drawTitle,
  frameZones,
  layoutTitle,
  listItems,
  vsSides,
} from "./title";
export type { FrameZones, TitleAssets, TitleInput, TitleLayout, TitleRow, TitleRun } from "./title";
export {
  canvasMeasure,
  dataUrlBytes,
  encodeWithinLimit,
  gridPreview,
  prepareTitle,
  renderCoverJpeg,
  renderTitleImage,
} from "./render";
export type { CoverJpeg, CoverJpegInput, TitleImageInput } from "./render";
