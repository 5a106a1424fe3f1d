// The loading line in index.html itself, drawn with the page's first document: the window shows
// it at once, while the scripts, the style sheet and the interface's fonts are still on their
// way. Its text is set in a face made for it at build time, the glyphs of that one line cut out
// of the interface's own family and inlined as data, so it needs no download and no Thai font on
// the machine. The same face stays behind the interface's family (`--font-ui`), so the page's
// own loading line draws in it while the interface's faces swap in.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import subsetFont from "subset-font";
import type { Plugin } from "vite";
import { SHELL_TEXTS } from "../src/app/loadingText.ts";

/** The family name of the inlined face, which the page's style sheet names as a fallback. */
export const LOADING_FAMILY = "Zorvik Loading";

// Thai shaping splits SARA AM into NIKHAHIT and SARA AA, so both go into the face with it.
const SHAPING_EXTRAS = "\u0E4D\u0E32";

const PACKAGE = "@fontsource/noto-sans-thai";
const SUBSETS = ["thai", "latin"] as const;

const escapeHtml = (text: string): string =>
  text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

export function loadingLine(): Plugin {
  const require = createRequire(import.meta.url);
  let faces: Promise<string> | undefined;
  const makeFaces = async (): Promise<string> => {
    const text = SHELL_TEXTS.loading + SHAPING_EXTRAS;
    const ranges = JSON.parse(
      readFileSync(require.resolve(`${PACKAGE}/unicode.json`), "utf8"),
    ) as Record<string, string>;
    const rules: string[] = [];
    for (const subset of SUBSETS) {
      const file = `${PACKAGE}/files/noto-sans-thai-${subset}-400-normal.woff2`;
      const cut = await subsetFont(readFileSync(require.resolve(file)), text, {
        targetFormat: "woff2",
      });
      // One face per file of the family, each with the file's own range, as the page's faces are.
      rules.push(
        `@font-face{font-family:"${LOADING_FAMILY}";font-weight:400;font-display:block;` +
          `src:url(data:font/woff2;base64,${Buffer.from(cut).toString("base64")}) format("woff2");` +
          `unicode-range:${ranges[subset]}}`,
      );
    }
    return rules.join("");
  };
  return {
    name: "zorvik-loading-line",
    transformIndexHtml: {
      order: "pre",
      async handler(html) {
        faces ??= makeFaces();
        const style =
          `<style>${await faces}` +
          // The same frame as the page's own loading screen (styles.css), before it has loaded.
          `.boot-loading{margin:0;display:grid;place-items:center;min-height:100vh;` +
          `font:16px/1.6 "${LOADING_FAMILY}",sans-serif;color:#111827;background:#f8fafc}` +
          `@media (prefers-color-scheme:dark){.boot-loading{color:#e5e7eb;background:#0b1120}}` +
          `</style>`;
        const line = `<p class="boot-loading" role="status">${escapeHtml(SHELL_TEXTS.loading)}</p>`;
        if (!html.includes('<div id="root"></div>')) {
          throw new Error('index.html has no empty <div id="root"></div> for the loading line');
        }
        return html
          .replace("</head>", `    ${style}\n  </head>`)
          .replace('<div id="root"></div>', `<div id="root">${line}</div>`);
      },
    },
  };
}
