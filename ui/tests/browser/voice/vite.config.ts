// The build of the voice harness page: React and the page's font faces, as the page builds them.
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import { shippedFonts } from "../../../vite/shippedFonts.ts";

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  logLevel: "warn",
  plugins: [react(), shippedFonts()],
  build: { emptyOutDir: true, assetsInlineLimit: 0, chunkSizeWarningLimit: 4000 },
});
