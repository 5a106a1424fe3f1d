// The page's web fonts as style sheets of its own making, one @font-face rule per family, subset
// and weight of the shipped table, each pointing at the woff2 file of the family's @fontsource
// package:
//   import "virtual:shipped-fonts/interface.css"   the families the interface is set in
//   import("virtual:shipped-fonts/others.css")     every other family, when something needs them
// The packages' own style sheets are not used: they list a woff fallback beside every woff2
// (which the build would then carry too) and rules for the weights and subsets the page never
// draws.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import type { Plugin } from "vite";
import {
  EMOJI_FAMILY,
  EMOJI_FILE,
  EMOJI_IN_TEXT_FAMILY,
  SHIPPED_FONTS,
  emojiRange,
  fontsourcePackage,
  type ShippedFamily,
} from "../src/lib/fonts/shipped.ts";

const SHEETS = new Map<string, (family: ShippedFamily) => boolean>([
  ["virtual:shipped-fonts/interface.css", (family) => family.interface === true],
  ["virtual:shipped-fonts/others.css", (family) => family.interface !== true],
]);

// Each file carries its subset's unicode-range, so a file is fetched only once text in that range
// is drawn in its family.
const SUBSETS = ["thai", "latin"] as const;

function shippedFontFaces(
  families: readonly ShippedFamily[],
  resolve: (specifier: string) => string,
): string {
  const rules: string[] = [];
  for (const { family, weights, latinOnly } of families) {
    const pkg = fontsourcePackage(family);
    const ranges = JSON.parse(readFileSync(resolve(`${pkg}/unicode.json`), "utf8")) as Record<
      string,
      string
    >;
    const subsets = latinOnly ? (["latin"] as const) : SUBSETS;
    const id = pkg.slice("@fontsource/".length);
    for (const subset of subsets) {
      const range = ranges[subset];
      if (typeof range !== "string") throw new Error(`${pkg} has no ${subset} subset`);
      for (const weight of weights) {
        const file = `${pkg}/files/${id}-${subset}-${weight}-normal.woff2`;
        resolve(file); // a weight the package lacks stops the build here
        // `swap`: text is drawn at once and takes the face when its file is in. The first
        // screen's faces are preloaded (below) and the loading line has a face of its own, so
        // the boxes a machine without a Thai font would show in between are rarely seen.
        rules.push(
          `@font-face {
  font-family: "${family}";
  font-style: normal;
  font-weight: ${weight};
  font-display: swap;
  src: url("${file}") format("woff2");
  unicode-range: ${range};
}`,
        );
      }
    }
  }
  return rules.join("\n");
}

// The colour emoji face as its two families (src/lib/fonts/shipped.ts), one file for both. It
// answers every weight, so that no bold is synthesised over its colour glyphs in bold text.
function emojiFontFaces(resolve: (specifier: string) => string): string {
  resolve(EMOJI_FILE);
  return [
    [EMOJI_FAMILY, emojiRange(false)],
    [EMOJI_IN_TEXT_FAMILY, emojiRange(true)],
  ]
    .map(
      ([family, range]) => `@font-face {
  font-family: "${family}";
  font-style: normal;
  font-weight: 100 900;
  font-display: swap;
  src: url("${EMOJI_FILE}") format("woff2");
  unicode-range: ${range};
}`,
    )
    .join("\n");
}

// The faces of the first screen, fetched with index.html rather than once the style sheet has
// been read and text has been laid out: the interface's body text and its headings, in Thai.
export const PRELOADED_FACES = [
  "noto-sans-thai-thai-400-normal.woff2",
  "noto-sans-thai-thai-700-normal.woff2",
] as const;

export function shippedFonts(): Plugin {
  const require = createRequire(import.meta.url);
  return {
    name: "zorvik-shipped-fonts",
    transformIndexHtml: {
      order: "post",
      handler(_html, context) {
        if (!context.bundle) return []; // the development server loads them as it goes
        const assets = Object.values(context.bundle);
        return PRELOADED_FACES.map((name) => {
          const asset = assets.find(
            (output) => output.type === "asset" && output.names.includes(name),
          );
          if (!asset) throw new Error(`the build has no ${name} to preload`);
          return {
            tag: "link",
            attrs: {
              rel: "preload",
              as: "font",
              type: "font/woff2",
              href: `/${asset.fileName}`,
              crossorigin: "",
            },
            injectTo: "head",
          };
        });
      },
    },
    resolveId(id) {
      return SHEETS.has(id) ? `\0${id}` : undefined;
    },
    load(id) {
      const sheet = id.startsWith("\0") ? id.slice(1) : undefined;
      const wanted = sheet ? SHEETS.get(sheet) : undefined;
      if (!wanted) return undefined;
      const resolve = (specifier: string) => require.resolve(specifier);
      const faces = shippedFontFaces(SHIPPED_FONTS.filter(wanted), resolve);
      // Emoji come with the interface's faces: its own texts have some ("Rorov Magic ✨").
      return sheet === "virtual:shipped-fonts/interface.css"
        ? `${faces}\n${emojiFontFaces(resolve)}`
        : faces;
    },
  };
}
