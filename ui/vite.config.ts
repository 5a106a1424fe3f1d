/// <reference types="vitest/config" />
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";
import { initialChunkBudget } from "./vite/initialChunkBudget.ts";
import { loadingLine } from "./vite/loadingLine.ts";
import { sampleManifestDefine } from "./vite/sampleManifest.ts";
import { shippedFonts } from "./vite/shippedFonts.ts";

// During development the page can talk to a running `zorvik-testhost`:
//   ZORVIK_TESTHOST_URL=http://127.0.0.1:PORT npm run dev, then open /?testhost=/
const testhost = process.env.ZORVIK_TESTHOST_URL;

// The page is built into the build folder, never into the source tree: the C++ build names its
// own folder with --outDir, and `npm run build` alone uses ZORVIK_UI_OUT_DIR or ../build/ui.
const outDir = process.env.ZORVIK_UI_OUT_DIR ?? "../build/ui";

export default defineConfig({
  plugins: [react(), loadingLine(), shippedFonts(), initialChunkBudget()],
  base: "/",
  define: { __ZORVIK_SAMPLE_MANIFEST__: sampleManifestDefine() },
  build: {
    outDir,
    emptyOutDir: true,
    assetsDir: "assets",
    // Every file stays a file of its own: the embedded table serves paths, not inlined data.
    assetsInlineLimit: 0,
    rollupOptions: {
      output: {
        entryFileNames: "assets/[name]-[hash:8].js",
        chunkFileNames: "assets/[name]-[hash:8].js",
        assetFileNames: "assets/[name]-[hash:8][extname]",
        // The libraries the start needs in chunks of their own (which change only when their
        // versions do), the rest of the start in the entry chunk; what only a screen uses stays
        // in that screen's chunk, loaded on demand. initialChunkBudget() keeps the start small.
        codeSplitting: {
          groups: [
            { name: "react", test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/ },
            {
              name: "router",
              test: /node_modules[\\/](react-router|cookie|set-cookie-parser)[\\/]/,
            },
            { name: "zod", test: /node_modules[\\/]zod[\\/]/ },
            { name: "shell", tags: ["$initial"] },
          ],
        },
      },
    },
  },
  server: {
    port: 5173,
    strictPort: true,
    proxy: testhost ? { "/invoke": testhost, "/events": testhost } : undefined,
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    // The tests check what the page does, never how fast: on a loaded machine a screen's chunk,
    // transformed on first use, can take longer than Vitest's 5 s to arrive, and a test that runs
    // out of time leaves its drawing running into the next test's.
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
