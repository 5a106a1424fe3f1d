// The font library (downloaded catalogue families) and brand files read for previews. The
// families' preview pictures have their own client (fontPreview.ts), loaded with the font picker.
import { invoke, invokeText } from "./invoke";

/**
 * The library's catalogue as the back end has it, read from its text (none when it has no valid
 * one, or the text is not JSON); the page validates its families (lib/fonts).
 */
export async function fontLibIndex(): Promise<unknown> {
  // The back end hands the catalogue on as the text it fetched or kept, unread.
  const text = await invoke("font_lib_index");
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** The catalogue files installed on this machine. */
export function fontLibInstalled(): Promise<string[]> {
  return invoke("font_lib_installed");
}

export async function fontLibDownload(file: string, sha256: string, bytes: number): Promise<void> {
  await invoke("font_lib_download", { file, sha256, bytes });
}

/** An installed file's content as base64. */
export function fontLibRead(file: string): Promise<string> {
  return invoke("font_lib_read", { file });
}

/** Removes the installed files; answers the bytes freed. */
export function fontLibClear(): Promise<number> {
  return invoke("font_lib_clear").then((reply) => reply.bytes);
}

/** A brand font or image file as a data URL (fonts and pictures only). */
export function brandReadFile(path: string): Promise<string> {
  return invokeText("brand_read_file", { path });
}
