// The build of the animation harness: the page's own font faces come with it, as with the page.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import { shippedFonts } from "../../../vite/shippedFonts.ts";

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  logLevel: "warn",
  plugins: [shippedFonts()],
  build: { emptyOutDir: true, assetsInlineLimit: 0 },
});
