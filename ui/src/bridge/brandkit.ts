// A channel's brand kit folder and what the back end reads for it: files copied in, read back and
// removed, office documents read without their macros, and a brand's web page, style sheets and
// pictures fetched behind the address guard. Refusals are Thai texts, handed on as errors.
import type { BrandFile, DocReadResult, WebText } from "./commands.gen";
import { invokeText } from "./invoke";

export type { BrandFile, DocReadResult, WebText } from "./commands.gen";

const bytesOf = (reply: ArrayBuffer) => new Uint8Array(reply);

/** Copies a file into the channel's brand-kit folder. */
export function brandkitImport(channelId: string, src: string): Promise<BrandFile> {
  return invokeText("brandkit_import", { channelId, src });
}

/** Keeps one embedded picture of an office document in the brand kit. */
export function brandkitDocSaveImage(
  channelId: string,
  path: string,
  entry: string,
): Promise<BrandFile> {
  return invokeText("brandkit_doc_save_image", { channelId, path, entry });
}

/** Keeps one picture of a web page in the brand kit. */
export function brandkitWebSave(channelId: string, url: string): Promise<BrandFile> {
  return invokeText("brandkit_web_save", { channelId, url });
}

/** The bytes of a file of a brand kit. */
export function brandkitRead(path: string): Promise<Uint8Array> {
  return invokeText("brandkit_read", { path }).then(bytesOf);
}

/** Deletes a file of a brand kit; answers whether there was one. */
export function brandkitRemove(path: string): Promise<boolean> {
  return invokeText("brandkit_remove", { path });
}

/** Reads an office document of the kit (text, theme, colours, fonts, pictures). */
export function brandkitDocRead(path: string): Promise<DocReadResult> {
  return invokeText("brandkit_doc_read", { path });
}

/** The bytes of one embedded picture of an office document. */
export function brandkitDocImage(path: string, entry: string): Promise<Uint8Array> {
  return invokeText("brandkit_doc_image", { path, entry }).then(bytesOf);
}

/** A brand's web page (its HTML and the address it ended at). */
export function brandkitWebPage(url: string): Promise<WebText> {
  return invokeText("brandkit_web_page", { url });
}

/** One style sheet of a brand's web page. */
export function brandkitWebCss(url: string): Promise<WebText> {
  return invokeText("brandkit_web_css", { url });
}

/** The bytes of one picture of a brand's web page. */
export function brandkitWebImage(url: string): Promise<Uint8Array> {
  return invokeText("brandkit_web_image", { url }).then(bytesOf);
}
