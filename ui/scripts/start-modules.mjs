#!/usr/bin/env node
// What the page's entry chunk is made of: builds the page into a scratch folder (never the build
// folder) and lists the source files whose code the entry chunk carries, the largest share
// first, with what each adds to the chunk gzip-compressed (the chunk's code compressed with and
// without the file's code; 1 KB = 1000 bytes) and the files of the chunk that import it. The
// figures come before minification, so they rank the files rather than add up to the chunk's
// size; `node scripts/bundle-size.mjs` gives that.
//
//   node scripts/start-modules.mjs [how many rows, default 40]
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import { build } from "vite";

const ui = join(dirname(fileURLToPath(import.meta.url)), "..");
const rows = Number(process.argv[2] ?? 40);
const scratch = mkdtempSync(join(tmpdir(), "zorvik-start-"));
const name = (id) => (id.startsWith(ui) ? relative(ui, id) : id.replace(/\0/g, ""));
const gzip = (parts) => gzipSync(parts.join("\n")).length;

let found = [];
const measure = {
  name: "zorvik-start-modules",
  generateBundle(_options, bundle) {
    const entry = Object.values(bundle).find((item) => item.type === "chunk" && item.isEntry);
    if (!entry) return;
    const modules = Object.entries(entry.modules).filter(([, module]) => module.code);
    const whole = gzip(modules.map(([, module]) => module.code));
    found = modules.map(([id, module]) => ({
      file: name(id),
      share: whole - gzip(modules.filter(([other]) => other !== id).map(([, m]) => m.code)),
      importers: (this.getModuleInfo(id)?.importers ?? [])
        .filter((importer) => entry.modules[importer])
        .map(name),
    }));
  },
};

try {
  process.env.ZORVIK_UI_OUT_DIR = scratch;
  await build({ root: ui, logLevel: "warn", plugins: [measure] });
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
for (const row of found.sort((a, b) => b.share - a.share).slice(0, rows)) {
  const share = (row.share / 1000).toFixed(2).padStart(6);
  process.stdout.write(`${share} KB  ${row.file}  <- ${row.importers.join(", ")}\n`);
}
