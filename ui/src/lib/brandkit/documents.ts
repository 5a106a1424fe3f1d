// Reading a kit's files: PDF brandbooks in the page, office documents through the back end,
// text files and pictures; then the pasted text. One file that fails becomes a note and the
// reading goes on.
import {
  brandkitDocImage,
  brandkitDocRead,
  brandkitRead,
  type DocReadResult,
} from "../../bridge/brandkit";
import { errorText } from "../../bridge/errors";
import type { BrandAsset, BrandColorRole } from "./kit";
import {
  hexDeltaE,
  hexLab,
  imageColors,
  isBlackOrWhite,
  isGreyish,
  transparentShare,
} from "./color";
import { matchFont, type BrandFontRef, type FontFinding, type FontRole } from "./fonts";
import {
  assembleExtraction,
  cutText,
  type Extraction,
  type LogoCandidate,
  type ReadProgress,
} from "./extraction";
import type { ColorSource, ColorSourceKind } from "./palette";
import { readPdf, type PdfReading } from "./pdf";
import { dataUrlBytes, decodeInPage, pictureDataUrl, type PictureDecoder } from "./pictures";
import type { TextColor } from "./textColors";
import { fileVerdict } from "./verdict";
import { thBrand } from "../../i18n/thBrand";

const N = thBrand.notes;
const R = thBrand.reading;

export interface DocumentReadDeps {
  readBytes: (asset: BrandAsset) => Promise<Uint8Array>;
  docRead: (path: string) => Promise<DocReadResult>;
  docImage: (path: string, entry: string) => Promise<Uint8Array>;
  decode: PictureDecoder;
  pdf: (bytes: Uint8Array, onPage: (done: number, total: number) => void) => Promise<PdfReading>;
}

/** An asset's bytes: from its data URL, else from the kit folder inside the app. */
export async function assetBytes(asset: BrandAsset): Promise<Uint8Array> {
  if (typeof asset.src === "string" && asset.src !== "") {
    const bytes = dataUrlBytes(asset.src);
    if (bytes) return bytes;
  }
  if (typeof asset.path === "string" && asset.path !== "") return brandkitRead(asset.path);
  throw new Error(thBrand.files.openAppOnly);
}

export const pageReadDeps: DocumentReadDeps = {
  readBytes: assetBytes,
  docRead: brandkitDocRead,
  docImage: brandkitDocImage,
  decode: decodeInPage,
  pdf: (bytes, onPage) => readPdf(bytes, { onPage }),
};

/** Text by its byte-order mark: UTF-16 either way, else UTF-8 (a leading mark dropped). */
export function decodeText(bytes: Uint8Array): string {
  if (bytes[0] === 0xff && bytes[1] === 0xfe)
    return new TextDecoder("utf-16le").decode(bytes.subarray(2));
  if (bytes[0] === 0xfe && bytes[1] === 0xff)
    return new TextDecoder("utf-16be").decode(bytes.subarray(2));
  return new TextDecoder("utf-8").decode(bytes);
}

const LOGO_NAME = /logo|โลโก้|brandmark|wordmark/iu;
const KNOWN_PICTURES = new Set(["png", "jpg", "jpeg", "gif", "bmp", "webp", "svg"]);

const SLOT_ROLES: Record<string, BrandColorRole> = {
  accent1: "primary",
  accent2: "secondary",
  accent3: "accent",
  accent4: "accent",
  accent5: "accent",
  accent6: "accent",
  dk1: "neutral",
  lt1: "neutral",
  dk2: "neutral",
  lt2: "neutral",
};

function slotLabel(slot: string): string {
  const m = /^accent(\d)$/u.exec(slot);
  return m ? R.accentSlot(m[1]!) : (R.slots[slot] ?? slot);
}

