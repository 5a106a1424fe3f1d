// Pictures of a brand kit as the page handles them: bytes and data URLs, the kind told from the
// first bytes, and decoding into a small RGBA raster. SVG is drawn as an image, never inserted
// into the page.
import { cleanSvgText, svgDataUrl } from "./svg";

export interface Pixels {
  data: Uint8ClampedArray;
  width: number;
  height: number;
}

/** Decodes a picture (a data URL) into pixels at most `maxSide` on its longer side. */
export type PictureDecoder = (dataUrl: string, maxSide: number) => Promise<Pixels>;

/** The bytes of a data URL (base64 or URL-encoded text), or undefined when it is not one. */
export function dataUrlBytes(url: string): Uint8Array | undefined {
  const m = /^data:([^,]*?),(.*)$/su.exec(url);
  if (!m) return undefined;
  const meta = m[1] ?? "";
  const body = m[2] ?? "";
  if (/;base64$/iu.test(meta)) {
    try {
      const text = atob(body.replace(/\s+/gu, ""));
      const out = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) out[i] = text.charCodeAt(i);
      return out;
    } catch {
      return undefined;
    }
  }
  try {
    return new TextEncoder().encode(decodeURIComponent(body));
  } catch {
    return undefined;
  }
}

export function bytesDataUrl(bytes: Uint8Array, mime: string): string {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return `data:${mime};base64,${btoa(text)}`;
}

export type PictureKind = "png" | "jpeg" | "gif" | "webp" | "bmp" | "ico" | "avif" | "svg";

const MIME: Record<PictureKind, string> = {
  png: "image/png",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  bmp: "image/bmp",
  ico: "image/x-icon",
  avif: "image/avif",
  svg: "image/svg+xml",
};

const startsWith = (bytes: Uint8Array, sig: readonly number[], at = 0) =>
  sig.every((b, i) => bytes[at + i] === b);

/** The kind of a picture from its first bytes (SVG: its tag within the first 2048 bytes). */
export function sniffPicture(bytes: Uint8Array): PictureKind | undefined {
  if (startsWith(bytes, [0x89, 0x50, 0x4e, 0x47])) return "png";
  if (startsWith(bytes, [0xff, 0xd8, 0xff])) return "jpeg";
  if (startsWith(bytes, [0x47, 0x49, 0x46, 0x38])) return "gif";
  if (startsWith(bytes, [0x52, 0x49, 0x46, 0x46]) && startsWith(bytes, [0x57, 0x45, 0x42, 0x50], 8))
    return "webp";
  if (startsWith(bytes, [0x42, 0x4d])) return "bmp";
  if (startsWith(bytes, [0, 0, 1, 0])) return "ico";
  if (startsWith(bytes, [0x66, 0x74, 0x79, 0x70], 4) && /^avi[fs]$/u.test(ascii(bytes, 8, 4)))
    return "avif";
  const head = new TextDecoder("utf-8", { fatal: false }).decode(bytes.subarray(0, 2048));
  if (/<svg[\s>]/iu.test(head)) return "svg";
  return undefined;
}

function ascii(bytes: Uint8Array, at: number, length: number): string {
  return String.fromCharCode(...bytes.subarray(at, at + length));
}

/**
 * A data URL to draw a picture from: raster bytes as they are, SVG cleaned first (undefined when
 * it cannot be cleaned or the kind is unknown).
 */
export function pictureDataUrl(bytes: Uint8Array, kind = sniffPicture(bytes)): string | undefined {
  if (!kind) return undefined;
  if (kind === "svg") {
    const clean = cleanSvgText(new TextDecoder().decode(bytes));
    return clean ? svgDataUrl(clean) : undefined;
  }
  return bytesDataUrl(bytes, MIME[kind]);
}

/** The page's own decoder: the picture drawn as an image onto a small canvas. */
export const decodeInPage: PictureDecoder = async (dataUrl, maxSide) => {
  const image = new Image();
  image.decoding = "async";
  image.src = dataUrl;
  await image.decode();
  const w0 = image.naturalWidth || 200;
  const h0 = image.naturalHeight || 200;
  const scale = Math.min(1, maxSide / Math.max(w0, h0));
  const width = Math.max(1, Math.round(w0 * scale));
  const height = Math.max(1, Math.round(h0 * scale));
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  if (!ctx) throw new Error("no canvas");
  ctx.drawImage(image, 0, 0, width, height);
  const { data } = ctx.getImageData(0, 0, width, height);
  return { data, width, height };
};
