// The brand font files a channel's style carries, for drawings that may use its brand faces.
import type { BrandFontFile } from "../../lib/fonts/loader";
import type { Channel } from "../../lib/project/types";
import type { BrandFontOption } from "../style/FontPicker";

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

/** The brand fonts as the font picker offers them: "brand:<id>", a name and the file's name. */
export function brandFontOptions(channel: Channel): BrandFontOption[] {
  const list = Array.isArray(channel.style.brandFonts)
    ? (channel.style.brandFonts as unknown[])
    : [];
  const out: BrandFontOption[] = [];
  for (const entry of list) {
    const e = entry as {
      id?: unknown;
      name?: unknown;
      file?: unknown;
      path?: unknown;
      missing?: unknown;
    } | null;
    if (!e || typeof e.id !== "string") continue;
    const path = typeof e.path === "string" ? e.path : "";
    const file = typeof e.file === "string" && e.file ? e.file : (path.split(/[\\/]/).pop() ?? "");
    const name = typeof e.name === "string" && e.name.trim() ? e.name.trim() : file || e.id;
    out.push({ id: e.id, name, file, ...(e.missing === true ? { missing: true } : {}) });
  }
  return out;
}
