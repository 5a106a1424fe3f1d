// Pictures of the cover screens: decoding a grabbed frame, measuring it small, and the box the
// channel's headline takes, so frames with a face under the text rank lower.
import { estimateMeasure } from "../../lib/cards/text";
import { frameMetrics, type Box, type FrameMetrics } from "../../lib/cover/frames";
import type { TitleLines, TitleTemplate } from "../../lib/cover/templates";
import { layoutTitle } from "../../lib/cover/title";
import { normalizeBrandKit } from "../../lib/brandkit";
import type { ChannelStyle } from "../../lib/project/types";
import { isJsonRecord, type JsonRecord } from "../../lib/json/record";

export type Picture = HTMLImageElement;

export function decodePicture(src: string): Promise<Picture> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error("picture"));
    image.src = src;
  });
}

/** Sharpness, exposure and subject of a picture scaled to `width` pixels across. */
export function measurePicture(picture: Picture, width = 160): FrameMetrics | undefined {
  const w = Math.max(1, Math.round(width));
  const h = Math.max(
    1,
    Math.round((w * picture.naturalHeight) / Math.max(1, picture.naturalWidth)),
  );
  const canvas = document.createElement("canvas");
  canvas.width = w;
  canvas.height = h;
  const ctx = canvas.getContext("2d", { willReadFrequently: true });
  if (!ctx) return undefined;
  ctx.drawImage(picture, 0, 0, w, h);
  return frameMetrics(ctx.getImageData(0, 0, w, h).data, w, h);
}

/** The headline's box on a tall frame, in frame fractions. */
export function headlineBox(template: TitleTemplate, lines: TitleLines): Box | undefined {
  const frame = { width: 1080, height: 1920 };
  const layout = layoutTitle({ frame, template, text: lines, measure: estimateMeasure });
  const b = layout.block;
  if (!(b.w > 0 && b.h > 0)) return undefined;
  return {
    x: b.x / frame.width,
    y: b.y / frame.height,
    w: b.w / frame.width,
    h: b.h / frame.height,
  };
}

export interface BrandPicture {
  name: string;
  path?: string;
  src?: string;
}

const text = (v: unknown): string | undefined => (typeof v === "string" && v ? v : undefined);

/** The style's logo (by path or data) and every brand-kit mascot that has a picture. */
export function brandPictures(style: ChannelStyle): {
  logo?: { path?: string; src?: string };
  mascots: BrandPicture[];
} {
  const out: { logo?: { path?: string; src?: string }; mascots: BrandPicture[] } = { mascots: [] };
  const raw = style.brand?.logo as JsonRecord | undefined;
  if (isJsonRecord(raw)) {
    const src = text(raw.src);
    const path = text(raw.path) ?? text(raw.file);
    if (src) out.logo = { src };
    else if (path) out.logo = { path };
  }
  for (const asset of normalizeBrandKit(style.brandKit)?.assets ?? []) {
    if (asset.kind !== "mascot") continue;
    const path = text(asset.path);
    const src = text(asset.src);
    if (!path && !src) continue;
    out.mascots.push({
      name: asset.name,
      ...(path ? { path } : {}),
      ...(src ? { src } : {}),
    });
  }
  return out;
}
