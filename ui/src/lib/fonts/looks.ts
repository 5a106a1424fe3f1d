// The fonts a channel's look draws with (subtitles, hook, title template, cards), loaded when its
// screens open. Imported on demand by the routes, so the page's start does not carry the loader.

import { titleFonts, titleTemplate } from "../cover";
import type { Channel } from "../project/types";
import { isBrandFont, resolveFont } from "./catalogue";
import { watchFontFailures } from "./failureNotice";
import { loadBrandFont, loadFont } from "./loader";
import { preloadDocumentFonts } from "./preload";

/** The distinct faces of a channel's look. */
export function lookFonts(channel: Channel): { font: string; weight: number }[] {
  const style = channel.style;
  const faces = [
    resolveFont(style.subtitle?.font ?? "Kanit", undefined, 600),
    resolveFont(style.hook?.font ?? "Kanit", undefined, 700),
  ];
  const template = titleTemplate(style.cover);
  if (template?.enabled)
    faces.push(...titleFonts(template).map((f) => resolveFont(f.font, f.weight)));
  const seen = new Set<string>();
  return faces.filter((f) => {
    const key = `${f.font}|${f.weight}`;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

/**
 * Loads the faces of a channel's look, and downloads the library fonts the channel and the
 * other documents (an open project) name; a face that fails falls back as the loader does, and
 * a notice says so.
 */
export async function loadLookFonts(channel: Channel, ...documents: unknown[]): Promise<void> {
  watchFontFailures();
  const brandFiles = Array.isArray(channel.style.brandFonts)
    ? (channel.style.brandFonts as { id?: unknown; path?: unknown }[])
    : [];
  await Promise.all([
    preloadDocumentFonts(channel, ...documents),
    ...lookFonts(channel).map((f) => {
      if (!isBrandFont(f.font)) return loadFont(f.font, f.weight);
      // Stored fonts keep their own id; the style names them with the brand prefix.
      const file = brandFiles.find((b) => b.id === f.font || `brand:${String(b.id)}` === f.font);
      return typeof file?.path === "string"
        ? loadBrandFont({ id: f.font, path: file.path }).then(() => undefined)
        : undefined;
    }),
  ]);
}
