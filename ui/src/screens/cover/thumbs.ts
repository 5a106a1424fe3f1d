// Gallery thumbnails: each template drawn small with the gallery's sample text, kept by what it
// shows so that reopening the gallery or typing in its search draws nothing again, and drawn one
// at a time so a long gallery never stalls the page.
import type { Ctx2D } from "../../lib/captions";
import { canvasMeasure, prepareTitle } from "../../lib/cover/render";
import type { TitleLines, TitleTemplate } from "../../lib/cover/templates";
import { drawTitle, layoutTitle } from "../../lib/cover/title";
import type { BrandFontFile } from "../../lib/fonts/loader";
import { drawPlaceholder, PLACEHOLDER_SUBJECT } from "./placeholder";

type Drawable = CanvasImageSource & { width: number; height: number };

export const THUMB_SIZE = { width: 270, height: 480 } as const;
const MAX_CACHED = 300;

const cache = new Map<string, string>();
const pictureIds = new WeakMap<object, number>();
let nextPictureId = 1;
let queue: Promise<unknown> = Promise.resolve();

export interface ThumbInput {
  template: TitleTemplate;
  lines: TitleLines;
  picture?: Drawable | undefined;
  logo?: Drawable | undefined;
  channelName?: string;
  brandFonts?: readonly BrandFontFile[];
}

function pictureId(picture: object | undefined): number {
  if (!picture) return 0;
  let id = pictureIds.get(picture);
  if (!id) {
    id = nextPictureId++;
    pictureIds.set(picture, id);
  }
  return id;
}

/** The cache key: the tile, the template, the five texts, the picture's identity, the name. */
export function thumbKey(tile: string, input: ThumbInput): string {
  const l = input.lines;
  return JSON.stringify([
    tile,
    input.template,
    l.line1,
    l.line2,
    l.line3 ?? "",
    l.nameTag ?? "",
    l.accent,
    pictureId(input.picture),
    input.channelName ?? "",
  ]);
}

export function cachedThumb(key: string): string | undefined {
  return cache.get(key);
}

export function rememberThumb(key: string, dataUrl: string): void {
  cache.delete(key);
  cache.set(key, dataUrl);
  while (cache.size > MAX_CACHED) cache.delete(cache.keys().next().value!);
}

/** Draws through the one queue: the cached picture when there is one, else `draw`'s. */
export function queueThumb(key: string, draw: () => Promise<string>): Promise<string> {
  const known = cache.get(key);
  if (known) return Promise.resolve(known);
  const work = queue.then(async () => {
    const again = cache.get(key);
    if (again) return again;
    const dataUrl = await draw();
    rememberThumb(key, dataUrl);
    return dataUrl;
  });
  queue = work.catch(() => undefined);
  return work;
}

/** A template at 270 × 480 on a dark ground, over the picture or the stand-in figure, as JPEG. */
export async function drawThumbnail(input: ThumbInput): Promise<string> {
  await prepareTitle(input.template, input.brandFonts);
  const { width, height } = THUMB_SIZE;
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d") as Ctx2D | null;
  if (!ctx) throw new Error("no 2-D canvas");
  ctx.fillStyle = "#111111";
  ctx.fillRect(0, 0, width, height);
  if (!input.picture) drawPlaceholder(ctx, width, height);
  const layout = layoutTitle({
    frame: THUMB_SIZE,
    template: input.template,
    text: input.lines,
    measure: canvasMeasure(ctx),
    hasLogo: !!input.logo,
    ...(input.picture ? {} : { avoid: PLACEHOLDER_SUBJECT }),
    ...(input.channelName ? { channelName: input.channelName } : {}),
  });
  drawTitle(ctx, layout, {
    clear: false,
    ...(input.picture ? { picture: input.picture } : {}),
    ...(input.logo ? { logo: input.logo } : {}),
  });
  return canvas.toDataURL("image/jpeg", 0.82);
}
