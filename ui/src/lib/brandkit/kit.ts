// The channel's brand kit as stored in `style.brandKit`. Whatever is read from disk, an import or
// an older version goes through `normalizeBrandKit` before anything uses it, so the rest of the
// page can rely on the limits below.
import { cutToLimit } from "../thai/graphemes";
import { isJsonRecord } from "../json/record";

export type BrandColorRole = "primary" | "secondary" | "accent" | "neutral";
export type BrandCorners = "sharp" | "soft" | "rounded";
export type BrandLogoVariant = "primary" | "mono" | "icon";

export interface BrandColor {
  /** "#" and six upper-case hexadecimal digits. */
  hex: string;
  role: BrandColorRole;
  name?: string;
}

/** A file of the kit (logo, brandbook, reference, mascot); fields beyond `id` and `name` are kept. */
export interface BrandAsset {
  id: string;
  name: string;
  kind?: string;
  variant?: string;
  /** Inside the channel's brand-kit folder. */
  path?: string;
  /** A data URL, used outside the desktop shell. */
  src?: string;
  [more: string]: unknown;
}

export interface BrandFonts {
  heading?: string;
  headingWeight?: number;
  body?: string;
  bodyWeight?: number;
  [more: string]: unknown;
}

export interface BrandRules {
  tone: string[];
  do: string[];
  dont: string[];
  style: string[];
  brollMood: string[];
  tagline?: string;
}

export interface BrandShape {
  corners: BrandCorners;
  decor: boolean;
  /** Share of the logo size kept clear around it, 0 to 0.3. */
  logoClearSpace: number;
}

export interface BrandKit {
  assets: BrandAsset[];
  colors: BrandColor[];
  fonts: BrandFonts;
  rules: BrandRules;
  shape: BrandShape;
  /** Milliseconds since 1970; a kit is in use only once this is set. */
  confirmedAt?: number;
  website?: string;
}

export const BRAND_COLOR_ROLES: readonly BrandColorRole[] = [
  "primary",
  "secondary",
  "accent",
  "neutral",
];

export const BRAND_KIT_LIMITS = {
  colors: 12,
  colorName: 40,
  tone: { items: 6, chars: 60 },
  do: { items: 10, chars: 120 },
  dont: { items: 10, chars: 120 },
  style: { items: 8, chars: 24 },
  brollMood: { items: 6, chars: 40 },
  tagline: 80,
  website: 300,
  logoClearSpaceMax: 0.3,
} as const;

export const DEFAULT_BRAND_SHAPE: Readonly<BrandShape> = {
  corners: "soft",
  decor: true,
  logoClearSpace: 0.15,
};

export function emptyBrandKit(): BrandKit {
  return {
    assets: [],
    colors: [],
    fonts: {},
    rules: { tone: [], do: [], dont: [], style: [], brollMood: [] },
    shape: { ...DEFAULT_BRAND_SHAPE },
  };
}

const collapse = (text: string): string => text.replace(/\s+/gu, " ").trim();

/** At most `max` code points, cut between whole characters (a Thai letter keeps its marks). */
function cut(text: string, max: number): string {
  const kept = cutToLimit(text, max);
  return kept === text ? text : kept.trimEnd();
}

function cleanText(value: unknown, max: number): string {
  return typeof value === "string" ? cut(collapse(value), max) : "";
}

