// What a brand's style sheets say: the colours their rules use, the colours named by their
// custom properties, and the font families their headings and body text are set in.
import { hexLab, isBlackOrWhite, rgbHex } from "./color";
import { cutToLimit } from "../thai/graphemes";

export const CSS_LIMIT = 4_000_000;

// Default colours of popular CSS frameworks: a site that uses them says nothing of its brand.
export const FRAMEWORK_COLORS: ReadonlySet<string> = new Set([
  "#0D6EFD",
  "#007BFF",
  "#6C757D",
  "#198754",
  "#DC3545",
  "#FFC107",
  "#0DCAF0",
  "#212529",
  "#3B82F6",
  "#6B7280",
  "#10B981",
  "#EF4444",
  "#F59E0B",
  "#06B6D4",
]);

function hslHex(h: number, s: number, l: number): string {
  const sat = Math.min(1, Math.max(0, s / 100));
  const lig = Math.min(1, Math.max(0, l / 100));
  const hue = (((h % 360) + 360) % 360) / 360;
  if (sat === 0) return rgbHex({ r: lig * 255, g: lig * 255, b: lig * 255 });
  const q = lig < 0.5 ? lig * (1 + sat) : lig + sat - lig * sat;
  const p = 2 * lig - q;
  const channel = (t: number) => {
    let x = t;
    if (x < 0) x += 1;
    if (x > 1) x -= 1;
    if (x < 1 / 6) return p + (q - p) * 6 * x;
    if (x < 1 / 2) return q;
    if (x < 2 / 3) return p + (q - p) * (2 / 3 - x) * 6;
    return p;
  };
  return rgbHex({
    r: channel(hue + 1 / 3) * 255,
    g: channel(hue) * 255,
    b: channel(hue - 1 / 3) * 255,
  });
}

const numberOf = (text: string) => Number.parseFloat(text);

function alphaOf(text: string | undefined): number {
  if (text === undefined) return 1;
  const t = text.trim();
  return t.endsWith("%") ? numberOf(t) / 100 : numberOf(t);
}

/**
 * A CSS colour value as "#RRGGBB": hex (3, 4, 6 or 8 digits), rgb()/rgba(), hsl()/hsla(), a bare
 * "hue saturation% lightness%" or three bare numbers up to 255; see-through colours (alpha
 * below one half) give undefined.
 */
export function parseCssColor(value: string): string | undefined {
  const v = value.trim();
  let m = /^#([0-9a-f]{3,8})$/iu.exec(v);
  if (m) {
    let d = m[1]!;
    if (d.length === 3 || d.length === 4) d = [...d].map((c) => c + c).join("");
    if (d.length !== 6 && d.length !== 8) return undefined;
    if (d.length === 8 && parseInt(d.slice(6, 8), 16) < 128) return undefined;
    return `#${d.slice(0, 6).toUpperCase()}`;
  }
  m = /^rgba?\(\s*([\d.]+%?)[\s,]+([\d.]+%?)[\s,]+([\d.]+%?)(?:\s*[,/]\s*([\d.]+%?))?\s*\)$/iu.exec(
    v,
  );
  if (m) {
    if (alphaOf(m[4]) < 0.5) return undefined;
    const ch = (t: string) => (t.endsWith("%") ? (numberOf(t) * 255) / 100 : numberOf(t));
    return rgbHex({ r: ch(m[1]!), g: ch(m[2]!), b: ch(m[3]!) });
  }
  m =
    /^hsla?\(\s*([\d.-]+)(?:deg)?[\s,]+([\d.]+)%[\s,]+([\d.]+)%(?:\s*[,/]\s*([\d.]+%?))?\s*\)$/iu.exec(
      v,
    );
  if (m) {
    if (alphaOf(m[4]) < 0.5) return undefined;
    return hslHex(numberOf(m[1]!), numberOf(m[2]!), numberOf(m[3]!));
  }
  m = /^([\d.-]+)(?:deg)?\s+([\d.]+)%\s+([\d.]+)%$/u.exec(v);
  if (m) return hslHex(numberOf(m[1]!), numberOf(m[2]!), numberOf(m[3]!));
  m = /^(\d{1,3})[\s,]+(\d{1,3})[\s,]+(\d{1,3})$/u.exec(v);
  if (m) {
    const [r, g, b] = [m[1], m[2], m[3]].map(Number) as [number, number, number];
    if (r > 255 || g > 255 || b > 255) return undefined;
    return rgbHex({ r, g, b });
  }
  return undefined;
}

