// A pasted picture as the PNG the project's file writer takes: a PNG as it is, another format
// drawn anew, since the writer accepts only PNG bytes.
import { readFileAsDataUrl } from "../../lib/style/files";

/** The image as a PNG data URL. */
export async function pngData(image: Blob): Promise<string> {
  if (image.type === "image/png") return readFileAsDataUrl({ file: image });
  const bitmap = await createImageBitmap(image);
  const canvas = document.createElement("canvas");
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  canvas.getContext("2d")!.drawImage(bitmap, 0, 0);
  bitmap.close();
  return canvas.toDataURL("image/png");
}
