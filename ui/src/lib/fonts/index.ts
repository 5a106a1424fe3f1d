// The font families that ship inside the page.
export { loadShippedFontFaces } from "./load";
export { fontsourcePackage, SHIPPED_FONTS, type ShippedFamily } from "./shipped";
