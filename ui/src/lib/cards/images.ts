// Pictures the drawings place (logos, designer layers): loaded once by path or data source.

import { assetUrl } from "../../bridge";

export type LoadedImage = CanvasImageSource & { width: number; height: number };

const MAX_IMAGES = 60;
const images = new Map<string, Promise<LoadedImage | undefined>>();

/** A picture by path (through the asset scheme) or data URL; nothing when it cannot be opened. */
export function loadImage(source: string | undefined): Promise<LoadedImage | undefined> {
  if (!source) return Promise.resolve(undefined);
  const known = images.get(source);
  if (known) return known;
  if (images.size >= MAX_IMAGES) images.delete(images.keys().next().value!);
  const work = new Promise<LoadedImage | undefined>((resolve) => {
    if (typeof Image === "undefined") return resolve(undefined);
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => {
      images.delete(source);
      resolve(undefined);
    };
    image.src = assetUrl(source);
  });
  images.set(source, work);
  return work;
}
