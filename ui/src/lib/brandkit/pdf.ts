// PDF brandbooks: the text of each page in reading order and a small rendering of it for its
// colours. The reader library and its worker come with the page but load only when a document
// is read; documents are opened without eval and without WebAssembly, which the page's policy
// forbids.

/** One text item of a page as the reader gives it. */
export interface PdfTextItem {
  str: string;
  /** [a, b, c, d, x, y] in page units, y growing upward. */
  transform: number[];
  width: number;
  height: number;
}

export interface PdfPage {
  text: string;
  /** RGBA pixels of the page drawn on white, or undefined when it could not be drawn. */
  pixels?: { data: Uint8ClampedArray; width: number; height: number };
}

export interface PdfReading {
  pageCount: number;
  pages: PdfPage[];
}

// The marks legacy Thai fonts place at private-use code points, by their shifted positions.
const THAI_PRIVATE_USE: readonly number[] = [
  0x0e10, 0x0e34, 0x0e35, 0x0e36, 0x0e37, 0x0e48, 0x0e49, 0x0e4a, 0x0e4b, 0x0e4c, 0x0e48, 0x0e49,
  0x0e4a, 0x0e4b, 0x0e4c, 0x0e0d, 0x0e31, 0x0e4d, 0x0e47, 0x0e48, 0x0e49, 0x0e4a, 0x0e4b, 0x0e4c,
  0x0e38, 0x0e39, 0x0e3a,
];

/** A text item's characters with legacy Thai marks restored and unprintable ones dropped. */
export function cleanPdfText(text: string): string {
  let out = "";
  for (const ch of text) {
    const code = ch.codePointAt(0)!;
    if (code >= 0xf700 && code <= 0xf71a) {
      out += String.fromCodePoint(THAI_PRIVATE_USE[code - 0xf700]!);
      continue;
    }
    if (code === 0xfffd) continue;
    if ((code >= 0xe000 && code <= 0xf8ff) || code >= 0xf0000) continue;
    if (code < 0x20 || (code >= 0x7f && code < 0xa0)) continue;
    out += ch;
  }
  return out;
}

interface Placed {
  str: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * A page's text from its items: items closer vertically than half the smaller height share a
 * line; lines run top to bottom, items left to right, with a space where a gap is wider than a
 * quarter of the line height and neither side brings one.
 */
export function pageText(items: readonly PdfTextItem[]): string {
  const placed: Placed[] = [];
  for (const item of items) {
    const str = cleanPdfText(item.str);
    if (str === "") continue;
    const height = Math.abs(item.height) || Math.abs(item.transform[3] ?? 0) || 1;
    placed.push({
      str,
      x: item.transform[4] ?? 0,
      y: item.transform[5] ?? 0,
      width: item.width,
      height,
    });
  }
  const lines: { y: number; height: number; items: Placed[] }[] = [];
  for (const item of placed) {
    const line = lines.find((l) => Math.abs(l.y - item.y) < Math.min(l.height, item.height) / 2);
    if (line) {
      line.items.push(item);
      line.height = Math.max(line.height, item.height);
    } else lines.push({ y: item.y, height: item.height, items: [item] });
  }
  lines.sort((a, b) => b.y - a.y);
  return lines
    .map((line) => {
      const row = [...line.items].sort((a, b) => a.x - b.x);
      let text = "";
      let end = -Infinity;
      for (const item of row) {
        const gap = item.x - end;
        if (text !== "" && gap > line.height / 4 && !/\s$/u.test(text) && !/^\s/u.test(item.str))
          text += " ";
        text += item.str;
        end = item.x + item.width;
      }
      return text.trim();
    })
    .filter((line) => line !== "")
    .join("\n");
}

type PdfJs = typeof import("pdfjs-dist/legacy/build/pdf.mjs");

let loading: Promise<PdfJs> | undefined;

/** The reader library, loaded once on first use with its bundled worker. */
export function loadPdfJs(): Promise<PdfJs> {
  loading ??= (async () => {
    const [pdfjs, worker] = await Promise.all([
      import("pdfjs-dist/legacy/build/pdf.mjs"),
      import("pdfjs-dist/legacy/build/pdf.worker.min.mjs?url"),
    ]);
    pdfjs.GlobalWorkerOptions.workerSrc = worker.default;
    return pdfjs;
  })();
  loading.catch(() => (loading = undefined));
  return loading;
}

interface CanvasAndContext {
  canvas: { width: number; height: number };
  context: CanvasRenderingContext2D;
}

interface CanvasFactory {
  create(width: number, height: number): CanvasAndContext;
  destroy(target: CanvasAndContext): void;
}

export interface PdfReadOptions {
  /** Pages read at most (12). */
  maxPages?: number;
  /** The longer side of a page's rendering in pixels (400). */
  renderSize?: number;
  onPage?: (done: number, total: number) => void;
  /** Stands in for the loader (tests). */
  pdfjs?: () => Promise<PdfJs>;
}

/** Reads the first pages of a PDF: their text and a rendering of each on white. */
export async function readPdf(
  bytes: Uint8Array,
  options: PdfReadOptions = {},
): Promise<PdfReading> {
  const pdfjs = await (options.pdfjs ?? loadPdfJs)();
  const task = pdfjs.getDocument({
    data: bytes,
    isEvalSupported: false,
    useWasm: false,
    disableFontFace: true,
    useSystemFonts: false,
    stopAtErrors: false,
  });
  const doc = await task.promise;
  try {
    const total = Math.min(doc.numPages, options.maxPages ?? 12);
    const factory = doc.canvasFactory as CanvasFactory;
    const pages: PdfPage[] = [];
    for (let n = 1; n <= total; n++) {
      const page = await doc.getPage(n);
      const content = await page.getTextContent();
      const text = pageText(
        content.items.filter((item): item is PdfTextItem & typeof item => "str" in item),
      );
      const result: PdfPage = { text };
      try {
        const base = page.getViewport({ scale: 1 });
        const scale = (options.renderSize ?? 400) / Math.max(base.width, base.height, 1);
        const viewport = page.getViewport({ scale });
        const width = Math.max(1, Math.round(viewport.width));
        const height = Math.max(1, Math.round(viewport.height));
        const target = factory.create(width, height);
        try {
          target.context.fillStyle = "#FFFFFF";
          target.context.fillRect(0, 0, width, height);
          await page.render({
            canvasContext: target.context,
            canvas: target.canvas as HTMLCanvasElement,
            viewport,
            background: "#FFFFFF",
          }).promise;
          const image = target.context.getImageData(0, 0, width, height);
          result.pixels = { data: image.data, width, height };
        } finally {
          factory.destroy(target);
        }
      } catch {
        // A page that cannot be drawn still gives its text.
      }
      page.cleanup();
      pages.push(result);
      options.onPage?.(n, total);
    }
    return { pageCount: doc.numPages, pages };
  } finally {
    await task.destroy();
  }
}
