// The preview pictures of font-library families, for lists that show a family before its files
// are on the machine. Loaded on demand with the font picker's list.
import { fontLibPreview } from "../../bridge/fontPreview";
import type { LibraryPreview } from "./library";

const previews = new Map<string, Promise<string | undefined>>();

/**
 * A family's preview image, asked once per file; a failure gives none (and so does a plain
 * browser, whose stand-in back end has no library to picture).
 */
export function fontPreview(
  preview: Pick<LibraryPreview, "file" | "sha256" | "bytes">,
): Promise<string | undefined> {
  const known = previews.get(preview.file);
  if (known) return known;
  const work = fontLibPreview(preview.file, preview.sha256, preview.bytes).catch(() => undefined);
  previews.set(preview.file, work);
  return work;
}

/** Forgets the pictures asked for (tests). */
export function forgetFontPreviews(): void {
  previews.clear();
}
