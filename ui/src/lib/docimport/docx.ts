// Word documents (.docx) turned into plain script text inside the page: the package is unzipped
// here, the main part's WordprocessingML is walked in document order, and what a reader would
// see (paragraphs, list items, headings, table rows) becomes lines of text.
import { findZipEntry, readZipDirectory, readZipEntry, ZipError, type ZipEntry } from "./zip";

export type DocxErrorCode = "old_doc" | "encrypted" | "empty" | "not_docx" | "corrupt";

export class DocxError extends Error {
  readonly code: DocxErrorCode;

  constructor(code: DocxErrorCode, message: string) {
    super(message);
    this.name = "DocxError";
    this.code = code;
  }
}

/** Style id → what a paragraph of that style is. */
export type ParagraphStyles = Map<string, { heading: boolean; list: boolean }>;

/** Transitional and Strict spellings of the WordprocessingML main namespace. */
const WORD_NAMESPACES = new Set([
  "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
  "http://purl.oclc.org/ooxml/wordprocessingml/main",
]);

const OLE_SIGNATURE = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];
const DEFAULT_MAIN_PART = "word/document.xml";

/**
 * Never read for text: pictures, embedded objects, text boxes, tracked deletions, field codes
 * and formatting. Matched by local name, since `AlternateContent` lives in the
 * markup-compatibility namespace.
 */
const SKIPPED = new Set([
  "drawing",
  "pict",
  "object",
  "AlternateContent",
  "del",
  "delText",
  "instrText",
  "fldData",
  "rPr",
  "pPr",
  "commentReference",
  "footnoteReference",
  "endnoteReference",
  "txbxContent",
]);

/** Containers whose block content reads as if it stood in their place. */
const PASS_THROUGH = new Set(["customXml", "smartTag", "ins", "moveTo"]);

const HEADING_NAME = /^(heading|title|subtitle)/i;
const LIST_NAME = /^list/i;
const utf8 = new TextDecoder("utf-8");

const isWord = (node: Element, localName: string): boolean =>
  node.localName === localName && WORD_NAMESPACES.has(node.namespaceURI ?? "");

function wordChildren(parent: Element, localName: string): Element[] {
  return Array.from(parent.children).filter((child) => isWord(child, localName));
}

const wordChild = (parent: Element, localName: string): Element | undefined =>
  wordChildren(parent, localName)[0];

/** The `w:val` (or any-prefixed `val`) attribute of an element. */
function wordAttribute(element: Element | undefined, name: string): string | null {
  if (!element) return null;
  for (const attribute of Array.from(element.attributes)) {
    if (attribute.localName === name && WORD_NAMESPACES.has(attribute.namespaceURI ?? "")) {
      return attribute.value;
    }
  }
  return null;
}

function startsWithOle(bytes: Uint8Array): boolean {
  return OLE_SIGNATURE.every((byte, index) => bytes[index] === byte);
}

function parseXml(text: string): Document | null {
  const document = new DOMParser().parseFromString(text, "application/xml");
  return document.getElementsByTagNameNS("*", "parsererror").length > 0 ? null : document;
}

/** Reads a Word file's text. Throws `DocxError`, or `ZipError` for a damaged package. */
export async function readDocument(bytes: Uint8Array, fileName: string): Promise<string> {
  if (startsWithOle(bytes)) {
    // Word keeps a password-protected .docx inside an OLE container, like a .doc.
    if (fileName.toLowerCase().endsWith(".docx")) {
      throw new DocxError("encrypted", "password-protected document");
    }
    throw new DocxError("old_doc", "old binary Word document");
  }

  let entries: ZipEntry[];
  try {
    entries = readZipDirectory(bytes);
  } catch (error) {
    if (error instanceof ZipError && error.code === "not_zip") {
      throw new DocxError("not_docx", "not a Word package");
    }
    throw error;
  }
  if (findZipEntry(entries, "EncryptedPackage")) {
    throw new DocxError("encrypted", "password-protected document");
  }

  const readText = async (name: string): Promise<string | null> => {
    const entry = findZipEntry(entries, name);
    return entry ? utf8.decode(await readZipEntry(bytes, entry)) : null;
  };

  const relationships = await readText("_rels/.rels");
  const mainPart = (relationships && mainPartOf(relationships)) || DEFAULT_MAIN_PART;
  const documentXml = await readText(mainPart);
  if (documentXml === null) throw new DocxError("not_docx", "main document part missing");

  const folder = mainPart.includes("/") ? mainPart.slice(0, mainPart.lastIndexOf("/") + 1) : "";
  const stylesXml = await readText(`${folder}styles.xml`);
  const styles = stylesXml === null ? new Map() : readParagraphStyles(stylesXml);

  const text = documentText(documentXml, styles);
  if (text.replace(/[-\u2010\u2011·\s]/g, "") === "") {
    throw new DocxError("empty", "no text in document");
  }
  return text;
}