/** A document's theme colours as written colours, without black and white. */
export function themeColors(name: string, doc: DocReadResult): TextColor[] {
  if (doc.defaultTheme) return [];
  const out: TextColor[] = [];
  for (const { hex, slot } of doc.themeColors) {
    const lab = hexLab(hex);
    if (!lab || isBlackOrWhite(lab)) continue;
    let role: BrandColorRole | undefined = SLOT_ROLES[slot];
    if (isGreyish(lab)) role = "neutral";
    else if (role === "neutral") role = undefined;
    out.push({
      hex: hex.toUpperCase(),
      source: "hex",
      line: R.themeColor(name, slotLabel(slot)),
      ...(role ? { role } : {}),
    });
  }
  return out;
}

/** The colours a document uses, merged within ΔE 6, with shares by how often each is used. */
export function usedColorSource(name: string, doc: DocReadResult): ColorSource | undefined {
  const merged: { hex: string; count: number }[] = [];
  for (const used of doc.usedColors) {
    if (!hexLab(used.hex)) continue;
    const known = merged.find((m) => hexDeltaE(m.hex, used.hex) <= 6);
    if (known) known.count += used.count;
    else merged.push({ hex: used.hex.toUpperCase(), count: used.count });
  }
  const total = merged.reduce((sum, m) => sum + m.count, 0);
  if (total <= 0) return undefined;
  return {
    kind: "brandbook",
    label: R.usedColors(name),
    clusters: merged.map((m) => ({ hex: m.hex, lab: hexLab(m.hex)!, share: m.count / total })),
  };
}

/** The first six fonts of a document as findings. */
export function documentFonts(
  doc: DocReadResult,
  brandFonts: readonly BrandFontRef[],
): FontFinding[] {
  return doc.fonts.slice(0, 6).map((font) => {
    const role: FontRole | undefined =
      font.role === "heading" || font.role === "body" ? font.role : undefined;
    const line =
      font.source === "theme"
        ? role === "heading"
          ? thBrand.fonts.themeHeading
          : thBrand.fonts.themeBody
        : thBrand.fonts.usedInFile(font.count);
    return {
      named: font.name,
      line,
      ...(role ? { role } : {}),
      match: matchFont(font.name, brandFonts),
    };
  });
}

interface Reading {
  texts: string[];
  extraColors: TextColor[];
  extraFonts: FontFinding[];
  sources: ColorSource[];
  analysed: string[];
  notes: string[];
  logos: LogoCandidate[];
}

async function pictureColors(
  bytes: Uint8Array,
  decode: PictureDecoder,
  size: number,
): Promise<{ clusters: ColorSource["clusters"]; transparent: number; preview: string }> {
  const preview = pictureDataUrl(bytes);
  // Without a text of its own, the failure reads as "could not open the file".
  if (!preview) throw new Error("");
  const pixels = await decode(preview, size).catch(() => {
    throw new Error("");
  });
  return {
    clusters: imageColors(pixels.data),
    transparent: transparentShare(pixels.data),
    preview,
  };
}

async function readOffice(
  asset: BrandAsset,
  path: string,
  reading: Reading,
  deps: DocumentReadDeps,
  brandFonts: readonly BrandFontRef[],
): Promise<void> {
  const name = asset.name;
  const doc = await deps.docRead(path);
  reading.texts.push(cutText(doc.text));
  reading.extraColors.push(...themeColors(name, doc));
  const used = usedColorSource(name, doc);
  if (used) reading.sources.push(used);
  reading.extraFonts.push(...documentFonts(doc, brandFonts));
  reading.analysed.push(R.docAnalysed(name, R.formats[doc.format] ?? doc.format, doc.pages));
  if (doc.defaultTheme) reading.notes.push(N.defaultTheme(name));
  if (doc.textUnreadable) reading.notes.push(N.keynote(name));
  else if (doc.text.trim().length < 20) reading.notes.push(N.littleText(name));
  if (doc.skippedImages > 0) reading.notes.push(N.skippedImages(name, doc.skippedImages));

  if (doc.thumbnail) {
    try {
      const bytes = await deps.docImage(path, doc.thumbnail.entry);
      const seen = await pictureColors(bytes, deps.decode, 200);
      reading.sources.push({ kind: "page", label: R.firstPage(name), clusters: seen.clusters });
    } catch {
      // A thumbnail that cannot be read is left out.
    }
  }
  const images = doc.images
    .filter((image) => KNOWN_PICTURES.has(image.ext.toLowerCase()))
    .slice(0, 12);
  let k = 0;
  for (const image of images) {
    k += 1;
    try {
      const bytes = await deps.docImage(path, image.entry);
      const seen = await pictureColors(bytes, deps.decode, 200);
      const named = LOGO_NAME.test(image.entry);
      const label = R.picture(name, k);
      const kind: ColorSourceKind = named ? "logo" : "brandbook";
      reading.sources.push({ kind, label, clusters: seen.clusters });
      const transparent = seen.transparent > 0.05;
      if ((named || transparent) && image.size < 600_000 && reading.logos.length < 4) {
        reading.logos.push({
          id: `doc-${asset.id}-${image.entry}`,
          label: named ? `${label}${R.logoNamed}` : label,
          preview: seen.preview,
          transparent,
          likely: named,
          from: { type: "doc", path, entry: image.entry },
        });
      }
    } catch {
      // Pictures that cannot be read are skipped.
    }
  }
}

