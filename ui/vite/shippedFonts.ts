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
import { SHIPPED_FONTS, fontsourcePackage, type ShippedFamily } from "../src/lib/fonts/shipped.ts";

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
        // `block`: the files come from the page itself at once, and the fallback on a machine
        // without a Thai font is a row of boxes, which is worse than a moment of no text.
        rules.push(
          `@font-face {
  font-family: "${family}";
  font-style: normal;
  font-weight: ${weight};
  font-display: block;
  src: url("${file}") format("woff2");
  unicode-range: ${range};
}`,
        );
      }
    }
  }
  return rules.join("\n");
}

export function shippedFonts(): Plugin {
  const require = createRequire(import.meta.url);
  return {
    name: "zorvik-shipped-fonts",
    resolveId(id) {
      return SHEETS.has(id) ? `\0${id}` : undefined;
    },
    load(id) {
      const wanted = id.startsWith("\0") ? SHEETS.get(id.slice(1)) : undefined;
      return wanted
        ? shippedFontFaces(SHIPPED_FONTS.filter(wanted), (specifier) => require.resolve(specifier))
        : undefined;
    },
  };
}
