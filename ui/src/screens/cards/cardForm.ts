// The card editor's form: which fields each card template shows, how typed text becomes field
// values (lists, bars, numbers, emphasis words), and the edits that keep the last good card while
// the form is half filled.

import {
  CARD_LIMITS,
  cardFieldLimit,
  checkCardSpec,
  sampleCardSpec,
  shortenText,
  type Bar,
  type CardSpec,
  type CardTemplate,
} from "../../lib/cards/cardRecord";
import { thCover } from "../../i18n/thCover";
import type { JsonRecord } from "../../lib/json/record";

export type FieldKind = "text" | "long" | "number" | "list" | "bars" | "choice" | "switch";

export interface CardField {
  path: string;
  label: string;
  kind: FieldKind;
  /** Characters allowed, per item for lists. */
  limit?: number;
}

const L = thCover.cardFields;

const FIELDS: Readonly<Record<CardTemplate, readonly [string, keyof typeof L, FieldKind][]>> = {
  title: [
    ["kicker", "kicker", "text"],
    ["title", "title", "long"],
    ["subtitle", "subtitle", "text"],
  ],
  stat: [
    ["value", "value", "number"],
    ["prefix", "prefix", "text"],
    ["suffix", "suffix", "text"],
    ["label", "statLabel", "long"],
    ["note", "note", "text"],
  ],
  bullets: [
    ["title", "topic", "text"],
    ["items", "items", "list"],
  ],
  quote: [
    ["quote", "quote", "long"],
    ["author", "author", "text"],
    ["role", "quoteRole", "text"],
  ],
  compare: [
    ["left.title", "leftTitle", "text"],
    ["left.points", "leftPoints", "list"],
    ["right.title", "rightTitle", "text"],
    ["right.points", "rightPoints", "list"],
    ["winner", "winner", "choice"],
    ["verdict", "verdict", "text"],
  ],
  steps: [
    ["title", "topic", "text"],
    ["steps", "steps", "list"],
  ],
  "bar-chart": [
    ["title", "chartTitle", "text"],
    ["unit", "unit", "text"],
    ["bars", "bars", "bars"],
  ],
  cta: [
    ["headline", "headline", "long"],
    ["action", "action", "text"],
    ["handle", "handle", "text"],
    ["showLogo", "showLogo", "switch"],
  ],
  "lower-third": [
    ["name", "name", "text"],
    ["role", "personRole", "text"],
  ],
};

export function cardFields(template: CardTemplate): CardField[] {
  return FIELDS[template].map(([path, label, kind]) => {
    const field: CardField = { path, label: L[label], kind };
    const limit = cardFieldLimit(template, path);
    if (limit !== undefined && kind !== "number" && kind !== "choice" && kind !== "switch")
      field.limit = limit;
    return field;
  });
}

/** The label with its limit: " (≤ n)" for texts, " · ข้อละไม่เกิน n ตัวอักษร" for lists. */
export function fieldLabel(field: CardField): string {
  if (field.limit === undefined) return field.label;
  return field.kind === "list" || field.kind === "bars"
    ? `${field.label}${thCover.cardEditor.perItem(field.limit)}`
    : `${field.label} (≤ ${field.limit})`;
}

/** One item per line, trimmed, empty lines dropped. */
export function parseList(text: string): string[] {
  return text
    .split("\n")
    .map((l) => l.trim())
    .filter(Boolean);
}

const BAR_LINE = /^(.*)[:：]\s*(-?[\d,]*\.?\d+)\s*$/;

/** One bar per line, "name: number"; a line without a number is a bar without a value. */
export function parseBars(text: string): Partial<Bar>[] {
  return parseList(text).map((line) => {
    const m = BAR_LINE.exec(line);
    const value = m ? Number(m[2]!.replace(/,/g, "")) : NaN;
    if (!m || !Number.isFinite(value)) return { label: line };
    return { label: m[1]!.trim(), value };
  });
}

export function barsText(bars: readonly Partial<Bar>[]): string {
  return bars
    .map((b) => (b.value === undefined ? (b.label ?? "") : `${b.label}: ${b.value}`))
    .join("\n");
}

/** A number only from text that is not blank and reads as a finite number. */
export function parseNumber(text: string): number | undefined {
  if (!text.trim()) return undefined;
  const n = Number(text.trim());
  return Number.isFinite(n) ? n : undefined;
}

export function parseEmphasis(text: string): string[] {
  return text
    .split(",")
    .map((w) => w.trim())
    .filter(Boolean);
}

type Draft = JsonRecord;

export function getPath(draft: Draft, path: string): unknown {
  return path.split(".").reduce<unknown>((v, key) => (v as Draft | undefined)?.[key], draft);
}

/** The draft with one field set (or removed when the value is undefined). */
export function setPath(draft: Draft, path: string, value: unknown): Draft {
  const [head, ...rest] = path.split(".");
  const out = { ...draft };
  if (rest.length === 0) {
    if (value === undefined) delete out[head!];
    else out[head!] = value;
    return out;
  }
  const inner = typeof out[head!] === "object" && out[head!] !== null ? (out[head!] as Draft) : {};
  out[head!] = setPath(inner, rest.join("."), value);
  return out;
}

/**
 * The card a template switch starts from: the template's default, keeping the tone; a title card
 * takes the clip's line as its headline and nothing else.
 */
export function switchTemplate(from: CardSpec, template: CardTemplate, line: string): CardSpec {
  const base = { ...sampleCardSpec(template), tone: from.tone } as CardSpec;
  if (base.template !== "title") return base;
  const title = shortenText(line.trim(), 60) || base.title;
  const { kicker: _k, subtitle: _s, emphasis: _e, ...rest } = base;
  const checked = checkCardSpec({ ...rest, title });
  return checked.ok ? checked.spec : { ...rest };
}

/** What an edit leaves: the card to pass on when the draft checks, else the last good card. */
export function applyDraft(
  draft: Draft,
  last: CardSpec,
): { spec: CardSpec; valid: true } | { spec: CardSpec; valid: false } {
  const checked = checkCardSpec(draft);
  return checked.ok ? { spec: checked.spec, valid: true } : { spec: last, valid: false };
}

export const LENGTH_RANGE = { min: CARD_LIMITS.minSec, max: 15, step: 0.5 } as const;