/** Accepts "#RRGGBB", "RRGGBB" and the short "#RGB"; answers "#RRGGBB" upper case or "". */
export function normalizeHex(value: unknown): string {
  if (typeof value !== "string") return "";
  const body = value.trim().replace(/^#/u, "");
  if (/^[0-9a-f]{6}$/iu.test(body)) return `#${body.toUpperCase()}`;
  if (/^[0-9a-f]{3}$/iu.test(body)) {
    return `#${Array.from(body, (digit) => digit + digit)
      .join("")
      .toUpperCase()}`;
  }
  return "";
}

function textList(value: unknown, limit: { items: number; chars: number }): string[] {
  if (!Array.isArray(value)) return [];
  const out: string[] = [];
  for (const item of value) {
    // Rules written by the review keep `{text, quote}` items in places; the kit stores the text.
    const raw = isJsonRecord(item) ? item.text : item;
    const text = cleanText(raw, limit.chars);
    if (text !== "") out.push(text);
    if (out.length >= limit.items) break;
  }
  return out;
}

function normalizeColors(value: unknown): BrandColor[] {
  if (!Array.isArray(value)) return [];
  const out: BrandColor[] = [];
  for (const item of value) {
    if (!isJsonRecord(item)) continue;
    const hex = normalizeHex(item.hex);
    if (hex === "") continue;
    const role = BRAND_COLOR_ROLES.includes(item.role as BrandColorRole)
      ? (item.role as BrandColorRole)
      : "secondary";
    const color: BrandColor = { hex, role };
    const name = cleanText(item.name, BRAND_KIT_LIMITS.colorName);
    if (name !== "") color.name = name;
    out.push(color);
    if (out.length >= BRAND_KIT_LIMITS.colors) break;
  }
  return out;
}

function normalizeAssets(value: unknown): BrandAsset[] {
  if (!Array.isArray(value)) return [];
  const out: BrandAsset[] = [];
  for (const item of value) {
    if (!isJsonRecord(item) || typeof item.id !== "string" || typeof item.name !== "string")
      continue;
    if (item.id.trim() === "") continue;
    out.push({ ...item, id: item.id, name: collapse(item.name) });
  }
  return out;
}

function normalizeRules(value: unknown): BrandRules {
  const rules = isJsonRecord(value) ? value : {};
  const out: BrandRules = {
    tone: textList(rules.tone, BRAND_KIT_LIMITS.tone),
    do: textList(rules.do, BRAND_KIT_LIMITS.do),
    dont: textList(rules.dont, BRAND_KIT_LIMITS.dont),
    style: textList(rules.style, BRAND_KIT_LIMITS.style),
    brollMood: textList(rules.brollMood, BRAND_KIT_LIMITS.brollMood),
  };
  const taglineRaw = isJsonRecord(rules.tagline) ? rules.tagline.text : rules.tagline;
  const tagline = cleanText(taglineRaw, BRAND_KIT_LIMITS.tagline);
  if (tagline !== "") out.tagline = tagline;
  return out;
}

function normalizeShape(value: unknown): BrandShape {
  const shape = isJsonRecord(value) ? value : {};
  const corners: BrandCorners =
    shape.corners === "sharp" || shape.corners === "rounded" ? shape.corners : "soft";
  const decor = typeof shape.decor === "boolean" ? shape.decor : DEFAULT_BRAND_SHAPE.decor;
  const space = shape.logoClearSpace;
  const logoClearSpace =
    typeof space === "number" && Number.isFinite(space)
      ? Math.min(BRAND_KIT_LIMITS.logoClearSpaceMax, Math.max(0, space))
      : DEFAULT_BRAND_SHAPE.logoClearSpace;
  return { corners, decor, logoClearSpace };
}

/** An http or https address of at most 300 characters, or "" for anything else. */
export function normalizeWebsite(value: unknown): string {
  if (typeof value !== "string") return "";
  const text = value.trim();
  if (text === "" || text.length > BRAND_KIT_LIMITS.website || /\s/u.test(text)) return "";
  try {
    const url = new URL(text);
    return url.protocol === "http:" || url.protocol === "https:" ? text : "";
  } catch {
    return "";
  }
}

/** The stored kit in its valid form; anything that is not an object gives no kit. */
export function normalizeBrandKit(value: unknown): BrandKit | undefined {
  if (!isJsonRecord(value)) return undefined;
  const kit: BrandKit = {
    assets: normalizeAssets(value.assets),
    colors: normalizeColors(value.colors),
    fonts: isJsonRecord(value.fonts) ? { ...value.fonts } : {},
    rules: normalizeRules(value.rules),
    shape: normalizeShape(value.shape),
  };
  const confirmedAt = value.confirmedAt;
  if (typeof confirmedAt === "number" && Number.isFinite(confirmedAt) && confirmedAt > 0) {
    kit.confirmedAt = confirmedAt;
  }
  const website = normalizeWebsite(value.website);
  if (website !== "") kit.website = website;
  return kit;
}

/** The kit only when the creator has confirmed it; an unconfirmed kit is a draft. */
export function confirmedBrandKit(value: unknown): BrandKit | undefined {
  const kit = normalizeBrandKit(value);
  return kit?.confirmedAt !== undefined ? kit : undefined;
}

export function brandColorOf(
  kit: BrandKit | undefined,
  role: BrandColorRole,
): BrandColor | undefined {
  return kit?.colors.find((color) => color.role === role);
}

/**
 * The first logo of the variant that has a file or data to show. A logo saved without a variant
 * is the main logo, so it answers for `primary`.
 */
export function brandLogoOf(
  kit: BrandKit | undefined,
  variant: BrandLogoVariant,
): BrandAsset | undefined {
  return kit?.assets.find(
    (asset) =>
      asset.kind === "logo" &&
      (asset.variant ?? "primary") === variant &&
      ((typeof asset.path === "string" && asset.path !== "") ||
        (typeof asset.src === "string" && asset.src !== "")),
  );
}