/**
 * Reads a kit's files (all but mascots and the single-colour logo) and the pasted text into an
 * extraction. `onProgress` gets each file's name, the count done and the total.
 */
export async function readDocuments(
  assets: readonly BrandAsset[],
  brandFonts: readonly BrandFontRef[],
  onProgress: ReadProgress | undefined,
  pasted: string,
  deps: DocumentReadDeps = pageReadDeps,
): Promise<Extraction> {
  const reading: Reading = {
    texts: [],
    extraColors: [],
    extraFonts: [],
    sources: [],
    analysed: [],
    notes: [],
    logos: [],
  };
  const readable = assets.filter(
    (a) =>
      a.kind !== "mascot" &&
      !(a.kind === "logo" && a.variant === "mono") &&
      ((typeof a.path === "string" && a.path !== "") ||
        (typeof a.src === "string" && a.src !== "")),
  );
  const total = readable.length + (pasted.trim() !== "" ? 1 : 0);
  let done = 0;
  for (const asset of readable) {
    const name = asset.name;
    onProgress?.(name, done, total);
    const path = typeof asset.path === "string" ? asset.path : "";
    const route = fileVerdict(path || name, true).route;
    try {
      if (route === "pdf") {
        const bytes = await deps.readBytes(asset);
        const pdf = await deps.pdf(bytes, () => undefined);
        let chars = 0;
        pdf.pages.forEach((page, i) => {
          reading.texts.push(cutText(page.text));
          chars += page.text.replace(/\s+/gu, "").length;
          if (page.pixels) {
            const label = R.page(name, i + 1);
            reading.sources.push({ kind: "page", label, clusters: imageColors(page.pixels.data) });
            reading.analysed.push(label);
          }
        });
        if (chars < 20) reading.notes.push(N.scannedPdf(name));
      } else if (route === "doc") {
        if (!path) throw new Error(thBrand.files.readAppOnly);
        await readOffice(asset, path, reading, deps, brandFonts);
      } else if (route === "text") {
        reading.texts.push(cutText(decodeText(await deps.readBytes(asset))));
        reading.analysed.push(name);
      } else if (route === "image") {
        const seen = await pictureColors(await deps.readBytes(asset), deps.decode, 200);
        const kind: ColorSourceKind =
          asset.kind === "logo" ? "logo" : asset.kind === "reference" ? "reference" : "brandbook";
        reading.sources.push({ kind, label: name, clusters: seen.clusters });
        reading.analysed.push(name);
        if (kind === "brandbook") reading.notes.push(N.imageOnly(name));
      }
    } catch (error) {
      reading.notes.push(N.failedFile(name, errorText(error, "")));
    }
    done += 1;
  }
  if (pasted.trim() !== "") {
    onProgress?.(R.pasted, done, total);
    reading.texts.push(cutText(pasted));
    reading.analysed.push(R.pasted);
    done += 1;
  }
  onProgress?.("", done, total);
  return assembleExtraction({ ...reading, brandFonts });
}
