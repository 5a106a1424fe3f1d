// Reading a brand's web site: the page (fetched by the back end behind its address guard) is
// parsed here without running anything of it; its style sheets give colours and fonts, its
// logos are fetched as pictures and drawn only as images.
import {
  brandkitWebCss,
  brandkitWebImage,
  brandkitWebPage,
  type WebText,
} from "../../bridge/brandkit";
import { deltaE, hexLab, imageColors, isBlackOrWhite, transparentShare } from "./color";
import { analyseCss, parseCssColor, plainColor, variableRole } from "./css";
import {
  assembleExtraction,
  type Extraction,
  type LogoCandidate,
  type ReadProgress,
} from "./extraction";
import { matchFont, type BrandFontRef, type FontFinding, type FontRole } from "./fonts";
import type { ColorSource } from "./palette";
import { dataUrlBytes, decodeInPage, pictureDataUrl, type PictureDecoder } from "./pictures";
import { cleanSvgElement, svgDataUrl, withoutEventAttributes } from "./svg";
import type { TextColor } from "./textColors";
import { thBrand } from "../../i18n/thBrand";
import { isJsonRecord } from "../json/record";
import { cutToLimit } from "../thai/graphemes";

const R = thBrand.reading;
const N = thBrand.notes;

export interface WebReadDeps {
  page: (url: string) => Promise<WebText>;
  css: (url: string) => Promise<WebText>;
  image: (url: string) => Promise<Uint8Array>;
  decode: PictureDecoder;
}

export const pageWebDeps: WebReadDeps = {
  page: brandkitWebPage,
  css: brandkitWebCss,
  image: brandkitWebImage,
  decode: decodeInPage,
};

export interface WebLogo {
  /** An http(s) address, or the data URL of a cleaned inline SVG. */
  url: string;
  score: number;
  label: string;
  inline: boolean;
}

export interface ParsedPage {
  base: string;
  title: string;
  description: string;
  themeColor?: string;
  stylesheets: string[];
  googleFamilies: string[];
  inlineCss: string;
  logos: WebLogo[];
  text: string;
}

const httpUrl = (value: string | null | undefined, base: string): string | undefined => {
  if (!value) return undefined;
  try {
    const url = new URL(value.trim(), base);
    return url.protocol === "http:" || url.protocol === "https:" ? url.href : undefined;
  } catch {
    return undefined;
  }
};

const clip = (text: string, max: number) => cutToLimit(text.replace(/\s+/gu, " ").trim(), max);

const GOOGLE_FONTS = /^https?:\/\/fonts\.googleapis\.com\//iu;

/** The families a Google Fonts address asks for ("css?family=A|B", "css2?family=A&family=B"). */
export function googleFamilies(href: string): string[] {
  let url: URL;
  try {
    url = new URL(href);
  } catch {
    return [];
  }
  return url.searchParams
    .getAll("family")
    .flatMap((value) => value.split("|"))
    .map((f) => f.split(":")[0]!.replace(/\+/gu, " ").trim())
    .filter(Boolean);
}

const LOGO_WORDS = /logo|brand|โลโก้/iu;

function mentionsLogo(el: Element | null): boolean {
  if (!el) return false;
  const words = [
    el.getAttribute("src"),
    el.getAttribute("alt"),
    el.getAttribute("class"),
    el.getAttribute("id"),
    el.getAttribute("aria-label"),
    el.getAttribute("title"),
  ];
  return words.some((w) => w !== null && LOGO_WORDS.test(w));
}

function markedAsLogo(el: Element): boolean {
  if (mentionsLogo(el)) return true;
  if (el.localName === "svg" && LOGO_WORDS.test(el.querySelector("title")?.textContent ?? ""))
    return true;
  return ["a", "div", "figure", "header"].some((tag) =>
    mentionsLogo(el.parentElement?.closest(tag) ?? null),
  );
}

const inHeader = (el: Element) =>
  el.closest("header, nav, [role=banner], [role=navigation]") !== null;

