// The downloadable font library's catalogue (schema 1): the page carries an embedded copy and
// takes the back end's when that one is valid and not empty. Every family is checked before use.

import type { FontCategory, FontFamily, LibraryWeight } from "./catalogue";
import { FONT_CATEGORIES } from "./catalogue";
import { isJsonRecord } from "../json/record";

export interface LibraryLicense {
  id: "OFL-1.1" | "Apache-2.0";
  url?: string;
  file: string;
}

export interface LibraryPreview {
  file: string;
  bytes: number;
  sha256: string;
  weight: number;
}

export interface LibraryFamily {
  family: string;
  slug: string;
  nameTh?: string;
  note?: string;
  category: FontCategory;
  thai: boolean;
  core: boolean;
  weights: LibraryWeight[];
  bytes: number;
  license: LibraryLicense;
  copyright?: string;
  designer?: string;
  source?: string;
  preview?: LibraryPreview;
}

export interface FontLibraryIndex {
  schema: 1;
  generated: string;
  /** Where the files are downloaded from (fixed by the page). */
  base: string;
  families: LibraryFamily[];
}

// The files come from the maker's download service; the page's copy of the catalogue lists no
// family until one is published with its digests, so the back end's copy is the one in use.
export const EMBEDDED_FONT_INDEX: FontLibraryIndex = {
  schema: 1,
  generated: "",
  base: "https://fonts.zorvik.app/v1/",
  families: [],
};

const MAX_FONT_BYTES = 8_388_608;
const MAX_PREVIEW_BYTES = 524_288;
const PART = /^[A-Za-z0-9][A-Za-z0-9_.-]{0,79}$/;
const FONT_EXT = /\.(ttf|otf)$/i;

/** "{folder}/{name}.{ext}": two parts, no "..", a folder without capitals, an allowed extension. */
export function isLibraryPath(value: unknown, ext: RegExp): value is string {
  if (typeof value !== "string") return false;
  const parts = value.split("/");
  if (parts.length !== 2) return false;
  const [folder, name] = parts as [string, string];
  return (
    PART.test(folder) &&
    PART.test(name) &&
    !folder.includes("..") &&
    !name.includes("..") &&
    folder === folder.toLowerCase() &&
    ext.test(name)
  );
}

const isSha = (v: unknown): v is string => typeof v === "string" && /^[0-9a-f]{64}$/i.test(v);
const isBytes = (v: unknown, max: number): v is number =>
  typeof v === "number" && Number.isInteger(v) && v >= 1 && v <= max;

function readWeight(raw: unknown): LibraryWeight | undefined {
  if (!isJsonRecord(raw)) return undefined;
  const weight = raw.weight;
  if (typeof weight !== "number" || !Number.isInteger(weight) || weight < 100 || weight > 900) {
    return undefined;
  }
  if (
    !isLibraryPath(raw.file, FONT_EXT) ||
    !isSha(raw.sha256) ||
    !isBytes(raw.bytes, MAX_FONT_BYTES)
  ) {
    return undefined;
  }
  return {
    weight,
    style: "normal",
    file: raw.file,
    bytes: raw.bytes,
    sha256: raw.sha256.toLowerCase(),
  };
}

/**
 * The families of a catalogue that pass every check, in order: a new non-empty name, a known
 * category, an OFL-1.1 or Apache-2.0 licence with a text file, at least one valid weight file.
 * Weights are sorted and digests lower-cased; a preview is kept when it is a small PNG.
 */
export function validateFontIndex(value: unknown): FontLibraryIndex | undefined {
  if (!isJsonRecord(value) || value.schema !== 1 || !Array.isArray(value.families))
    return undefined;
  const seen = new Set<string>();
  const families: LibraryFamily[] = [];
  for (const raw of value.families) {
    if (!isJsonRecord(raw) || typeof raw.family !== "string" || !raw.family.trim()) continue;
    const key = raw.family.trim().toLowerCase();
    if (seen.has(key)) continue;
    if (!FONT_CATEGORIES.includes(raw.category as FontCategory)) continue;
    const license = raw.license;
    if (!isJsonRecord(license) || (license.id !== "OFL-1.1" && license.id !== "Apache-2.0"))
      continue;
    if (!isLibraryPath(license.file, /\.txt$/)) continue;
    const weights = (Array.isArray(raw.weights) ? raw.weights : [])
      .map(readWeight)
      .filter((w): w is LibraryWeight => w !== undefined)
      .sort((a, b) => a.weight - b.weight);
    if (weights.length === 0) continue;
    seen.add(key);
    const family: LibraryFamily = {
      family: raw.family.trim(),
      slug: typeof raw.slug === "string" ? raw.slug : key.replace(/\s+/g, "-"),
      category: raw.category as FontCategory,
      thai: raw.thai === true,
      core: raw.core === true,
      weights,
      bytes: weights.reduce((sum, w) => sum + w.bytes, 0),
      license: {
        id: license.id,
        file: license.file,
        ...(typeof license.url === "string" ? { url: license.url } : {}),
      },
    };
    for (const k of ["nameTh", "note", "copyright", "designer", "source"] as const) {
      if (typeof raw[k] === "string") family[k] = raw[k];
    }
    const preview = raw.preview;
    if (
      isJsonRecord(preview) &&
      isLibraryPath(preview.file, /\.png$/i) &&
      isSha(preview.sha256) &&
      isBytes(preview.bytes, MAX_PREVIEW_BYTES)
    ) {
      family.preview = {
        file: preview.file,
        bytes: preview.bytes,
        sha256: preview.sha256.toLowerCase(),
        weight: typeof preview.weight === "number" ? preview.weight : 400,
      };
    }
    families.push(family);
  }
  return {
    schema: 1,
    generated: typeof value.generated === "string" ? value.generated : "",
    base: EMBEDDED_FONT_INDEX.base,
    families,
  };
}

/** The library's families in the catalogue's form. */
export function libraryFamilies(index: FontLibraryIndex): FontFamily[] {
  return index.families.map((f) => ({
    family: f.family,
    category: f.category,
    weights: f.weights.map((w) => w.weight),
    thai: f.thai,
    shipped: false,
    ...(f.note ? { note: f.note } : {}),
    ...(f.nameTh ? { nameTh: f.nameTh } : {}),
    library: new Map(f.weights.map((w) => [w.weight, w] as const)),
  }));
}
