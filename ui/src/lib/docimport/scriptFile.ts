// Opening a script file picked by the creator: Word files are unpacked on the page, anything
// else is read as text.
import { readDocument } from "./docx";

/** What the reader needs of a picked file (a `File` fits). */
export type ScriptFile = Pick<File, "name" | "arrayBuffer">;

/** The file's text. Throws `DocxError` or `ZipError` for Word files it cannot read. */
export async function readScriptFile(file: ScriptFile): Promise<string> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (/\.docx?$/i.test(file.name)) return readDocument(bytes, file.name);
  return decodeText(bytes);
}

/**
 * UTF-8 unless a byte-order mark says UTF-16 (as Notepad's "Unicode" saves); the mark itself
 * is never part of the text.
 */
export function decodeText(bytes: Uint8Array): string {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder("utf-16le").decode(bytes);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder("utf-16be").decode(bytes);
  // The decoder drops a leading UTF-8 byte-order mark by default.
  return new TextDecoder("utf-8").decode(bytes);
}
