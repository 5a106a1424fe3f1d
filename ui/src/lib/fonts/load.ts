// The faces of the shipped families other than the interface's own come in a style sheet of their
// own (vite/shippedFonts.ts), so the page's start does not parse hundreds of rules it has no use
// for yet.

let declared: Promise<void> | undefined;

/**
 * Declares the faces of every shipped family that is not the interface's own, once; no font file
 * is fetched until text is drawn in one of them. Call it before drawing or loading text in such
 * a family (`document.fonts.load`, a canvas, a preview set in that family).
 */
export function loadShippedFontFaces(): Promise<void> {
  declared ??= import("virtual:shipped-fonts/others.css").then(() => undefined);
  return declared;
}
