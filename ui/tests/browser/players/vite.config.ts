// The build of the preview players' harness: React, as the page builds it.
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  logLevel: "warn",
  plugins: [react()],
  build: { emptyOutDir: true, assetsInlineLimit: 0 },
});