function jsonLdLogos(value: unknown, depth: number, out: string[]): void {
  if (depth > 6 || value === null || typeof value !== "object") return;
  if (Array.isArray(value)) {
    for (const item of value) jsonLdLogos(item, depth + 1, out);
    return;
  }
  for (const [key, child] of Object.entries(value as Record<string, unknown>)) {
    if (key === "logo") {
      if (typeof child === "string") out.push(child);
      else if (isJsonRecord(child)) {
        if (typeof child.url === "string") out.push(child.url);
        else if (typeof child.contentUrl === "string") out.push(child.contentUrl);
      }
    }
    jsonLdLogos(child, depth + 1, out);
  }
}

function largestSize(sizes: string | null): number {
  if (!sizes) return 0;
  let best = 0;
  for (const m of sizes.matchAll(/(\d+)x(\d+)/giu)) best = Math.max(best, Number(m[1]));
  return best;
}

/** Everything read from a page's HTML, parsed inert (no script runs, nothing loads). */
export function parsePage(html: string, pageUrl: string): ParsedPage {
  const doc = new DOMParser().parseFromString(withoutEventAttributes(html), "text/html");
  const base = httpUrl(doc.querySelector("base[href]")?.getAttribute("href"), pageUrl) ?? pageUrl;
  const meta = (selector: string) =>
    doc.querySelector(selector)?.getAttribute("content")?.trim() ?? "";
  const title = clip(doc.querySelector("title")?.textContent ?? "", 200);
  const description = clip(
    meta('meta[name="description" i]') || meta('meta[property="og:description" i]'),
    500,
  );
  const theme =
    meta('meta[name="theme-color" i]') || meta('meta[name="msapplication-TileColor" i]');

  const stylesheets: string[] = [];
  const google: string[] = [];
  for (const link of doc.querySelectorAll("link[href]")) {
    const rel = (link.getAttribute("rel") ?? "").toLowerCase().split(/\s+/u);
    const isStyle =
      rel.includes("stylesheet") ||
      (rel.includes("preload") && (link.getAttribute("as") ?? "").toLowerCase() === "style");
    if (!isStyle) continue;
    const href = httpUrl(link.getAttribute("href"), base);
    if (!href) continue;
    if (GOOGLE_FONTS.test(href)) google.push(...googleFamilies(href));
    else if (stylesheets.length < 8 && !stylesheets.includes(href)) stylesheets.push(href);
  }
  const inlineCss = [...doc.querySelectorAll("style")].map((s) => s.textContent ?? "").join("\n");
  for (const m of inlineCss.matchAll(/@import\s+(?:url\()?\s*["']?([^"')\s;]+)/giu)) {
    if (GOOGLE_FONTS.test(m[1]!)) google.push(...googleFamilies(m[1]!));
  }
  const googleUnique = [...new Set(google)].slice(0, 6);

  const logos: WebLogo[] = [];
  const add = (url: string | undefined, score: number, label: string, inline = false) => {
    if (!url) return;
    const known = logos.find((l) => l.url === url);
    if (known) {
      if (score > known.score) Object.assign(known, { score, label });
      return;
    }
    logos.push({ url, score, label, inline });
  };
  for (const script of doc.querySelectorAll('script[type="application/ld+json" i]')) {
    try {
      const found: string[] = [];
      jsonLdLogos(JSON.parse(script.textContent ?? ""), 0, found);
      for (const u of found) add(httpUrl(u, base), 9, R.logoSchema);
    } catch {
      // A broken block says nothing.
    }
  }
  for (const img of doc.querySelectorAll("img")) {
    if (!markedAsLogo(img)) continue;
    const src =
      img.getAttribute("src") ||
      img.getAttribute("data-src") ||
      (img.getAttribute("srcset") ?? "").split(",")[0]?.trim().split(/\s+/u)[0];
    const header = inHeader(img);
    add(httpUrl(src, base), header ? 8 : 7, header ? R.logoHeader : R.logoImage);
  }
  for (const svg of doc.querySelectorAll("svg")) {
    if (!markedAsLogo(svg)) continue;
    const clean = cleanSvgElement(svg);
    if (!clean) continue;
    add(svgDataUrl(clean), inHeader(svg) ? 7.5 : 6.5, R.logoSvg, true);
  }
  let icons = 0;
  for (const link of doc.querySelectorAll("link[href][rel]")) {
    const rel = (link.getAttribute("rel") ?? "").toLowerCase();
    const href = httpUrl(link.getAttribute("href"), base);
    if (!href) continue;
    if (rel.includes("apple-touch-icon")) {
      icons += 1;
      add(href, 5, R.touchIcon);
    } else if (rel.split(/\s+/u).includes("icon")) {
      icons += 1;
      const svg =
        (link.getAttribute("type") ?? "").includes("svg") || /\.svg(?:$|[?#])/iu.test(href);
      const score = svg ? 5 : largestSize(link.getAttribute("sizes")) >= 96 ? 4 : 2;
      add(href, score, R.favicon);
    }
  }
  add(httpUrl(meta('meta[property="og:image" i]'), base), 1, R.shareImage);
  add(httpUrl(meta('meta[name="twitter:image" i]'), base), 1, R.shareImage);
  if (icons === 0) add(httpUrl("/favicon.ico", base), 1.5, R.favicon);
  logos.sort((a, b) => b.score - a.score);

  for (const drop of doc.querySelectorAll(
    "script, style, template, svg, iframe, frame, form, nav, footer, noscript",
  )) {
    drop.remove();
  }
  const parts: string[] = [];
  let length = 0;
  const push = (text: string) => {
    const t = clip(text, 400);
    if (t.length < 3 || parts.includes(t) || length > 6000) return;
    parts.push(t);
    length += t.length;
  };
  push(title);
  push(description);
  for (const el of doc.querySelectorAll("h1, h2, h3, h4, h5, h6, p, li, blockquote")) {
    if (length > 6000) break;
    push(el.textContent ?? "");
  }

  return {
    base,
    title,
    description,
    ...(theme ? { themeColor: theme } : {}),
    stylesheets,
    googleFamilies: googleUnique,
    inlineCss,
    logos: logos.slice(0, 6),
    text: parts.join("\n"),
  };
}

const hostOf = (url: string) => {
  try {
    return new URL(url).hostname.replace(/^www\./u, "");
  } catch {
    return "";
  }
};

/** Reads a brand's web site into an extraction. */
export async function readWebsite(
  address: string,
  brandFonts: readonly BrandFontRef[],
  onProgress: ReadProgress | undefined,
  deps: WebReadDeps = pageWebDeps,
): Promise<Extraction> {
  onProgress?.(R.webPage, 0, 3);
  const fetched = await deps.page(address.trim());
  const page = parsePage(fetched.text, fetched.url);
  const host = hostOf(fetched.url);
  const notes: string[] = [];

  onProgress?.(R.webCss, 1, 3);
  const sheets = [page.inlineCss];
  let failedCss = 0;
  for (const href of page.stylesheets) {
    try {
      sheets.push((await deps.css(href)).text);
    } catch {
      failedCss += 1;
    }
  }
  if (failedCss > 0) notes.push(N.cssFailed(failedCss));
  const css = analyseCss(sheets.join("\n"));

  onProgress?.(R.webLogo, 2, 3);
  const fetchedLogos: {
    logo: WebLogo;
    preview: string;
    transparent: boolean;
    clusters: ColorSource["clusters"];
  }[] = [];
  for (const logo of page.logos.slice(0, 4)) {
    try {
      const bytes = logo.inline ? dataUrlBytes(logo.url) : await deps.image(logo.url);
      if (!bytes) continue;
      const preview = pictureDataUrl(bytes);
      if (!preview) continue;
      const pixels = await deps.decode(preview, 200);
      fetchedLogos.push({
        logo,
        preview,
        transparent: transparentShare(pixels.data) > 0.01,
        clusters: imageColors(pixels.data),
      });
    } catch {
      // A logo that does not arrive or decode is dropped.
    }
  }
  if (fetchedLogos.length === 0) notes.push(N.noWebLogo);

  // Written colours: the page's theme colour, then the colour variables of its style sheets.
  const colors: TextColor[] = [];
  const themeHex = page.themeColor ? parseCssColor(page.themeColor) : undefined;
  if (themeHex && !isBlackOrWhite(hexLab(themeHex)!)) {
    colors.push({ hex: themeHex, source: "hex", line: R.themeColorEvidence, role: "primary" });
  }
  for (const variable of css.brandVariables) {
    const lab = hexLab(variable.hex)!;
    if (colors.some((c) => deltaE(hexLab(c.hex)!, lab) <= 6)) continue;
    const role = isBlackOrWhite(lab) ? "neutral" : variableRole(variable.name);
    colors.push({
      hex: variable.hex,
      source: "hex",
      line: R.colorVariable(variable.name),
      ...(role ? { role } : {}),
    });
  }
  let primarySeen = false;
  for (const c of colors) {
    if (c.role !== "primary") continue;
    if (primarySeen) c.role = "secondary";
    primarySeen = true;
  }

  const sources: ColorSource[] = [];
  const counted = [...css.colorCounts.entries()]
    .filter(([hex]) => !plainColor(hex))
    .sort((a, b) => b[1] - a[1]);
  const merged: { hex: string; count: number }[] = [];
  for (const [hex, count] of counted) {
    const lab = hexLab(hex)!;
    const known = merged.find((m) => deltaE(hexLab(m.hex)!, lab) <= 8);
    if (known) known.count += count;
    else merged.push({ hex, count });
  }
  const kept = merged.slice(0, 24);
  const total = kept.reduce((sum, m) => sum + m.count, 0);
  if (total > 0) {
    sources.push({
      kind: "brandbook",
      label: R.cssSource(host || R.websiteFallback),
      clusters: kept.map((m) => ({ hex: m.hex, lab: hexLab(m.hex)!, share: m.count / total })),
    });
  }
  const best = fetchedLogos[0];
  if (best && best.logo.score >= 4) {
    sources.push({ kind: "logo", label: best.logo.label, clusters: best.clusters });
  }

  const logos: LogoCandidate[] = fetchedLogos.map((f, i) => ({
    id: `web-${i}`,
    label: f.logo.label,
    preview: f.preview,
    transparent: f.transparent,
    likely: i === 0 && f.logo.score >= 6,
    from: f.logo.inline
      ? { type: "inline", dataUrl: f.logo.url }
      : { type: "web", url: f.logo.url },
  }));

  const analysed = [R.website(host || R.websiteFallback)];
  if (css.colorCounts.size > 0) analysed.push(R.cssColors(css.colorCounts.size));
  analysed.push(...fetchedLogos.map((f) => f.logo.label));
  if (colors.length === 0 && total === 0) notes.push(N.noWebColors);

  const extraFonts = webFonts(page.googleFamilies, css.families, brandFonts);
  onProgress?.("", 3, 3);
  return assembleExtraction({
    texts: [page.text],
    extraColors: colors,
    extraFonts,
    sources,
    brandFonts,
    analysed,
    notes,
    logos,
    website: fetched.url,
  });
}

/** The web site's fonts: Google Fonts, families it loads itself, and those its CSS uses most. */
function webFonts(
  google: readonly string[],
  families: ReturnType<typeof analyseCss>["families"],
  brandFonts: readonly BrandFontRef[],
): FontFinding[] {
  const scored = new Map<
    string,
    { name: string; score: number; heading: number; body: number; reasons: string[] }
  >();
  const entry = (name: string) => {
    const key = name.toLowerCase();
    let e = scored.get(key);
    if (!e) {
      e = { name, score: 0, heading: 0, body: 0, reasons: [] };
      scored.set(key, e);
    }
    return e;
  };
  for (const name of google) {
    const e = entry(name);
    e.score += 3;
    e.reasons.push(thBrand.fonts.googleFonts);
  }
  for (const f of families) {
    const e = entry(f.name);
    if (f.declared) {
      e.score += 1;
      e.reasons.push(thBrand.fonts.fontFace);
    }
    if (f.uses > 0) {
      e.score += Math.min(5, f.uses / 2);
      e.heading += f.heading;
      e.body += f.body;
      e.reasons.push(thBrand.fonts.usedInCss(f.uses));
    }
  }
  return [...scored.values()]
    .filter((e) => e.heading > 0 || e.body > 0 || e.score >= 1.5)
    .sort((a, b) => b.score - a.score)
    .slice(0, 4)
    .map((e) => {
      const role: FontRole | undefined =
        e.heading > 0 || e.body > 0 ? (e.heading >= e.body ? "heading" : "body") : undefined;
      return {
        named: e.name,
        line: e.reasons.join(" · "),
        ...(role ? { role } : {}),
        match: matchFont(e.name, brandFonts),
      };
    });
}