/** Target of the first officeDocument relationship, without leading slashes. */
function mainPartOf(relationshipsXml: string): string | null {
  const document = parseXml(relationshipsXml);
  if (!document) return null;
  for (const relationship of Array.from(document.getElementsByTagNameNS("*", "Relationship"))) {
    if ((relationship.getAttribute("Type") ?? "").endsWith("/officeDocument")) {
      const target = (relationship.getAttribute("Target") ?? "").replace(/^\/+/, "");
      return target === "" ? null : target;
    }
  }
  return null;
}

/** Heading and list styles of `styles.xml`; unreadable styles count as none. */
export function readParagraphStyles(stylesXml: string): ParagraphStyles {
  const styles: ParagraphStyles = new Map();
  const document = parseXml(stylesXml);
  if (!document?.documentElement) return styles;
  for (const style of wordChildren(document.documentElement, "style")) {
    const id = wordAttribute(style, "styleId");
    if (id === null) continue;
    const name = wordAttribute(wordChild(style, "name"), "val") ?? "";
    const properties = wordChild(style, "pPr");
    styles.set(id, {
      heading:
        HEADING_NAME.test(name) ||
        (properties !== undefined && !!wordChild(properties, "outlineLvl")),
      list: LIST_NAME.test(name) || (properties !== undefined && !!wordChild(properties, "numPr")),
    });
  }
  return styles;
}

/** Plain text of a WordprocessingML main part. Throws `DocxError` (`corrupt`, `not_docx`). */
export function documentText(documentXml: string, styles: ParagraphStyles = new Map()): string {
  const document = parseXml(documentXml);
  if (!document) throw new DocxError("corrupt", "document is not well-formed XML");
  const root = document.documentElement;
  const body = root && isWord(root, "document") ? wordChild(root, "body") : undefined;
  if (!body) throw new DocxError("not_docx", "document has no body");

  const lines: string[] = [];
  const blankLine = () => {
    if (lines.length > 0 && lines[lines.length - 1] !== "") lines.push("");
  };
  walkBlocks(body, styles, lines, blankLine);
  return lines
    .join("\n")
    .replace(/\n{3,}/g, "\n\n")
    .normalize("NFC")
    .trim();
}

function walkBlocks(
  parent: Element,
  styles: ParagraphStyles,
  lines: string[],
  blankLine: () => void,
): void {
  for (const child of Array.from(parent.children)) {
    if (!WORD_NAMESPACES.has(child.namespaceURI ?? "")) continue;
    switch (child.localName) {
      case "p":
        writeParagraph(child, styles, lines, blankLine);
        break;
      case "tbl":
        for (const row of tableRows(child)) lines.push(row);
        blankLine();
        break;
      case "sdt": {
        const content = wordChild(child, "sdtContent");
        if (content) walkBlocks(content, styles, lines, blankLine);
        break;
      }
      default:
        if (PASS_THROUGH.has(child.localName)) walkBlocks(child, styles, lines, blankLine);
    }
  }
}

