// A channel's brand kit folder and what the back end reads for it: files copied in, read back and
// removed, office documents read without their macros, and a brand's web page, style sheets and
// pictures fetched behind the address guard. Refusals are Thai texts, handed on as errors.
import type { BrandFile, DocReadResult, WebText } from "./commands.gen";
import { invokeText } from "./invoke";
import { checked, checkReply, z } from "./reply";

export type { BrandFile, DocReadResult, WebText } from "./commands.gen";

const brandFileSchema = () =>
  z.object({
    path: z.string(),
    fileName: z.string(),
    size: z.number(),
    kind: z.string(),
    convertedFrom: z.optional(z.string()),
  }) satisfies z.ZodMiniType<BrandFile>;

const docImageSchema = () => z.object({ entry: z.string(), size: z.number(), ext: z.string() });

const docReadSchema = () =>
  z.object({
    format: z.string(),
    text: z.string(),
    pages: z.number(),
    themeName: z.nullable(z.string()),
    defaultTheme: z.boolean(),
    themeColors: z.array(z.object({ hex: z.string(), slot: z.string() })),
    usedColors: z.array(z.object({ hex: z.string(), count: z.number() })),
    fonts: z.array(
      z.object({
        name: z.string(),
        role: z.optional(z.string()),
        count: z.number(),
        source: z.string(),
      }),
    ),
    images: z.array(docImageSchema()),
    thumbnail: z.nullable(docImageSchema()),
    skippedImages: z.number(),
    textUnreadable: z.boolean(),
  }) satisfies z.ZodMiniType<DocReadResult>;

const webTextSchema = () =>
  z.object({ url: z.string(), text: z.string() }) satisfies z.ZodMiniType<WebText>;

const bytesOf = (cmd: string) => (reply: unknown) =>
  new Uint8Array(checkReply(cmd, z.instanceof(ArrayBuffer), reply));

/** Copies a file into the channel's brand-kit folder. */
export function brandkitImport(channelId: string, src: string): Promise<BrandFile> {
  return invokeText("brandkit_import", { channelId, src }).then(
    checked("brandkit_import", brandFileSchema()),
  );
}

/** Keeps one embedded picture of an office document in the brand kit. */
export function brandkitDocSaveImage(
  channelId: string,
  path: string,
  entry: string,
): Promise<BrandFile> {
  return invokeText("brandkit_doc_save_image", { channelId, path, entry }).then(
    checked("brandkit_doc_save_image", brandFileSchema()),
  );
}

/** Keeps one picture of a web page in the brand kit. */
export function brandkitWebSave(channelId: string, url: string): Promise<BrandFile> {
  return invokeText("brandkit_web_save", { channelId, url }).then(
    checked("brandkit_web_save", brandFileSchema()),
  );
}

/** The bytes of a file of a brand kit. */
export function brandkitRead(path: string): Promise<Uint8Array> {
  return invokeText("brandkit_read", { path }).then(bytesOf("brandkit_read"));
}

/** Deletes a file of a brand kit; answers whether there was one. */
export function brandkitRemove(path: string): Promise<boolean> {
  return invokeText("brandkit_remove", { path }).then(checked("brandkit_remove", z.boolean()));
}

/** Reads an office document of the kit (text, theme, colours, fonts, pictures). */
export function brandkitDocRead(path: string): Promise<DocReadResult> {
  return invokeText("brandkit_doc_read", { path }).then(
    checked("brandkit_doc_read", docReadSchema()),
  );
}

/** The bytes of one embedded picture of an office document. */
export function brandkitDocImage(path: string, entry: string): Promise<Uint8Array> {
  return invokeText("brandkit_doc_image", { path, entry }).then(bytesOf("brandkit_doc_image"));
}

/** A brand's web page (its HTML and the address it ended at). */
export function brandkitWebPage(url: string): Promise<WebText> {
  return invokeText("brandkit_web_page", { url }).then(
    checked("brandkit_web_page", webTextSchema()),
  );
}

/** One style sheet of a brand's web page. */
export function brandkitWebCss(url: string): Promise<WebText> {
  return invokeText("brandkit_web_css", { url }).then(checked("brandkit_web_css", webTextSchema()));
}

/** The bytes of one picture of a brand's web page. */
export function brandkitWebImage(url: string): Promise<Uint8Array> {
  return invokeText("brandkit_web_image", { url }).then(bytesOf("brandkit_web_image"));
}
