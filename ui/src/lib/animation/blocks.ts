// The JSON blocks a page fragment carries (its concept sheet, its set and the creator's tweaks),
// read out of and written into the fragment, and the fragment's editable texts.
import { type AnimationSet, isEmptySet, normalizeSet } from "./cast";
import { isJsonRecord } from "../json/record";
import { cutToLimit } from "../thai/graphemes";

export type BlockName = "concept" | "set" | "tweaks";

const blockPattern = (name: BlockName) =>
  new RegExp(
    `<script\\b(?=[^>]*\\btype\\s*=\\s*["']application/json["'])(?=[^>]*\\bdata-zv-${name}\\b)[^>]*>([\\s\\S]*?)<\\/script\\s*>`,
    "i",
  );

const ALL_BLOCKS =
  /<script\b(?=[^>]*\btype\s*=\s*["']application\/json["'])(?=[^>]*\bdata-zv-(?:concept|set|tweaks)\b)[^>]*>[\s\S]*?<\/script\s*>/gi;

/** The fragment without any of its JSON blocks. */
export function withoutBlocks(source: string): string {
  return source.replace(ALL_BLOCKS, "");
}

interface Found {
  json: string | undefined;
  rest: string;
}

function findBlock(source: string, name: BlockName): Found {
  const match = blockPattern(name).exec(source);
  if (!match) return { json: undefined, rest: source };
  const rest = source.slice(0, match.index) + source.slice(match.index + match[0].length);
  return { json: match[1]!, rest: rest.replace(/^\s*\n/, "") };
}

function removeAll(source: string, name: BlockName): string {
  let rest = source;
  for (let found = findBlock(rest, name); found.json !== undefined; found = findBlock(rest, name)) {
    rest = found.rest;
  }
  return rest;
}

/** JSON with `<` written as \u003c, so a block can never close its script element. */
function blockJson(value: unknown): string {
  return JSON.stringify(value).replace(/</g, "\\u003c");
}

function withBlock(source: string, name: BlockName, value: unknown | undefined): string {
  const rest = removeAll(source, name);
  if (value === undefined) return rest;
  return `<script type="application/json" data-zv-${name}>${blockJson(value)}</script>\n${rest}`;
}

// ---------------------------------------------------------------------------------------------
// Concepts

export interface Concept {
  title: string;
  metaphor: string;
  layout: string;
  motion: string;
  why: string;
}

export interface ConceptSheet {
  concepts: Concept[];
  /** 0-based in memory (1-based in the block). */
  pick: number;
  reason?: string;
}

const collapsed = (value: unknown, max: number): string =>
  typeof value === "string" ? cutToLimit(value.replace(/\s+/g, " ").trim(), max) : "";

/** Up to three concepts with a title or a metaphor, and the picked one (the first when out of range). */
export function normalizeConcepts(raw: unknown): ConceptSheet {
  const r = isJsonRecord(raw) ? raw : {};
  const list = Array.isArray(r.concepts) ? r.concepts : [];
  const concepts: Concept[] = [];
  for (const entry of list) {
    if (concepts.length >= 3) break;
    if (!isJsonRecord(entry)) continue;
    const concept: Concept = {
      title: collapsed(entry.title, 60),
      metaphor: collapsed(entry.metaphor, 220),
      layout: collapsed(entry.layout, 220),
      motion: collapsed(entry.motion, 220),
      why: collapsed(entry.why, 220),
    };
    if (!concept.title && !concept.metaphor) continue;
    concepts.push(concept);
  }
  const pick =
    typeof r.pick === "number" &&
    Number.isInteger(r.pick) &&
    r.pick >= 1 &&
    r.pick <= concepts.length
      ? r.pick - 1
      : 0;
  const sheet: ConceptSheet = { concepts, pick };
  const reason = collapsed(r.reason, 220);
  if (reason) sheet.reason = reason;
  return sheet;
}

/** The picked concept in one line: title — layout · motion, at most 300 characters. */
export function conceptLine(sheet: ConceptSheet | undefined): string {
  const concept = sheet?.concepts[sheet.pick];
  if (!concept) return "";
  const tail = [concept.layout, concept.motion].filter(Boolean).join(" · ");
  const line = [concept.title, tail].filter(Boolean).join(" — ");
  return cutToLimit(line, 300);
}

function conceptJson(sheet: ConceptSheet): unknown {
  return {
    concepts: sheet.concepts,
    pick: sheet.pick + 1,
    ...(sheet.reason ? { reason: sheet.reason } : {}),
  };
}

// ---------------------------------------------------------------------------------------------
// Tweaks

export const TWEAK_COLOURS = ["accent", "highlight", "bg", "fg"] as const;
export type TweakColour = (typeof TWEAK_COLOURS)[number];

export const TWEAK_COLOUR_LABELS: Readonly<Record<TweakColour, string>> = {
  accent: "สีหลัก",
  highlight: "สีเน้น",
  bg: "พื้นหลัง",
  fg: "ตัวหนังสือ",
};

export interface Tweaks {
  colors?: Partial<Record<TweakColour, string>>;
  speed?: number;
}

/** Valid tweak colours (upper case) and a speed other than 1 within 0.5–2. */
export function normalizeTweaks(raw: unknown): Tweaks {
  const r = isJsonRecord(raw) ? raw : {};
  const out: Tweaks = {};
  const rawColours = isJsonRecord(r.colors) ? r.colors : {};
  const colors: Partial<Record<TweakColour, string>> = {};
  for (const key of TWEAK_COLOURS) {
    const value = rawColours[key];
    if (typeof value === "string" && /^#[0-9a-fA-F]{6}$/.test(value)) {
      colors[key] = value.toUpperCase();
    }
  }
  if (Object.keys(colors).length > 0) out.colors = colors;
  if (typeof r.speed === "number" && Number.isFinite(r.speed) && r.speed !== 1) {
    const speed = Math.round(Math.min(2, Math.max(0.5, r.speed)) * 100) / 100;
    if (speed !== 1) out.speed = speed;
  }
  return out;
}

const tweaksEmpty = (tweaks: Tweaks) => !tweaks.colors && tweaks.speed === undefined;

// ---------------------------------------------------------------------------------------------
// Reading and writing

export const SET_PARSE_ERROR = "the data-zv-set JSON could not be parsed — write valid JSON";

export interface Extracted<T> {
  value: T;
  source: string;
  /** Set when the block is there but its JSON does not parse. */
  error?: string;
}

function parse(json: string | undefined): { ok: boolean; value: unknown } {
  if (json === undefined) return { ok: true, value: undefined };
  try {
    return { ok: true, value: JSON.parse(json) as unknown };
  } catch {
    return { ok: false, value: undefined };
  }
}

export function extractConcept(source: string): Extracted<ConceptSheet | undefined> {
  const found = findBlock(source, "concept");
  if (found.json === undefined) return { value: undefined, source };
  const parsed = parse(found.json);
  return { value: parsed.ok ? normalizeConcepts(parsed.value) : undefined, source: found.rest };
}

export function extractSet(source: string): Extracted<AnimationSet | undefined> {
  const found = findBlock(source, "set");
  if (found.json === undefined) return { value: undefined, source };
  const parsed = parse(found.json);
  if (!parsed.ok) return { value: undefined, source: found.rest, error: SET_PARSE_ERROR };
  return { value: normalizeSet(parsed.value), source: found.rest };
}

export function extractTweaks(source: string): Extracted<Tweaks> {
  const found = findBlock(source, "tweaks");
  if (found.json === undefined) return { value: {}, source };
  const parsed = parse(found.json);
  return { value: parsed.ok ? normalizeTweaks(parsed.value) : {}, source: found.rest };
}

export function withConcept(source: string, sheet: ConceptSheet | undefined): string {
  return withBlock(
    source,
    "concept",
    sheet && sheet.concepts.length > 0 ? conceptJson(sheet) : undefined,
  );
}

export function withSet(source: string, set: AnimationSet | undefined): string {
  return withBlock(source, "set", set && !isEmptySet(set) ? set : undefined);
}

export function withTweaks(source: string, tweaks: Tweaks | undefined): string {
  const normal = normalizeTweaks(tweaks);
  return withBlock(source, "tweaks", tweaksEmpty(normal) ? undefined : normal);
}

// ---------------------------------------------------------------------------------------------
// Editable texts

export interface EditableText {
  key: string;
  text: string;
}

const EDIT =
  /<([a-zA-Z][a-zA-Z0-9-]*)\b([^>]*?)\bdata-zv-edit\s*=\s*(["'])([A-Za-z0-9_-]{1,24})\3([^>]*)>([^<]*)<\/\1\s*>/g;

const ENTITIES: Record<string, string> = {
  amp: "&",
  lt: "<",
  gt: ">",
  quot: '"',
  apos: "'",
  nbsp: "\u00a0",
};

function decodeEntities(text: string): string {
  return text.replace(/&(#x[0-9a-f]+|#\d+|[a-z]+);/gi, (whole, name: string) => {
    if (name[0] === "#") {
      const code =
        name[1] === "x" || name[1] === "X"
          ? parseInt(name.slice(2), 16)
          : parseInt(name.slice(1), 10);
      return Number.isFinite(code) && code > 0 && code <= 0x10ffff
        ? String.fromCodePoint(code)
        : whole;
    }
    return ENTITIES[name.toLowerCase()] ?? whole;
  });
}

const escapeText = (value: string) =>
  value.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

/** Up to 20 texts of the elements marked `data-zv-edit` that hold plain text only. */
export function editableTexts(source: string): EditableText[] {
  const out: EditableText[] = [];
  const seen = new Set<string>();
  for (const match of withoutBlocks(source).matchAll(EDIT)) {
    if (out.length >= 20) break;
    const key = match[4]!;
    const inner = match[6]!;
    if (seen.has(key) || inner.length > 300) continue;
    seen.add(key);
    out.push({ key, text: decodeEntities(inner) });
  }
  return out;
}

/** The fragment with the given texts (escaped, at most 200 characters) in their elements. */
export function applyTexts(source: string, texts: Readonly<Record<string, string>>): string {
  return source.replace(
    EDIT,
    (
      whole,
      tag: string,
      before: string,
      quote: string,
      key: string,
      after: string,
      inner: string,
    ) => {
      if (!Object.hasOwn(texts, key) || inner.length > 300) return whole;
      const text = escapeText(cutToLimit(texts[key] ?? "", 200));
      return `<${tag}${before}data-zv-edit=${quote}${key}${quote}${after}>${text}</${tag}>`;
    },
  );
}
