// What a page embeds from the channel: its pictures (the owner's cut-out or photo, the mascots'
// pose pictures) and its heading and body faces, all as data URLs, cached for the session.
import { brandReadFile, pageFontDataUrl } from "../../bridge/animation";
import { isBrandFont } from "../fonts/catalogue";
import { exportFontData, shippedFontFiles } from "../fonts/loader";
import {
  type ChannelCast,
  channelMascots,
  MASCOT_POSES,
  type Mascot,
  type PicturePath,
  resolveCast,
} from "./cast";
import type { AnimationAssets, FontFaceData, FontFormat } from "./document";

export const REDRAW_FROM_CHARS = 400_000;
export const DROP_FROM_CHARS = 2_400_000;
export const MASCOT_BUDGET_CHARS = 4_000_000;
const REDRAW_SIDE = 640;
const REDRAW_WAIT_MS = 2000;

const pictureCache = new Map<string, Promise<string | undefined>>();

/** Redraws a large picture as PNG, its longer side at most 640 px; the picture as it is on failure. */
export type Shrink = (dataUrl: string) => Promise<string>;

export const shrinkPicture: Shrink = (dataUrl) =>
  new Promise((resolve) => {
    let done = false;
    const finish = (value: string) => {
      if (done) return;
      done = true;
      resolve(value);
    };
    const timer = setTimeout(() => finish(dataUrl), REDRAW_WAIT_MS);
    const img = new Image();
    img.onload = () => {
      clearTimeout(timer);
      const scale = Math.min(1, REDRAW_SIDE / Math.max(img.naturalWidth, img.naturalHeight, 1));
      if (scale === 1 && dataUrl.length < DROP_FROM_CHARS) return finish(dataUrl);
      try {
        const canvas = document.createElement("canvas");
        canvas.width = Math.max(1, Math.round(img.naturalWidth * scale));
        canvas.height = Math.max(1, Math.round(img.naturalHeight * scale));
        canvas.getContext("2d")?.drawImage(img, 0, 0, canvas.width, canvas.height);
        finish(canvas.toDataURL("image/png"));
      } catch {
        finish(dataUrl);
      }
    };
    img.onerror = () => {
      clearTimeout(timer);
      finish(dataUrl);
    };
    img.src = dataUrl;
  });

/** A picture ready to embed: large ones redrawn, ones still too large dropped. */
export async function fitPicture(
  dataUrl: string,
  shrink: Shrink = shrinkPicture,
): Promise<string | undefined> {
  if (dataUrl.startsWith("data:image/svg"))
    return dataUrl.length < DROP_FROM_CHARS ? dataUrl : undefined;
  const fitted = dataUrl.length >= REDRAW_FROM_CHARS ? await shrink(dataUrl) : dataUrl;
  return fitted.length < DROP_FROM_CHARS ? fitted : undefined;
}

export interface PictureReader {
  read(path: string): Promise<string>;
  shrink: Shrink;
}

const defaultReader: PictureReader = { read: brandReadFile, shrink: shrinkPicture };

function loadPicture(pic: PicturePath, reader: PictureReader): Promise<string | undefined> {
  if (pic.src && !pic.path) {
    // Given inline: used as it is while it is small enough.
    return Promise.resolve(pic.src.length < DROP_FROM_CHARS ? pic.src : undefined);
  }
  const path = pic.path!;
  const cached = reader === defaultReader ? pictureCache.get(path) : undefined;
  if (cached) return cached;
  const work = reader
    .read(path)
    .then((url) => fitPicture(url, reader.shrink))
    .catch(() => undefined);
  if (reader === defaultReader) {
    pictureCache.set(path, work);
    void work.then((url) => url === undefined && pictureCache.delete(path));
  }
  return work;
}

/** The channel's pictures for its pages: the creator first, then the mascots' usual poses, then the rest. */
export async function loadAnimationAssets(
  style: { animationCast?: unknown; brandKit?: unknown } | null | undefined,
  reader: PictureReader = defaultReader,
): Promise<AnimationAssets> {
  const cast: ChannelCast = resolveCast(style);
  const mascots: Mascot[] = channelMascots(cast, style?.brandKit);
  const map: Record<string, string> = {};
  let creatorCutout = false;
  const creator = cast.creator;
  if (creator) {
    const cut = creator.cutoutPath
      ? await loadPicture({ path: creator.cutoutPath }, reader)
      : undefined;
    const own: PicturePath | undefined = creator.path
      ? { path: creator.path }
      : creator.src
        ? { src: creator.src }
        : undefined;
    const photo = cut ?? (own ? await loadPicture(own, reader) : undefined);
    if (photo) map.creator = photo;
    creatorCutout = cut !== undefined;
  }
  // Usual pictures first, so a tight budget still leaves every mascot its normal pose.
  const order: { mascot: Mascot; pose: (typeof MASCOT_POSES)[number] }[] = [];
  for (const mascot of mascots) if (mascot.poses.normal) order.push({ mascot, pose: "normal" });
  for (const pose of MASCOT_POSES) {
    if (pose === "normal") continue;
    for (const mascot of mascots) if (mascot.poses[pose]) order.push({ mascot, pose });
  }
  const loaded = await Promise.all(
    order.map(({ mascot, pose }) => loadPicture(mascot.poses[pose]!, reader)),
  );
  let left = MASCOT_BUDGET_CHARS;
  order.forEach(({ mascot, pose }, i) => {
    const url = loaded[i];
    if (!url || url.length > left) return;
    left -= url.length;
    map[`mascot:${mascot.id}:${pose}`] = url;
  });
  return { map, mascots, creatorCutout };
}

