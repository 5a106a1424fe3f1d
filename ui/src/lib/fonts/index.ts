// The font families that ship inside the page, the font model of the drawings (catalogue,
// resolution, CSS families) and the loading of faces. The loader reaches the back end: import
// it (./loader) from the code that draws, never from the page's start.
export { loadShippedFontFaces } from "./load";
export {
  EMOJI_FAMILY,
  EMOJI_IN_TEXT_FAMILY,
  fontsourcePackage,
  SHIPPED_FONTS,
  type ShippedFamily,
} from "./shipped";
export {
  BRAND_PREFIX,
  DEFAULT_FONT,
  EMOJI_CSS_FAMILY,
  FONT_CATEGORIES,
  THAI_FAMILIES,
  brandFamily,
  cssFamily,
  findFont,
  fontCatalogue,
  fontFace,
  isBrandFont,
  resolveFont,
  searchFonts,
} from "./catalogue";
export type {
  FontCategory,
  FontFace3,
  FontFamily,
  FontSearchCategory,
  LibraryWeight,
  ResolvedFont,
} from "./catalogue";
export { EMBEDDED_FONT_INDEX, isLibraryPath, libraryFamilies, validateFontIndex } from "./library";
export type { FontLibraryIndex, LibraryFamily } from "./library";
