// Motion-graphic cards: the card description and its checks (templates, fields, limits), the
// timing of a clip's cards, the layout and drawing of a card, and its encoding into a video.
export {
  CARD_LIMITS,
  CARD_TEMPLATES,
  CARD_TEMPLATE_INFO,
  CARD_TONES,
  cardOverlays,
  cardTemplateText,
  checkCardSpec,
  clipCards,
  fallbackCardSpec,
  normalizeCardSpec,
  placeCards,
  sampleCardSpec,
  shortenText,
} from "./cardRecord";
export type {
  Bar,
  CardCheck,
  CardOverlay,
  CardSpec,
  CardSpecOf,
  CardTemplate,
  CardTemplateInfo,
  CardTone,
  ClipCard,
  CompareSide,
  SceneSpan,
  TimedCard,
} from "./cardRecord";
export {
  LAYOUT_SCALES,
  cardArea,
  formatCount,
  frameShape,
  layoutCard,
  seededRandom,
} from "./layout";
export type { FrameShape, LayoutTheme } from "./layout";
export type * from "./scene";
export { drawCardFrame, elementState, frameSignature } from "./draw";
export type { CardAssets, ElementState } from "./draw";
export { breakParagraph, cachedMeasure, estimateMeasure, estimateWidth, fitText } from "./text";
export type { FittedText, Measure } from "./text";
export { loadImage } from "./images";
export type { LoadedImage } from "./images";
export {
  CARD_PROBE,
  backEndCardTransport,
  cardRelPath,
  encodeCard,
  renderedCardFiles,
  prepareCard,
  renderCards,
} from "./encode";
export type { CardTransport, EncodeCardInput, EncodedCard, PreparedCard } from "./encode";
export {
  SCENE_CARD_MAX_SEC,
  drawTextCard,
  drawTextCards,
  prepareSceneCards,
  sceneCards,
  sceneTextCardWords,
  textCardLines,
  textCardWords,
} from "./sceneCards";
export type { CardSceneLike, SceneCard } from "./sceneCards";
