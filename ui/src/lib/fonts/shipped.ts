// The font families that ship inside the page, with the weights that ship. The build turns this
// table into the page's @font-face rules (vite/shippedFonts.ts): one woff2 file per family,
// subset (Thai, Latin) and weight, taken from the family's @fontsource package. The faces of the
// interface's own families come with the page's style sheet; those of every other family (the
// looks, captions and cards a creator picks from) with their own, loaded on demand.
//
// Srisakdi and Thasadith belong in this table too, but no package of theirs can be installed
// here; they come back when one can.

export interface ShippedFamily {
  readonly family: string;
  readonly weights: readonly number[];
  // A family without Thai glyphs ships its Latin files only.
  readonly latinOnly?: true;
  // The page's own interface is set in it: its faces are declared from the start. The others
  // are declared once something asks for them (`loadShippedFontFaces`, ./load.ts).
  readonly interface?: true;
}

export const SHIPPED_FONTS: readonly ShippedFamily[] = [
  { family: "Kanit", weights: [400, 500, 600, 700, 800] },
  { family: "Prompt", weights: [400, 500, 600, 700, 800] },
  { family: "Noto Sans Thai", weights: [400, 500, 600, 700, 800], interface: true },
  { family: "IBM Plex Sans Thai", weights: [400, 500, 600, 700] },
  { family: "Anuphan", weights: [400, 500, 600, 700] },
  { family: "Bai Jamjuree", weights: [400, 500, 600, 700] },
  { family: "K2D", weights: [400, 600, 800] },
  { family: "Krub", weights: [400, 600, 700] },
  { family: "Niramit", weights: [400, 600, 700] },
  { family: "Athiti", weights: [400, 600, 700] },
  { family: "KoHo", weights: [400, 600, 700] },
  { family: "Fahkwang", weights: [400, 600, 700] },
  { family: "Kodchasan", weights: [400, 600, 700] },
  { family: "Sarabun", weights: [400, 500, 600, 700, 800] },
  { family: "Noto Sans Thai Looped", weights: [400, 600, 700] },
  { family: "IBM Plex Sans Thai Looped", weights: [400, 600, 700] },
  { family: "Pridi", weights: [400, 600, 700] },
  { family: "Maitree", weights: [400, 600, 700] },
  { family: "Noto Serif Thai", weights: [400, 600, 700] },
  { family: "Taviraj", weights: [400, 600, 800] },
  { family: "Trirong", weights: [400, 600, 800] },
  { family: "Mali", weights: [400, 600, 700] },
  { family: "Itim", weights: [400] },
  { family: "Sriracha", weights: [400] },
  { family: "Charm", weights: [400, 700] },
  { family: "Charmonman", weights: [400, 700] },
  { family: "Mitr", weights: [400, 500, 600, 700] },
  { family: "Chonburi", weights: [400] },
  { family: "Pattaya", weights: [400] },
  { family: "Chakra Petch", weights: [400, 600, 700] },
  // The product's name and Latin display text.
  { family: "Sora", weights: [400, 500, 600, 700, 800], latinOnly: true, interface: true },
];

// The @fontsource package of a family: "IBM Plex Sans Thai" → "@fontsource/ibm-plex-sans-thai".
export function fontsourcePackage(family: string): string {
  return `@fontsource/${family.toLowerCase().replace(/ /g, "-")}`;
}
