#!/usr/bin/env node
// The size of what the built page loads before its first screen: the scripts and style sheets
// that index.html names (module script, module preloads, style sheets) and every script those
// import statically, raw and gzip-compressed (zlib's default level; 1 KB = 1000 bytes, as Vite
// counts). Chunks reached only through import() load on demand and are not counted.
//
// It builds nothing: it reads the built folder, ZORVIK_UI_OUT_DIR or the first argument (default
// ../build/ui beside ui/). Run as a program it prints the benchmark rows on stdout (figure, ours,
// floor, unit, target, tab-separated) and the files counted on stderr. The build's own size check
// (vite/initialChunkBudget.ts) measures with the same function.
import { readFileSync } from "node:fs";
import { dirname, join, normalize, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

/** The initial chunk's budget, gzip-compressed. */
export const INITIAL_GZIP_BUDGET_KB = 150;

const ATTRIBUTES = /([\w-]+)\s*=\s*("[^"]*"|'[^']*'|[^\s>]+)/g;

function attributesOf(tag) {
  const found = {};
  for (const [, name, value] of tag.matchAll(ATTRIBUTES)) {
    found[name.toLowerCase()] = value.replace(/^["']|["']$/g, "");
  }
  return found;
}

/** The page's own files that index.html loads at once, as paths below the built folder. */
function referencedByHtml(html) {
  const files = [];
  for (const [tag] of html.matchAll(/<(?:script|link)\b[^>]*>/gi)) {
    const attributes = attributesOf(tag);
    if (tag.toLowerCase().startsWith("<script")) {
      if (attributes.src) files.push(attributes.src);
    } else if (["stylesheet", "modulepreload"].includes(attributes.rel) && attributes.href) {
      files.push(attributes.href);
    }
  }
  return files;
}

// The bundler puts a chunk's static imports first, before any other statement; an import() call
// further on is a chunk loaded on demand.
const LEADING_IMPORT = /^\s*(?:import|export)\s*(?:[\w$*{}\s,]*?\s*from\s*)?(["'])([^"']+)\1\s*;?/;

function staticImportsOf(code) {
  const found = [];
  let rest = code.replace(/^(?:\s*\/\*[\s\S]*?\*\/|\s*\/\/[^\n]*)*/, "");
  for (let match = LEADING_IMPORT.exec(rest); match; match = LEADING_IMPORT.exec(rest)) {
    found.push(match[2]);
    rest = rest.slice(match[0].length);
  }
  return found;
}

/**
 * Every file the built page in `dir` loads before its first screen, with its raw and gzip size
 * in bytes.
 */
export function initialAssets(dir) {
  const root = resolve(dir);
  const html = readFileSync(join(root, "index.html"), "utf8");
  const seen = new Map();
  const visit = (url, from) => {
    if (/^[a-z]+:|^\/\//i.test(url)) return; // not the page's own file
    const path = normalize(url.startsWith("/") ? join(root, url) : join(from, url));
    if (!path.startsWith(root + sep)) throw new Error(`${url} lies outside ${root}`);
    const name = relative(root, path);
    if (seen.has(name)) return;
    const bytes = readFileSync(path);
    seen.set(name, { file: name, raw: bytes.length, gzip: gzipSync(bytes).length });
    if (path.endsWith(".js") || path.endsWith(".mjs")) {
      for (const specifier of staticImportsOf(bytes.toString("utf8"))) {
        visit(specifier, dirname(path));
      }
    }
  };
  for (const url of referencedByHtml(html)) visit(url, root);
  return [...seen.values()];
}

/** The initial chunk's total raw and gzip size in bytes, and the files it is made of. */
export function initialChunkSize(dir) {
  const files = initialAssets(dir);
  const sum = (key) => files.reduce((total, file) => total + file[key], 0);
  return { raw: sum("raw"), gzip: sum("gzip"), files };
}

const kb = (bytes) => (bytes / 1000).toFixed(1);

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const here = dirname(fileURLToPath(import.meta.url));
  const dir =
    process.argv[2] ?? process.env.ZORVIK_UI_OUT_DIR ?? join(here, "..", "..", "build", "ui");
  const { raw, gzip, files } = initialChunkSize(dir);
  for (const file of files) {
    process.stderr.write(`${file.file}\t${kb(file.raw)} KB\t${kb(file.gzip)} KB gzip\n`);
  }
  process.stdout.write(
    [
      ["page initial chunk, raw", kb(raw), "-", "KB", "-"],
      ["page initial chunk, gzip", kb(gzip), "-", "KB", `<= ${INITIAL_GZIP_BUDGET_KB} KB`],
    ]
      .map((row) => ["ROW", ...row].join("\t"))
      .join("\n") + "\n",
  );
}
