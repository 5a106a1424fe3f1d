// Fonts a project or channel names, downloaded ahead of their first drawing: the document is
// walked for `font` texts that resolve to a library family, each at its weight (the sibling
// `weight`, else `fontWeight`, else 400) moved to the nearest weight there is; library files not
// installed yet are fetched, all at once. A font that fails is announced by the loader.
import { findFont, type FontFamily, type LibraryWeight } from "./catalogue";
import { showFontFailure } from "./failureNotice";
import { currentCatalogue, downloadFontFile, fontStore } from "./loader";
import { SHIPPED_FONTS } from "./shipped";

const MAX_OBJECTS = 5000;
const SYSTEM_FONTS = new Set([
  "system-ui",
  "sans-serif",
  "serif",
  "monospace",
  "cursive",
  "fantasy",
  "arial",
  "helvetica",
  "tahoma",
  "segoe ui",
  "leelawadee ui",
  "thonburi",
]);

function nearest(weights: readonly number[], wanted: number): number | undefined {
  let best: number | undefined;
  for (const weight of weights) {
    if (best === undefined) best = weight;
    else {
      const d = Math.abs(weight - wanted);
      const bd = Math.abs(best - wanted);
      if (d < bd || (d === bd && weight > best)) best = weight;
    }
  }
  return best;
}

function weightOf(record: Record<string, unknown>): number {
  for (const key of ["weight", "fontWeight"]) {
    const value = Number(record[key]);
    if (typeof record[key] !== "undefined" && Number.isFinite(value) && value > 0) return value;
  }
  return 400;
}

/** The library files a document's fonts need (at most 5000 objects are read, each once). */
export function documentLibraryFiles(
  data: unknown,
  catalogue: readonly FontFamily[] = currentCatalogue(),
): { family: string; file: LibraryWeight }[] {
  const files = new Map<string, { family: string; file: LibraryWeight }>();
  const seen = new Set<object>();
  const pending: unknown[] = [data];
  while (pending.length > 0 && seen.size < MAX_OBJECTS) {
    const value = pending.pop();
    if (typeof value !== "object" || value === null || seen.has(value)) continue;
    seen.add(value);
    if (Array.isArray(value)) {
      pending.push(...value);
      continue;
    }
    const record = value as Record<string, unknown>;
    const font = record.font;
    if (typeof font === "string" && !SYSTEM_FONTS.has(font.trim().toLowerCase())) {
      const family = findFont(font, catalogue);
      if (family?.library && family.library.size > 0) {
        const shipped =
          SHIPPED_FONTS.find((s) => s.family.toLowerCase() === family.family.toLowerCase())
            ?.weights ?? [];
        const weight = nearest(
          [...new Set([...shipped, ...family.library.keys()])],
          weightOf(record),
        );
        const file =
          weight !== undefined && !shipped.includes(weight)
            ? family.library.get(weight)
            : undefined;
        if (file) files.set(file.file, { family: family.family, file });
      }
    }
    for (const child of Object.values(record)) if (typeof child === "object") pending.push(child);
  }
  return [...files.values()];
}

/** Downloads the library files the documents need that are not installed yet. */
export async function preloadDocumentFonts(...documents: unknown[]): Promise<void> {
  const state = await fontStore.load();
  const files = documentLibraryFiles(documents);
  await Promise.all(
    files
      .filter(({ file }) => !state.installed.has(file.file))
      .map(({ family, file }) => downloadFontFile(file).catch(() => showFontFailure(family))),
  );
}