// ---------------------------------------------------------------------------------------------
// Faces

export const THAI_RANGE = "U+02D7, U+0303, U+0331, U+0E01-0E5B, U+200C-200D, U+25CC";
export const LATIN_RANGE =
  "U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, U+0329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD";

export interface FaceWanted {
  font: string;
  weight: number;
}

interface BrandFontEntry {
  id: string;
  path?: string;
  src?: string;
}

function brandFonts(style: { brandFonts?: unknown } | null | undefined): BrandFontEntry[] {
  const list = Array.isArray(style?.brandFonts) ? (style.brandFonts as unknown[]) : [];
  return list.flatMap((entry) => {
    const e = entry as { id?: unknown; path?: unknown; src?: unknown } | null;
    if (!e || typeof e.id !== "string") return [];
    return [
      {
        id: e.id,
        ...(typeof e.path === "string" ? { path: e.path } : {}),
        ...(typeof e.src === "string" ? { src: e.src } : {}),
      },
    ];
  });
}

function formatOfMime(url: string): FontFormat {
  const mime = /^data:([^;,]+)/.exec(url)?.[1]?.toLowerCase() ?? "";
  if (mime.includes("woff2")) return "woff2";
  if (mime.includes("woff")) return "woff";
  if (mime.includes("otf") || mime.includes("opentype")) return "opentype";
  return "truetype";
}

async function facesOf(
  family: FontFaceData["family"],
  wanted: FaceWanted,
  brand: readonly BrandFontEntry[],
): Promise<FontFaceData[]> {
  if (isBrandFont(wanted.font)) {
    const file = brand.find((b) => b.id === wanted.font);
    if (!file) return [];
    const url = file.src ?? (file.path ? await brandReadFile(file.path) : undefined);
    return url ? [{ family, dataUrl: url, format: formatOfMime(url), weight: wanted.weight }] : [];
  }
  const shipped = await shippedFontFiles(wanted.font, wanted.weight);
  if (shipped && shipped.urls.length > 0) {
    const faces = await Promise.all(
      shipped.urls.map(async (url) => {
        const dataUrl = await pageFontDataUrl(url);
        const thai = /-thai-\d{3}-normal/i.test(url);
        const face: FontFaceData = { family, dataUrl, format: "woff2", weight: wanted.weight };
        if (thai) face.unicodeRange = THAI_RANGE;
        else if (shipped.urls.length > 1) face.unicodeRange = LATIN_RANGE;
        return face;
      }),
    );
    return faces;
  }
  const library = await exportFontData(wanted.font, wanted.weight);
  if (!library) return [];
  return [
    {
      family,
      dataUrl: `data:font/ttf;base64,${library.base64}`,
      format: "truetype",
      weight: wanted.weight,
    },
  ];
}

const faceCache = new Map<string, Promise<FontFaceData[]>>();

/** The heading and body faces of a look, each loaded once per choice; failures are skipped. */
export function loadAnimationFaces(
  look: { heading: FaceWanted; body: FaceWanted },
  style: { brandFonts?: unknown } | null | undefined,
): Promise<FontFaceData[]> {
  const brand = brandFonts(style);
  const key = JSON.stringify([look.heading, look.body, brand.map((b) => [b.id, b.path ?? ""])]);
  const cached = faceCache.get(key);
  if (cached) return cached;
  const load = (family: FontFaceData["family"], wanted: FaceWanted) =>
    facesOf(family, wanted, brand).catch(() => [] as FontFaceData[]);
  const work = Promise.all([load("ZV Head", look.heading), load("ZV Body", look.body)]).then(
    ([head, body]) => [...head, ...body],
  );
  faceCache.set(key, work);
  void work.then((faces) => faces.length === 0 && faceCache.delete(key));
  return work;
}
