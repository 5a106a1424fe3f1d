// SVG from brand web pages and documents. The page only ever draws such a picture as an image
// (an <img> or a canvas fed from its data URL), where no script of it runs; it is still cleaned
// of scripts, foreign content and event attributes before it is stored, so that the stored file
// is harmless wherever it is opened later.

const SVG_NS = "http://www.w3.org/2000/svg";
export const SVG_MAX_CHARS = 150_000;
const DRAWING = new Set([
  "path",
  "rect",
  "circle",
  "ellipse",
  "line",
  "polyline",
  "polygon",
  "text",
  "use",
  "image",
]);
const REMOVED = new Set(["script", "foreignobject"]);

function cleanTree(root: Element): boolean {
  let draws = false;
  const walk = (el: Element) => {
    for (const child of [...el.children]) {
      if (REMOVED.has(child.localName.toLowerCase())) {
        child.remove();
        continue;
      }
      walk(child);
    }
    for (const attr of [...el.attributes]) {
      if (attr.localName.toLowerCase().startsWith("on")) el.removeAttributeNode(attr);
    }
    if (DRAWING.has(el.localName)) draws = true;
  };
  walk(root);
  return draws;
}

/**
 * The cleaned markup of an `<svg>` element (from a parsed web page or SVG file), or undefined
 * when it is too large or draws nothing.
 */
export function cleanSvgElement(svg: Element): string | undefined {
  if (svg.localName.toLowerCase() !== "svg") return undefined;
  if (svg.outerHTML.length > SVG_MAX_CHARS) return undefined;
  const copy = svg.cloneNode(true) as Element;
  if (!cleanTree(copy)) return undefined;
  let text = new XMLSerializer().serializeToString(copy);
  if (!/^<svg[^>]*\sxmlns=/u.test(text)) text = text.replace(/^<svg/u, `<svg xmlns="${SVG_NS}"`);
  return text.length > SVG_MAX_CHARS ? undefined : text;
}

/**
 * Markup without the event attributes of its tags, for parsing: the page's policy blocks every
 * inline handler, but a parser met with one still reports the blocked handler as a violation,
 * so handlers are taken out of the text before it is parsed at all (and again from the tree).
 */
export function withoutEventAttributes(markup: string): string {
  return markup.replace(/<[^>]*>/gu, (tag) =>
    tag.replace(/(\s)on[a-z0-9_-]*\s*=\s*(?:"[^"]*"|'[^']*'|[^\s>]*)/giu, "$1"),
  );
}

/** The cleaned text of an SVG file, or undefined when it is not SVG, too large or empty. */
export function cleanSvgText(text: string): string | undefined {
  if (text.length > SVG_MAX_CHARS) return undefined;
  const doc = new DOMParser().parseFromString(withoutEventAttributes(text), "image/svg+xml");
  if (doc.getElementsByTagName("parsererror").length > 0) return undefined;
  return cleanSvgElement(doc.documentElement);
}

/** A data URL of SVG markup, for an <img> or a canvas. */
export function svgDataUrl(svg: string): string {
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}
