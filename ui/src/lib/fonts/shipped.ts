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

// The colour emoji face that ships inside the page: Twemoji as COLR/CPAL colour layers (version
// 0), which WebKitGTK and Chromium both draw in colour. A machine without an emoji font of its own
// (a fresh Debian) would otherwise draw ✨ and a pop-up's 🔥 as boxes, on screen and in the images
// a render burns in. The build declares the one file as two families, with the interface's faces:
// - `EMOJI_FAMILY`, for what is drawn as an emoji alone (a pop-up's emoji, a cover's emoji
//   layer): every emoji code point, so "❤️" and "1️⃣" are drawn by it too;
// - `EMOJI_IN_TEXT_FAMILY`, named last before the generic family in every family list of text
//   (`cssFamily`, styles.css): only the code points drawn as emoji by default, so that text signs
//   the face also has ("▶" on a play button, "⚠", the digits of a keycap) keep the look of the
//   text around them.
export const EMOJI_FILE = "twemoji-colr-font/twemoji.woff2";
export const EMOJI_FAMILY = "ZV Emoji";
export const EMOJI_IN_TEXT_FAMILY = "ZV Emoji In Text";

// The joiner, the keycap mark, the emoji variation selector and the tag characters: the parts of
// emoji sequences that are no emoji themselves.
const SEQUENCE_PARTS = /[\u200D\u20E3\uFE0F\u{E0020}-\u{E007F}]/u;

/** The CSS unicode-range of a family of the emoji face (see above). */
export function emojiRange(inText: boolean): string {
  const emoji = inText ? /\p{Emoji_Presentation}/u : /\p{Emoji}/u;
  const ranges: [number, number][] = [];
  for (let code = 0; code <= 0xe007f; code++) {
    const char = String.fromCodePoint(code);
    if (!emoji.test(char) && !SEQUENCE_PARTS.test(char)) continue;
    const last = ranges.at(-1);
    if (last && last[1] === code - 1) last[1] = code;
    else ranges.push([code, code]);
  }
  const hex = (code: number) => code.toString(16).toUpperCase().padStart(4, "0");
  return ranges
    .map(([from, to]) => (from === to ? `U+${hex(from)}` : `U+${hex(from)}-${hex(to)}`))
    .join(", ");
}
