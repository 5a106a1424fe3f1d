// Fails the build when what the page loads before its first screen (index.html's scripts and
// style sheets with their static imports) outgrows its budget, gzip-compressed. Screens and
// libraries a screen alone needs belong in chunks loaded on demand (import()).
import type { Plugin } from "vite";
import { INITIAL_GZIP_BUDGET_KB, initialChunkSize } from "../scripts/bundle-size.mjs";

export function initialChunkBudget(budgetKb = INITIAL_GZIP_BUDGET_KB): Plugin {
  return {
    name: "zorvik-initial-chunk-budget",
    apply: "build",
    writeBundle(options) {
      if (!options.dir) return;
      const { gzip, files } = initialChunkSize(options.dir);
      if (gzip > budgetKb * 1000) {
        const list = files.map((file) => `  ${file.file}: ${file.gzip} bytes gzip`).join("\n");
        this.error(
          `the initial chunk is ${(gzip / 1000).toFixed(1)} KB gzip, over its budget of ` +
            `${budgetKb} KB; load what the first screen does not need with import():\n${list}`,
        );
      }
    },
  };
}
