export { readScriptFile, decodeText, type ScriptFile } from "./scriptFile";
export {
  readDocument,
  documentText,
  readParagraphStyles,
  DocxError,
  type DocxErrorCode,
  type ParagraphStyles,
} from "./docx";
export {
  readZipDirectory,
  readZipEntry,
  readZipEntryText,
  findZipEntry,
  ZipError,
  MAX_ENTRY_BYTES,
  type ZipEntry,
  type ZipErrorCode,
} from "./zip";
export { importErrorMessage, IMPORT_MESSAGES } from "./messages";