function writeParagraph(
  paragraph: Element,
  styles: ParagraphStyles,
  lines: string[],
  blankLine: () => void,
): void {
  const text = paragraphLines(paragraph);
  if (text.every((line) => line === "")) {
    blankLine();
    return;
  }
  const kind = paragraphKind(paragraph, styles);
  text.forEach((line, index) => lines.push(index === 0 && kind === "list" ? `- ${line}` : line));
  if (kind === "heading") blankLine();
}

function paragraphKind(paragraph: Element, styles: ParagraphStyles): "heading" | "list" | "plain" {
  const properties = wordChild(paragraph, "pPr");
  const styleId = wordAttribute(properties && wordChild(properties, "pStyle"), "val") ?? "";
  const style = styles.get(styleId);
  if (
    (properties && wordChild(properties, "outlineLvl")) ||
    style?.heading ||
    HEADING_NAME.test(styleId)
  ) {
    return "heading";
  }
  if ((properties && wordChild(properties, "numPr")) || style?.list || LIST_NAME.test(styleId)) {
    return "list";
  }
  return "plain";
}

/** The paragraph's lines, each with its runs of blanks folded and trimmed. */
function paragraphLines(paragraph: Element): string[] {
  const parts: string[] = [];
  gatherRunText(paragraph, parts);
  return parts
    .join("")
    .split("\n")
    .map((line) => line.replace(/[ \t\u00a0]+/g, " ").trim());
}

function gatherRunText(parent: Element, parts: string[]): void {
  for (const child of Array.from(parent.children)) {
    if (SKIPPED.has(child.localName)) continue;
    if (!WORD_NAMESPACES.has(child.namespaceURI ?? "")) {
      gatherRunText(child, parts);
      continue;
    }
    switch (child.localName) {
      case "t":
        parts.push(child.textContent ?? "");
        break;
      case "tab":
      case "ptab":
        parts.push(" ");
        break;
      case "br":
      case "cr":
        parts.push("\n");
        break;
      case "noBreakHyphen":
        parts.push("-");
        break;
      case "softHyphen":
        break;
      case "sym": {
        // Symbol-font characters live in the private-use area from 0xF000 and mean nothing as text.
        const code = parseInt(wordAttribute(child, "char") ?? "", 16);
        if (Number.isFinite(code) && code >= 0 && code < 0xf000)
          parts.push(String.fromCodePoint(code));
        break;
      }
      default:
        gatherRunText(child, parts);
    }
  }
}

/** One line per non-empty row: the row's non-empty cells joined by " · ". */
function tableRows(table: Element): string[] {
  const rows: string[] = [];
  for (const row of contentControlled(table, "tr")) {
    const cells = contentControlled(row, "tc")
      .map(cellText)
      .filter((cell) => cell !== "");
    if (cells.length > 0) rows.push(cells.join(" · "));
  }
  return rows;
}

/** Children named `localName`, including those wrapped in content controls. */
function contentControlled(parent: Element, localName: string): Element[] {
  const found: Element[] = [];
  for (const child of Array.from(parent.children)) {
    if (isWord(child, localName)) found.push(child);
    else if (isWord(child, "sdt")) {
      const content = wordChild(child, "sdtContent");
      if (content) found.push(...contentControlled(content, localName));
    } else if (WORD_NAMESPACES.has(child.namespaceURI ?? "") && PASS_THROUGH.has(child.localName)) {
      found.push(...contentControlled(child, localName));
    }
  }
  return found;
}

/** A cell on one line: its paragraphs, nested tables and content controls joined by spaces. */
function cellText(container: Element): string {
  const parts: string[] = [];
  for (const child of Array.from(container.children)) {
    if (!WORD_NAMESPACES.has(child.namespaceURI ?? "")) continue;
    if (child.localName === "p") {
      parts.push(
        paragraphLines(child)
          .filter((line) => line !== "")
          .join(" "),
      );
    } else if (child.localName === "tbl") {
      parts.push(tableRows(child).join(" "));
    } else if (child.localName === "sdt") {
      const content = wordChild(child, "sdtContent");
      if (content) parts.push(cellText(content));
    } else if (PASS_THROUGH.has(child.localName)) {
      parts.push(cellText(child));
    }
  }
  return parts.filter((part) => part !== "").join(" ");
}
