// A picture the creator uploads into a cover design: picked in the page, scaled down so its
// longer side is at most 900 px, and kept as the data URL the picture piece carries.
import { encodeUpload, uploadSize } from "./designer";

export function browserPick(): Promise<Blob | null> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = "image/png,image/jpeg,image/webp";
    input.onchange = () => resolve(input.files?.[0] ?? null);
    input.click();
  });
}

/** An upload scaled down to 900 px on its longer side, as the data URL a picture piece keeps. */
export async function readUpload(file: Blob): Promise<string> {
  const bitmap = await createImageBitmap(file);
  const size = uploadSize(bitmap.width, bitmap.height);
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("no 2-D canvas");
  ctx.drawImage(bitmap, 0, 0, size.width, size.height);
  bitmap.close();
  return encodeUpload((type, quality) => canvas.toDataURL(type, quality));
}
