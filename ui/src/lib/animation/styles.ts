// The channel's saved animation styles (at most 12, each a page that passes the check) and their
// files, which carry one style to another channel or machine.
import { thAnim } from "../../i18n/thAnim";
import { checkAnimationSource } from "./check";
import { isJsonRecord } from "../json/record";
import { cutToLimit } from "../thai/graphemes";

export const STYLE_FILE_KIND = "zorvik-animation-style";
export const STYLE_FILE_EXT = "zorvik-style.json";
export const MAX_SAVED_STYLES = 12;

const T = thAnim.styles;

export interface SavedStyle {
  id: string;
  name: string;
  source: string;
  thumbnail?: string;
  prompt?: string;
  createdAt: number;
}

const collapsed = (value: unknown, max: number): string =>
  typeof value === "string" ? cutToLimit(value.replace(/\s+/g, " ").trim(), max) : "";

const THUMBNAIL = /^data:image\/(?:png|jpeg|webp);base64,[A-Za-z0-9+/=]+$/;

function normalizeStyle(raw: Record<string, unknown>, id: string, createdAt: number): SavedStyle {
  const style: SavedStyle = {
    id: collapsed(id, 40),
    name: collapsed(raw.name, 40) || T.defaultName,
    source: raw.source as string,
    createdAt,
  };
  if (
    typeof raw.thumbnail === "string" &&
    raw.thumbnail.length <= 120000 &&
    THUMBNAIL.test(raw.thumbnail)
  ) {
    style.thumbnail = raw.thumbnail;
  }
  const prompt = typeof raw.prompt === "string" ? cutToLimit(raw.prompt, 600) : "";
  if (prompt) style.prompt = prompt;
  return style;
}

/** The style as a file: pretty JSON with its kind and version. */
export function styleToFile(style: SavedStyle): string {
  return JSON.stringify(
    {
      kind: STYLE_FILE_KIND,
      version: 1,
      name: style.name,
      source: style.source,
      thumbnail: style.thumbnail ?? "",
      prompt: style.prompt ?? "",
    },
    null,
    2,
  );
}

/** A style read from a file; throws with the reason it cannot be used. */
export function styleFromFile(text: string, id: string, createdAt: number): SavedStyle {
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    throw new Error(T.notStyleFile);
  }
  if (!isJsonRecord(raw)) throw new Error(T.notStyleFile);
  const r = raw;
  if (r.kind !== STYLE_FILE_KIND || typeof r.source !== "string") throw new Error(T.notStyleFile);
  const checked = checkAnimationSource(r.source);
  if (!checked.ok) throw new Error(T.unsafe(checked.errors[0] ?? ""));
  return normalizeStyle(r, id, createdAt);
}

/** The channel's list: entries with a text id and a source that passes the check, at most 12. */
export function resolveSavedStyles(list: unknown): SavedStyle[] {
  if (!Array.isArray(list)) return [];
  const out: SavedStyle[] = [];
  for (const entry of list) {
    if (out.length >= MAX_SAVED_STYLES) break;
    if (!isJsonRecord(entry)) continue;
    const e = entry;
    if (typeof e.id !== "string" || typeof e.source !== "string") continue;
    if (!checkAnimationSource(e.source).ok) continue;
    const createdAt =
      typeof e.createdAt === "number" && Number.isFinite(e.createdAt) ? e.createdAt : 0;
    out.push(normalizeStyle(e, e.id, createdAt));
  }
  return out;
}

/** "st-" and the time in base 36. */
export const newStyleId = (now = Date.now()): string => `st-${now.toString(36)}`;
