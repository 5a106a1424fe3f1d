// The loading line in index.html itself, drawn with the page's first document: the window shows
// it at once, while the scripts, the style sheet and the interface's fonts are still on their
// way. Its letters are drawn as outlines (an inline SVG made at build time by shaping the line
// with the interface's own family), so the first frame that paints the document paints them:
// no font file, and no font decoded from data, stands between the document and the line, and a
// machine without a Thai font draws it all the same. The text itself is there too, for assistive
// technology, out of sight.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import * as hb from "harfbuzzjs";
import subsetFont from "subset-font";
import type { Plugin } from "vite";
import { SHELL_TEXTS } from "../src/app/loadingText.ts";

const PACKAGE = "@fontsource/noto-sans-thai";
const THAI = /[\u0E00-\u0E7F]/u;
// Thai shaping splits SARA AM into NIKHAHIT and SARA AA, so both go into the cut font with it.
const SHAPING_EXTRAS = "\u0E4D\u0E32";

type Subset = "thai" | "latin";

interface Shaper {
  font: hb.Font;
  upem: number;
  ascender: number;
  descender: number;
}

const escapeHtml = (text: string): string =>
  text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

// Runs of one subset each: the family's files split Thai from Latin.
function runs(text: string): { subset: Subset; text: string }[] {
  const out: { subset: Subset; text: string }[] = [];
  for (const char of text) {
    const subset: Subset = THAI.test(char) ? "thai" : "latin";
    const last = out.at(-1);
    if (last?.subset === subset) last.text += char;
    else out.push({ subset, text: char });
  }
  return out;
}

/** The line as outlines in an inline SVG, one em high per font size, in the text's colour. */
export async function loadingLineSvg(
  text: string,
  resolve: (specifier: string) => string,
): Promise<string> {
  const shapers = new Map<Subset, Shaper>();
  const shaper = async (subset: Subset): Promise<Shaper> => {
    const known = shapers.get(subset);
    if (known) return known;
    const file = resolve(`${PACKAGE}/files/noto-sans-thai-${subset}-400-normal.woff2`);
    const cut = await subsetFont(readFileSync(file), text + SHAPING_EXTRAS, {
      targetFormat: "truetype",
    });
    const face = new hb.Face(new hb.Blob(cut));
    const font = new hb.Font(face);
    const { ascender, descender } = font.hExtents();
    const made = { font, upem: face.upem, ascender, descender };
    shapers.set(subset, made);
    return made;
  };

  const glyphs: string[] = [];
  let x = 0;
  let upem = 1000;
  let ascender = 0;
  let descender = 0;
  for (const run of runs(text)) {
    const { font, upem: runUpem, ascender: top, descender: bottom } = await shaper(run.subset);
    upem = runUpem;
    ascender = Math.max(ascender, top);
    descender = Math.min(descender, bottom);
    const buffer = new hb.Buffer();
    buffer.addText(run.text);
    buffer.guessSegmentProperties();
    hb.shape(font, buffer);
    const positions = buffer.getGlyphPositions();
    for (const [index, glyph] of buffer.getGlyphInfos().entries()) {
      const position = positions[index]!;
      const path = font.glyphToPath(glyph.codepoint);
      if (path) {
        glyphs.push(
          `<path transform="translate(${x + position.xOffset} ${position.yOffset})" d="${path}"/>`,
        );
      }
      x += position.xAdvance;
    }
  }
  const height = ascender - descender;
  const em = (units: number) => `${(units / upem).toFixed(3)}em`;
  // Font units point up; the group turns them the SVG's way round.
  return (
    `<svg class="boot-loading__line" viewBox="0 ${-ascender} ${x} ${height}" ` +
    `width="${em(x)}" height="${em(height)}" fill="currentColor" aria-hidden="true">` +
    `<g transform="scale(1 -1)">${glyphs.join("")}</g></svg>`
  );
}

// The shell serves the page's files one after another on its main thread, in the order the
// document asks for them: the style sheet, which the first paint waits for, goes before the
// scripts, which it does not.
export function stylesheetsFirst(html: string): string {
  const sheets = html.match(/<link rel="stylesheet"[^>]*>\s*/g) ?? [];
  const script = html.search(/<script type="module"/);
  if (sheets.length === 0 || script < 0) return html;
  let rest = html;
  for (const sheet of sheets) rest = rest.replace(sheet, "");
  const at = rest.search(/<script type="module"/);
  return (
    rest.slice(0, at) +
    sheets.map((sheet) => sheet.trim()).join("\n    ") +
    "\n    " +
    rest.slice(at)
  );
}

export function loadingLine(): Plugin[] {
  return [
    loadingLineInHtml(),
    {
      name: "zorvik-stylesheets-first",
      transformIndexHtml: { order: "post", handler: stylesheetsFirst },
    },
  ];
}

function loadingLineInHtml(): Plugin {
  const require = createRequire(import.meta.url);
  let line: Promise<string> | undefined;
  return {
    name: "zorvik-loading-line",
    transformIndexHtml: {
      order: "pre",
      async handler(html) {
        line ??= loadingLineSvg(SHELL_TEXTS.loading, (specifier) => require.resolve(specifier));
        const style =
          // The frame of the page's own loading screen (styles.css), before that has loaded.
          `<style>.boot-loading{margin:0;display:grid;place-items:center;min-height:100vh;` +
          `font-size:16px;color:#111827;background:#f8fafc}` +
          `.boot-loading__text{position:absolute;width:1px;height:1px;overflow:hidden;` +
          `clip-path:inset(50%);white-space:nowrap}` +
          `@media (prefers-color-scheme:dark){.boot-loading{color:#e5e7eb;background:#0b1120}}` +
          `</style>`;
        const markup =
          `<p class="boot-loading" role="status">${await line}` +
          `<span class="boot-loading__text">${escapeHtml(SHELL_TEXTS.loading)}</span></p>`;
        if (!html.includes('<div id="root"></div>')) {
          throw new Error('index.html has no empty <div id="root"></div> for the loading line');
        }
        return html
          .replace("</head>", `    ${style}\n  </head>`)
          .replace('<div id="root"></div>', `<div id="root">${markup}</div>`);
      },
    },
  };
}
