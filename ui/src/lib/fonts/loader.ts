// Making faces available to drawings: the shipped faces (declared by the build, fetched once
// text is drawn), the font library's files (downloaded and read through the back end) and the
// channel's brand font files. Failures are announced and a nearby face is loaded instead.

import {
  brandReadFile,
  fontLibClear,
  fontLibDownload,
  fontLibIndex,
  fontLibInstalled,
  fontLibRead,
  isInShell,
} from "../../bridge";
import { thEdit } from "../../i18n/thEdit";
import {
  DEFAULT_FONT,
  brandFamily,
  findFont,
  fontCatalogue,
  isBrandFont,
  type FontFamily,
  type LibraryWeight,
} from "./catalogue";
import {
  EMBEDDED_FONT_INDEX,
  libraryFamilies,
  validateFontIndex,
  type FontLibraryIndex,
} from "./library";
import { loadShippedFontFaces } from "./load";
import { EMOJI_FAMILY, EMOJI_IN_TEXT_FAMILY, SHIPPED_FONTS } from "./shipped";

/** The probe text a face is loaded with: Thai, Latin and digits. */
export const FONT_PROBE = "กขคที่เรื่องขึ้นปู่ AI 0123";

export type FontFileState =
  | { state: "installed" }
  | { state: "downloading" }
  | { state: "error"; message: string }
  | { state: "remote" };

export interface FontStoreState {
  index: FontLibraryIndex;
  installed: ReadonlySet<string>;
  busy: ReadonlySet<string>;
  failed: ReadonlyMap<string, string>;
  /** Counts every change. */
  rev: number;
}

type Listener = (state: FontStoreState) => void;

let state: FontStoreState = {
  index: EMBEDDED_FONT_INDEX,
  installed: new Set(),
  busy: new Set(),
  failed: new Map(),
  rev: 0,
};
const listeners = new Set<Listener>();
let loading: Promise<FontStoreState> | undefined;

function change(next: Partial<FontStoreState>): void {
  state = { ...state, ...next, rev: state.rev + 1 };
  for (const listener of listeners) listener(state);
}

export const fontStore = {
  get state(): FontStoreState {
    return state;
  },
  subscribe(listener: Listener): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
  /** Reads the back end's catalogue and installed files once; failures are ignored. */
  load(): Promise<FontStoreState> {
    loading ??= (async () => {
      if (!isInShell()) return state;
      const [index, installed] = await Promise.all([
        fontLibIndex().catch(() => undefined),
        fontLibInstalled().catch(() => [] as string[]),
      ]);
      const valid = validateFontIndex(index);
      change({
        index: valid && valid.families.length > 0 ? valid : state.index,
        installed: new Set(installed),
      });
      return state;
    })();
    return loading;
  },
  /** Forgets everything (tests). */
  reset(): void {
    state = {
      index: EMBEDDED_FONT_INDEX,
      installed: new Set(),
      busy: new Set(),
      failed: new Map(),
      rev: 0,
    };
    loading = undefined;
    attempts.clear();
    listeners.clear();
    failureListeners.clear();
    emojiFaces = undefined;
  },
};

/** The catalogue with the library merged in. */
export function currentCatalogue(): FontFamily[] {
  return fontCatalogue(libraryFamilies(state.index));
}

export function fontFileState(weight: LibraryWeight): FontFileState {
  if (state.busy.has(weight.file)) return { state: "downloading" };
  const failed = state.failed.get(weight.file);
  if (failed !== undefined) return { state: "error", message: failed };
  return state.installed.has(weight.file) ? { state: "installed" } : { state: "remote" };
}

const downloads = new Map<string, Promise<void>>();

/** Downloads one library file (one download per file at a time); only inside the app. */
export function downloadFontFile(weight: LibraryWeight): Promise<void> {
  if (!isInShell()) return Promise.reject(new Error(thEdit.fonts.browserDownload));
  const running = downloads.get(weight.file);
  if (running) return running;
  const busy = new Set(state.busy);
  busy.add(weight.file);
  change({ busy });
  const work = fontLibDownload(weight.file, weight.sha256, weight.bytes)
    .then(() => {
      const installed = new Set(state.installed);
      installed.add(weight.file);
      const failed = new Map(state.failed);
      failed.delete(weight.file);
      change({ installed, failed });
    })
    .catch((error: unknown) => {
      const failed = new Map(state.failed);
      failed.set(
        weight.file,
        error instanceof Error
          ? error.message
          : String((error as { message?: unknown })?.message ?? error),
      );
      change({ failed });
      throw error;
    })
    .finally(() => {
      downloads.delete(weight.file);
      const after = new Set(state.busy);
      after.delete(weight.file);
      change({ busy: after });
    });
  downloads.set(weight.file, work);
  return work;
}

