// The brand font files a channel's style carries, for drawings that may use its brand faces.
import type { BrandFontFile } from "../../lib/fonts/loader";
import type { Channel } from "../../lib/project/types";

export function channelBrandFonts(channel: Channel): BrandFontFile[] {
  const list = Array.isArray(channel.style.brandFonts)
    ? (channel.style.brandFonts as unknown[])
    : [];
  const out: BrandFontFile[] = [];
  for (const entry of list) {
    const e = entry as { id?: unknown; path?: unknown; src?: unknown } | null;
    if (!e || typeof e.id !== "string") continue;
    const file: BrandFontFile = { id: e.id };
    if (typeof e.path === "string") file.path = e.path;
    if (typeof e.src === "string") file.src = e.src;
    out.push(file);
  }
  return out;
}