/** The colour values written anywhere in a declaration's value. */
function colorsInValue(value: string): string[] {
  const out: string[] = [];
  for (const m of value.matchAll(/#[0-9a-f]{3,8}\b|(?:rgba?|hsla?)\([^)]*\)/giu)) {
    const hex = parseCssColor(m[0]);
    if (hex) out.push(hex);
  }
  if (out.length === 0) {
    const whole = parseCssColor(value);
    if (whole) out.push(whole);
  }
  return out;
}

/** The declarations of a block, split at semicolons outside parentheses and quotes. */
function declarations(body: string): [string, string][] {
  const out: [string, string][] = [];
  let depth = 0;
  let quote = "";
  let start = 0;
  const push = (end: number) => {
    const part = body.slice(start, end);
    const colon = part.indexOf(":");
    if (colon > 0) out.push([part.slice(0, colon).trim(), part.slice(colon + 1).trim()]);
  };
  for (let i = 0; i < body.length; i++) {
    const c = body[i]!;
    if (quote) {
      if (c === quote) quote = "";
    } else if (c === '"' || c === "'") quote = c;
    else if (c === "(") depth += 1;
    else if (c === ")") depth = Math.max(0, depth - 1);
    else if (c === ";" && depth === 0) {
      push(i);
      start = i + 1;
    }
  }
  push(body.length);
  return out;
}

export interface CssFamily {
  name: string;
  uses: number;
  heading: number;
  body: number;
  declared: boolean;
}

export interface CssAnalysis {
  /** Colours of colour properties, by how often each is used. */
  colorCounts: Map<string, number>;
  /** Custom properties that name a brand colour: name and colour, at most 8. */
  brandVariables: { name: string; hex: string }[];
  families: CssFamily[];
}

const COLOR_PROPERTY =
  /^(?:color|background|background-color|border(?:-(?:top|right|bottom|left|block|inline)(?:-(?:start|end))?)?(?:-color)?|fill|stroke|outline-color|text-decoration-color|accent-color|caret-color)$/iu;
const VARIANT_WORD =
  /dark|light|hover|active|focus|soft|muted|subtle|pale|deep|contrast|foreground|-fg|text|border|shadow|rgb|opacity|(?<!\d)\d{2,3}(?!\d)|-(?:50|[1-9]00)$/iu;
const GENERIC_FAMILIES = new Set([
  "serif",
  "sans-serif",
  "monospace",
  "cursive",
  "fantasy",
  "system-ui",
  "ui-sans-serif",
  "ui-serif",
  "ui-monospace",
  "ui-rounded",
  "math",
  "emoji",
  "fangsong",
  "inherit",
  "initial",
  "unset",
  "revert",
  "-apple-system",
  "blinkmacsystemfont",
  "apple color emoji",
  "segoe ui emoji",
  "segoe ui symbol",
  "noto color emoji",
  "android emoji",
]);
const ICON_FONT =
  /font ?awesome|fontawesome|material (?:icons|symbols)|materialicons|icomoon|dashicons|glyphicons|bootstrap-icons|ionicons|feather|remixicon|themify|\bicons?\b|\bfa\b|fa-(?:solid|regular|brands)/iu;
const HEADING_SELECTOR = /\bh[1-6]\b|title|heading|headline|display|hero/iu;
const BODY_SELECTOR = /(?:^|[\s,>+~])(?:body|html|p)\b|:root|\.text\b|content/iu;

function brandRole(name: string): "primary" | "secondary" | "accent" | undefined {
  const n = name.toLowerCase();
  if (VARIANT_WORD.test(n.replace(/^--/u, ""))) return undefined;
  if (/secondary/u.test(n)) return "secondary";
  if (/accent|highlight|cta|tertiary/u.test(n)) return "accent";
  if (/primary|brand|main|theme(?:-colou?r)?$/u.test(n)) return "primary";
  return undefined;
}

/** A family name as written in CSS, made readable, or undefined when it names no brand font. */
export function readFamily(raw: string): string | undefined {
  let name = raw
    .trim()
    .replace(/^["']|["']$/gu, "")
    .trim();
  if (name === "" || /var\(/iu.test(name) || name.length > 50) return undefined;
  const hashed = /^__(.+?)_[0-9a-f]{5,8}$/iu.exec(name);
  if (hashed) name = hashed[1]!;
  const lower = name.toLowerCase();
  if (GENERIC_FAMILIES.has(lower) || /fallback/iu.test(lower) || ICON_FONT.test(lower))
    return undefined;
  return name.replace(/[_-]+/gu, " ").replace(/\s+/gu, " ").trim() || undefined;
}

/** Reads style sheets (comments removed, at most 4,000,000 characters). */
export function analyseCss(css: string): CssAnalysis {
  const text = cutToLimit(css.replace(/\/\*[\s\S]*?\*\//gu, ""), CSS_LIMIT);
  const blocks: { prelude: string; body: string }[] = [];
  for (const m of text.matchAll(/([^{}]*)\{([^{}]*)\}/gu)) {
    blocks.push({ prelude: m[1]!.trim(), body: m[2]! });
  }
  const vars = new Map<string, string>();
  for (const block of blocks) {
    for (const [prop, value] of declarations(block.body)) {
      if (prop.startsWith("--") && !vars.has(prop))
        vars.set(prop, value.replace(/!important/iu, "").trim());
    }
  }
  const resolve = (value: string, depth = 0): string => {
    if (depth >= 5 || !/var\(/iu.test(value)) return value;
    return resolve(
      value.replace(
        /var\(\s*(--[\w-]+)\s*(?:,\s*([^()]*(?:\([^()]*\)[^()]*)*))?\)/giu,
        (_, name: string, fallback?: string) => vars.get(name) ?? fallback?.trim() ?? "",
      ),
      depth + 1,
    );
  };

  const colorCounts = new Map<string, number>();
  const families = new Map<string, CssFamily>();
  const family = (name: string) => {
    const key = name.toLowerCase();
    let f = families.get(key);
    if (!f) {
      f = { name, uses: 0, heading: 0, body: 0, declared: false };
      families.set(key, f);
    }
    return f;
  };
  for (const block of blocks) {
    const fontFace = /^@font-face$/iu.test(block.prelude);
    for (const [prop, raw] of declarations(block.body)) {
      const p = prop.toLowerCase();
      if (p === "font-family") {
        const first = readFamily(resolve(raw).split(",")[0] ?? "");
        if (!first) continue;
        const f = family(first);
        if (fontFace) {
          f.declared = true;
          continue;
        }
        f.uses += 1;
        if (HEADING_SELECTOR.test(block.prelude)) f.heading += 1;
        else if (BODY_SELECTOR.test(block.prelude)) f.body += 1;
      } else if (!fontFace && COLOR_PROPERTY.test(p)) {
        for (const hex of colorsInValue(resolve(raw))) {
          colorCounts.set(hex, (colorCounts.get(hex) ?? 0) + 1);
        }
      }
    }
  }

  const brandVariables: { name: string; hex: string }[] = [];
  for (const [name, value] of vars) {
    if (!brandRole(name)) continue;
    const hex = parseCssColor(resolve(value));
    if (!hex || FRAMEWORK_COLORS.has(hex)) continue;
    if (brandVariables.some((v) => v.hex === hex)) continue;
    brandVariables.push({ name, hex });
    if (brandVariables.length >= 8) break;
  }
  return { colorCounts, brandVariables, families: [...families.values()] };
}

/** The role a brand colour variable's name gives. */
export function variableRole(name: string): "primary" | "secondary" | "accent" | undefined {
  return brandRole(name);
}

/** Whether a colour says nothing of a brand: black, white or a framework default. */
export function plainColor(hex: string): boolean {
  const lab = hexLab(hex);
  return !lab || isBlackOrWhite(lab) || FRAMEWORK_COLORS.has(hex);
}
