// Uploading a brand font from the subtitle or hook font picker: the file is picked, registered in
// the page under a new id and only then kept in the style's `brandFonts`.
import { errorText } from "../../bridge/errors";
import { thChannelStyle } from "../../i18n/thChannelStyle";
import { BRAND_PREFIX } from "../../lib/fonts/catalogue";
import { loadBrandFont, type BrandFontFile, type BrandFontState } from "../../lib/fonts/loader";
import { makeId } from "../../lib/project/ids";
import type { ChannelStyle } from "../../lib/project/types";
import { pickFile, type PickedFile } from "../style/pickImage";

const T = thChannelStyle.font;
export const FONT_EXTENSIONS = ["ttf", "otf", "woff", "woff2"];

export interface BrandFontEntry {
  id: string;
  name: string;
  fileName: string;
  path?: string;
}

export interface BrandFontDeps {
  pick?: () => Promise<PickedFile | null>;
  register?: (font: BrandFontFile) => Promise<BrandFontState>;
}

export type BrandFontUpload =
  { ok: true; entry: BrandFontEntry; font: string; notice: string } | { ok: false; notice: string };

/** Picks and registers a font file; null when the dialog was cancelled. */
export async function uploadBrandFont(deps: BrandFontDeps = {}): Promise<BrandFontUpload | null> {
  let picked: PickedFile | null;
  try {
    picked = await (
      deps.pick ??
      (() => pickFile(T.dialog, { name: T.filter, extensions: FONT_EXTENSIONS }, T.badExtension))
    )();
  } catch (failure) {
    return { ok: false, notice: errorText(failure, T.failed) };
  }
  if (!picked) return null;
  const id = makeId("font");
  const font = `${BRAND_PREFIX}${id}`;
  const state = await (deps.register ?? loadBrandFont)({
    id: font,
    ...(picked.path ? { path: picked.path } : {}),
    ...(picked.src ? { src: picked.src } : {}),
  }).catch((): BrandFontState => "missing");
  if (state !== "ready") return { ok: false, notice: T.failed };
  const name = picked.file.replace(/\.[^.]+$/, "") || picked.file;
  const entry: BrandFontEntry = {
    id,
    name,
    fileName: picked.file,
    ...(picked.path ? { path: picked.path } : {}),
  };
  return {
    ok: true,
    entry,
    font,
    notice: T.added(name) + (picked.path ? "" : T.sessionOnly),
  };
}

/** The style with the uploaded font kept and chosen for the subtitle (400) or the hook (700). */
export function withBrandFont(
  style: ChannelStyle,
  upload: { entry: BrandFontEntry; font: string },
  target: "subtitle" | "hook",
): ChannelStyle {
  const fonts = Array.isArray(style.brandFonts) ? (style.brandFonts as unknown[]) : [];
  const next: ChannelStyle = { ...style, brandFonts: [...fonts, upload.entry] };
  if (target === "subtitle") next.subtitle = { ...style.subtitle, font: upload.font, weight: 400 };
  else next.hook = { ...style.hook, font: upload.font, weight: 700 };
  return next;
}
