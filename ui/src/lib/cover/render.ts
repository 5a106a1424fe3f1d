// Title images and cover files: the fonts and pictures a title needs, a transparent title image
// for the hook overlay, and a cover JPEG kept under its size's byte limit.

import type { AnyCanvas, Ctx2D } from "../captions";
import { cachedMeasure, type Measure } from "../cards/text";
import { prepareFont, type BrandFontFile } from "../fonts/loader";
import { loadLayerPictures } from "./layers";
import type { TitleLines, TitleTemplate } from "./templates";
import { titleFonts } from "./templates";
import { drawGuides, drawTitle, layoutTitle, type TitleAssets, type TitleLayout } from "./title";
import { canvasOf } from "../captions/canvas";

function ctxOf(canvas: AnyCanvas): Ctx2D {
  const ctx = canvas.getContext("2d") as Ctx2D | null;
  if (!ctx) throw new Error("no 2-D canvas");
  return ctx;
}

export function canvasMeasure(ctx: Ctx2D): Measure {
  return cachedMeasure((text, font) => {
    ctx.font = font;
    return ctx.measureText(text).width;
  });
}

/** Loads the template's fonts (two at a time) and its layers' pictures. */
export async function prepareTitle(
  template: TitleTemplate,
  brandFonts: readonly BrandFontFile[] = [],
): Promise<void> {
  const fonts = titleFonts(template);
  for (let i = 0; i < fonts.length; i += 2) {
    await Promise.all(fonts.slice(i, i + 2).map((f) => prepareFont(f.font, f.weight, brandFonts)));
  }
  if (template.layers) await loadLayerPictures(template.layers);
}

export interface TitleImageInput {
  template: TitleTemplate;
  frame: { width: number; height: number };
  lines: TitleLines;
  logo?: TitleAssets["logo"];
  brandFonts?: readonly BrandFontFile[];
  channelName?: string;
}

/** The title over a transparent frame (the hook overlay of a cover template). */
export async function renderTitleImage(input: TitleImageInput): Promise<HTMLCanvasElement> {
  await prepareTitle(input.template, input.brandFonts);
  const canvas = canvasOf(input.frame.width, input.frame.height);
  const ctx = ctxOf(canvas);
  const layout = layoutTitle({
    frame: input.frame,
    template: input.template,
    text: input.lines,
    measure: canvasMeasure(ctx),
    hasLogo: !!input.logo,
    ...(input.logo ? { logoAspect: input.logo.width / Math.max(1, input.logo.height) } : {}),
    ...(input.channelName ? { channelName: input.channelName } : {}),
  });
  drawTitle(ctx, layout, input.logo ? { logo: input.logo } : {});
  return canvas;
}

export interface CoverJpegInput extends TitleImageInput {
  picture?: TitleAssets["picture"];
  subject?: { x: number; y: number };
  avoid?: { x: number; y: number; w: number; h: number };
  fit?: number;
  guides?: boolean;
  maxBytes?: number;
}

export interface CoverJpeg {
  dataUrl: string;
  bytes: number;
  quality: number;
  layout: TitleLayout;
}

/** Bytes of a data URL's payload (base64 length × 3 / 4). */
export function dataUrlBytes(dataUrl: string): number {
  const payload = dataUrl.slice(dataUrl.indexOf(",") + 1);
  return Math.floor((payload.length * 3) / 4);
}

/**
 * Encodes at 0.92 and, while the size has a byte limit that the file passes and the quality
 * before the step is above 0.4, again 0.08 lower.
 */
export function encodeWithinLimit(
  encode: (quality: number) => string,
  maxBytes?: number,
): { dataUrl: string; bytes: number; quality: number } {
  let quality = 0.92;
  let dataUrl = encode(quality);
  while (maxBytes !== undefined && dataUrlBytes(dataUrl) > maxBytes && quality > 0.4) {
    quality = Math.round((quality - 0.08) * 100) / 100;
    dataUrl = encode(quality);
  }
  return { dataUrl, bytes: dataUrlBytes(dataUrl), quality };
}

/** A cover picture with its title, as a JPEG within the size's byte limit. */
export async function renderCoverJpeg(input: CoverJpegInput): Promise<CoverJpeg> {
  await prepareTitle(input.template, input.brandFonts);
  const { width, height } = input.frame;
  const canvas = canvasOf(width, height);
  const ctx = ctxOf(canvas);
  ctx.fillStyle = "#111111";
  ctx.fillRect(0, 0, width, height);
  const layout = layoutTitle({
    frame: input.frame,
    template: input.template,
    text: input.lines,
    measure: canvasMeasure(ctx),
    hasLogo: !!input.logo,
    ...(input.avoid ? { avoid: input.avoid } : {}),
    ...(input.fit !== undefined ? { fit: input.fit } : {}),
    ...(input.channelName ? { channelName: input.channelName } : {}),
  });
  drawTitle(ctx, layout, {
    clear: false,
    ...(input.picture ? { picture: input.picture } : {}),
    ...(input.logo ? { logo: input.logo } : {}),
    ...(input.subject ? { subject: input.subject } : {}),
  });
  if (input.guides) drawGuides(ctx, input.frame);
  const encoded = encodeWithinLimit((q) => canvas.toDataURL("image/jpeg", q), input.maxBytes);
  return { ...encoded, layout };
}

/** The profile-grid part (the centred 3:4 band) of a 9:16 cover, as a JPEG at 0.9. */
export async function gridPreview(
  coverDataUrl: string,
  frame: { width: number; height: number },
): Promise<string> {
  const image = new Image();
  image.src = coverDataUrl;
  await image.decode();
  const gridH = Math.round((4 / 3) * frame.width);
  const canvas = canvasOf(frame.width, gridH);
  ctxOf(canvas).drawImage(
    image,
    0,
    (frame.height - gridH) / 2,
    frame.width,
    gridH,
    0,
    0,
    frame.width,
    gridH,
  );
  return canvas.toDataURL("image/jpeg", 0.9);
}
