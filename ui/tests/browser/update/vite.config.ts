// The build of the update harness: React and the shipped fonts, as the page builds it.
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import { shippedFonts } from "../../../vite/shippedFonts.ts";

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  logLevel: "warn",
  plugins: [react(), shippedFonts()],
  // The harness holds the update flow whole; its size is no concern of the page.
  build: { emptyOutDir: true, assetsInlineLimit: 0, chunkSizeWarningLimit: 4000 },
});
