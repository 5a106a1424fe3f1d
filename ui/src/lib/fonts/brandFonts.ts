// The brand font files a channel's style carries, for drawings that may use its brand faces.
import { BRAND_PREFIX } from "./catalogue";
import type { BrandFontFile } from "./loader";
import type { Channel } from "../project/types";

/** A brand font as the font picker offers it. */
export interface BrandFontOption {
  /** "brand:<id>" */
  id: string;
  name: string;
  file: string;
  missing?: boolean;
}

// A stored brand font keeps its own id ("font-…"); styles name it "brand:<id>".
const fontRef = (id: string) => (id.startsWith(BRAND_PREFIX) ? id : `${BRAND_PREFIX}${id}`);

export function channelBrandFonts(channel: Channel): BrandFontFile[] {
  const list = Array.isArray(channel.style.brandFonts)
    ? (channel.style.brandFonts as unknown[])
    : [];
  const out: BrandFontFile[] = [];
  for (const entry of list) {
    const e = entry as { id?: unknown; path?: unknown; src?: unknown } | null;
    if (!e || typeof e.id !== "string") continue;
    const file: BrandFontFile = { id: fontRef(e.id) };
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
      fileName?: unknown;
      path?: unknown;
      missing?: unknown;
    } | null;
    if (!e || typeof e.id !== "string") continue;
    const path = typeof e.path === "string" ? e.path : "";
    const named = typeof e.fileName === "string" && e.fileName ? e.fileName : e.file;
    const file = typeof named === "string" && named ? named : (path.split(/[\\/]/).pop() ?? "");
    const name = typeof e.name === "string" && e.name.trim() ? e.name.trim() : file || e.id;
    out.push({ id: fontRef(e.id), name, file, ...(e.missing === true ? { missing: true } : {}) });
  }
  return out;
}