/** Removes the installed library files; answers the bytes freed. */
export async function clearFontLibrary(): Promise<number> {
  const bytes = await fontLibClear();
  change({ installed: new Set(), failed: new Map() });
  attempts.clear();
  return bytes;
}

export interface FontFailure {
  family: string;
  weight: number;
  message: string;
}

const failureListeners = new Set<(failure: FontFailure) => void>();

/** Told of every face that could not be loaded. */
export function onFontFailure(listener: (failure: FontFailure) => void): () => void {
  failureListeners.add(listener);
  return () => failureListeners.delete(listener);
}

const attempts = new Map<string, Promise<void>>();

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (
    typeof error === "object" &&
    error &&
    typeof (error as { message?: unknown }).message === "string"
  ) {
    return (error as { message: string }).message;
  }
  return String(error);
}

function base64Bytes(base64: string): Uint8Array {
  const clean = base64.includes(",") ? base64.slice(base64.indexOf(",") + 1) : base64;
  const binary = atob(clean);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function addFace(
  family: string,
  source: ArrayBuffer | string,
  weight?: number,
): Promise<void> {
  const face = new FontFace(
    family,
    typeof source === "string" ? `url(${JSON.stringify(source)})` : source,
    weight ? { weight: String(weight), display: "swap" } : { display: "swap" },
  );
  await face.load();
  document.fonts.add(face);
}

async function loadShipped(family: string, weight: number): Promise<void> {
  await loadShippedFontFaces();
  const faces = await document.fonts.load(`${weight} 32px "${family}"`, FONT_PROBE);
  if (faces.length === 0) throw new Error(thEdit.fonts.notInLibrary(family, weight));
}

async function loadLibrary(family: FontFamily, weight: number): Promise<void> {
  const file = family.library?.get(weight);
  if (!file) throw new Error(thEdit.fonts.notInLibrary(family.family, weight));
  if (!state.installed.has(file.file)) await downloadFontFile(file);
  const bytes = base64Bytes(await fontLibRead(file.file));
  await addFace(family.family, bytes.buffer as ArrayBuffer, weight);
  // A Latin-only family draws Thai with Prompt at the same weight.
  if (!family.thai) await loadFont(DEFAULT_FONT, weight);
}

function shippedWeights(family: string): readonly number[] {
  return SHIPPED_FONTS.find((f) => f.family.toLowerCase() === family.toLowerCase())?.weights ?? [];
}

function nearestOther(weights: readonly number[], weight: number): number | undefined {
  const others = weights.filter((w) => w !== weight);
  if (others.length === 0) return undefined;
  return others.reduce((best, w) => {
    const d = Math.abs(w - weight);
    const bd = Math.abs(best - weight);
    return d < bd || (d === bd && w > best) ? w : best;
  });
}

/**
 * Makes a face available to drawing, once per family and weight. On failure the attempt is
 * forgotten, the failure announced, and the nearest other shipped weight of the family loaded
 * instead, else Prompt (a stand-in that fails in turn is not replaced again).
 */
export function loadFont(familyName: string, weight: number): Promise<void> {
  return attemptFont(familyName, weight, true);
}

function attemptFont(familyName: string, weight: number, replace: boolean): Promise<void> {
  const key = `${familyName.toLowerCase()}|${weight}`;
  const known = attempts.get(key);
  if (known) return known;
  const attempt = (async () => {
    await fontStore.load();
    const family = findFont(familyName, currentCatalogue());
    const shipped = shippedWeights(familyName);
    if (shipped.includes(weight)) return loadShipped(family?.family ?? familyName, weight);
    if (family?.library?.has(weight)) return loadLibrary(family, weight);
    throw new Error(thEdit.fonts.notInLibrary(family?.family ?? familyName, weight));
  })().catch(async (error: unknown) => {
    attempts.delete(key);
    const failure = { family: familyName, weight, message: messageOf(error) };
    for (const listener of failureListeners) listener(failure);
    if (!replace) throw error;
    const instead = nearestOther(shippedWeights(familyName), weight);
    if (instead !== undefined) {
      await attemptFont(familyName, instead, false).catch(() => undefined);
    } else if (familyName.toLowerCase() !== DEFAULT_FONT.toLowerCase()) {
      const prompt = shippedWeights(DEFAULT_FONT);
      const w = prompt.includes(weight) ? weight : (nearestOther(prompt, weight) ?? 400);
      await attemptFont(DEFAULT_FONT, w, false).catch(() => undefined);
    }
  });
  attempts.set(key, attempt);
  return attempt;
}

/** A channel's brand font file; its state per font name. */
export type BrandFontState = "loading" | "ready" | "missing";
const brandStates = new Map<string, BrandFontState>();
const brandLoads = new Map<string, Promise<BrandFontState>>();

export interface BrandFontFile {
  /** "brand:{name}" */
  id: string;
  path?: string;
  src?: string;
}

export function brandFontState(id: string): BrandFontState | undefined {
  return brandStates.get(id);
}

/** Reads and registers a brand font under "ZV Brand {name}"; failures leave it `missing`. */
export function loadBrandFont(font: BrandFontFile): Promise<BrandFontState> {
  const known = brandLoads.get(font.id);
  if (known) return known;
  brandStates.set(font.id, "loading");
  const work = (async (): Promise<BrandFontState> => {
    try {
      const url = font.src ?? (font.path ? await brandReadFile(font.path) : undefined);
      if (!url) throw new Error("no file");
      await addFace(brandFamily(font.id), url);
      brandStates.set(font.id, "ready");
      return "ready";
    } catch {
      brandStates.set(font.id, "missing");
      return "missing";
    }
  })();
  brandLoads.set(font.id, work);
  return work;
}

let emojiFaces: Promise<void> | undefined;

/**
 * Makes the page's colour emoji face ready to draw in both its families, once: a canvas draws
 * with the faces loaded at the moment it draws, and an emoji whose face is still on its way is
 * drawn as a box into the image. One emoji fetches the face's one file. A page that does not
 * declare the face (or cannot load it) is asked again the next time.
 */
export function loadEmojiFaces(): Promise<void> {
  emojiFaces ??= (async () => {
    const loaded = await Promise.all(
      [EMOJI_FAMILY, EMOJI_IN_TEXT_FAMILY].map((family) =>
        document.fonts.load(`64px '${family}'`, "🔥"),
      ),
    );
    if (loaded.some((faces) => faces.length === 0)) throw new Error("no emoji face");
  })().catch(() => {
    emojiFaces = undefined;
  });
  return emojiFaces;
}

/**
 * Loads what a drawing needs: a brand font from its file (among `brandFonts`), others through
 * the catalogue; then the browser is asked for the face at `px` with the probe text. The colour
 * emoji face is made ready beside it, for the emoji a text may hold. Failures never stop the
 * drawing.
 */
export async function prepareFont(
  font: string,
  weight: number,
  brandFonts: readonly BrandFontFile[] = [],
  px = 64,
  probe = FONT_PROBE,
): Promise<void> {
  const emoji = loadEmojiFaces();
  try {
    if (isBrandFont(font)) {
      const file = brandFonts.find((b) => b.id === font);
      if (file) await loadBrandFont(file);
      await document.fonts.load(`${weight} ${px}px "${brandFamily(font)}"`, probe);
      return;
    }
    await loadFont(font, weight);
    await document.fonts.load(`${weight} ${px}px "${font}"`, probe);
  } catch {
    // A face that does not load leaves the drawing to the fallback family.
  } finally {
    await emoji;
  }
}

export interface ExportFontData {
  family: string;
  weight: number;
  base64: string;
  thai: boolean;
}

/** A library weight's file for an editor export (nothing for brand fonts and shipped weights). */
export async function exportFontData(
  name: string,
  weight: number,
): Promise<ExportFontData | undefined> {
  if (isBrandFont(name) || shippedWeights(name).includes(weight)) return undefined;
  await fontStore.load();
  const family = findFont(name, currentCatalogue());
  const file = family?.library?.get(weight);
  if (!family || !file) return undefined;
  if (!state.installed.has(file.file)) await downloadFontFile(file);
  return { family: family.family, weight, base64: await fontLibRead(file.file), thai: family.thai };
}

/** The files of a shipped weight (Thai and Latin), as the page's style sheets declare them. */
export async function shippedFontFiles(
  name: string,
  weight: number,
): Promise<{ family: string; weight: number; urls: string[] } | undefined> {
  if (!shippedWeights(name).includes(weight)) return undefined;
  await loadShippedFontFaces();
  const urls: string[] = [];
  for (const sheet of Array.from(document.styleSheets)) {
    let rules: CSSRuleList;
    try {
      rules = sheet.cssRules;
    } catch {
      continue;
    }
    for (const rule of Array.from(rules)) {
      if (!(rule instanceof CSSFontFaceRule)) continue;
      const family = rule.style.getPropertyValue("font-family").replace(/["']/g, "").trim();
      if (family.toLowerCase() !== name.toLowerCase()) continue;
      if (rule.style.getPropertyValue("font-weight").trim() !== String(weight)) continue;
      const src = /url\(["']?([^"')]+)["']?\)/.exec(rule.style.getPropertyValue("src"));
      if (src) urls.push(new URL(src[1]!, document.baseURI).href);
    }
  }
  return { family: name, weight, urls };
}
