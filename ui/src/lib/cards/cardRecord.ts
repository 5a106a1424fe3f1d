// The motion-graphic card description: the nine templates with their fields and limits, the
// check that turns any value (an AI answer, a stored card) into a clean spec or a list of
// problems, the repair of stored specs, the fallback title card and the timing of a clip's
// cards. The card renderer (./layout.ts, ./draw.ts) draws what passes here.

import { textLength } from "../thai";
import { thEdit } from "../../i18n/thEdit";
import { isJsonRecord, type JsonRecord } from "../json/record";
import type { CardRecord } from "../project/records";

export const CARD_TEMPLATES = [
  "title",
  "stat",
  "bullets",
  "quote",
  "compare",
  "steps",
  "bar-chart",
  "cta",
  "lower-third",
] as const;
export type CardTemplate = (typeof CARD_TEMPLATES)[number];
export type CardTone = "auto" | "dark" | "light" | "brand";
export const CARD_TONES: readonly CardTone[] = ["auto", "dark", "light", "brand"];

export interface CardTemplateInfo {
  id: CardTemplate;
  /** When the designer should pick it (English, for the AI). */
  use: string;
  /** Drawn over the video on a transparent background. */
  overlay: boolean;
  seconds: number;
}

export const CARD_TEMPLATE_INFO: Readonly<Record<CardTemplate, CardTemplateInfo>> = {
  title: {
    id: "title",
    use: "a hook, topic title or one strong statement",
    overlay: false,
    seconds: 3,
  },
  stat: {
    id: "stat",
    use: "ONE striking number, percentage, money amount or multiplier said in the line",
    overlay: false,
    seconds: 4,
  },
  bullets: {
    id: "bullets",
    use: "a list of 2-5 parallel points, tips or reasons",
    overlay: false,
    seconds: 6,
  },
  quote: {
    id: "quote",
    use: "a memorable quote or principle, optionally attributed",
    overlay: false,
    seconds: 5,
  },
  compare: {
    id: "compare",
    use: "contrasting two options, before/after, wrong vs right, myth vs fact",
    overlay: false,
    seconds: 6,
  },
  steps: {
    id: "steps",
    use: "an ordered process or how-to with 2-5 steps",
    overlay: false,
    seconds: 6,
  },
  "bar-chart": {
    id: "bar-chart",
    use: "comparing 2-6 numeric values (only numbers stated or clearly implied in the line)",
    overlay: false,
    seconds: 5,
  },
  cta: {
    id: "cta",
    use: "the closing call to action (follow, comment, visit, share)",
    overlay: false,
    seconds: 4,
  },
  "lower-third": {
    id: "lower-third",
    use: "introducing a person on screen (name + role); overlaid on video",
    overlay: true,
    seconds: 4,
  },
};

/** The Thai label and hint of a template, for pickers. */
export function cardTemplateText(template: CardTemplate): { label: string; hint: string } {
  return thEdit.cards.templates[template];
}

export interface CompareSide {
  title: string;
  points: string[];
}

export interface Bar {
  label: string;
  value: number;
}

// A type rather than an interface, so a card is also an open record (the checker builds one).
type CardCommon = {
  durationSec: number;
  tone: CardTone;
  /** Words drawn in the accent colour. */
  emphasis?: string[];
};

export type CardSpec = CardCommon &
  (
    | { template: "title"; kicker?: string; title: string; subtitle?: string }
    | {
        template: "stat";
        value: number;
        decimals?: number;
        prefix?: string;
        suffix?: string;
        label: string;
        note?: string;
      }
    | { template: "bullets"; title?: string; items: string[] }
    | { template: "quote"; quote: string; author?: string; role?: string }
    | {
        template: "compare";
        left: CompareSide;
        right: CompareSide;
        winner?: "left" | "right";
        verdict?: string;
      }
    | { template: "steps"; title?: string; steps: string[] }
    | { template: "bar-chart"; title: string; unit?: string; bars: Bar[]; highlight?: number }
    | { template: "cta"; headline: string; action: string; handle?: string; showLogo?: boolean }
    | { template: "lower-third"; name: string; role?: string }
  );

export type CardSpecOf<T extends CardTemplate> = Extract<CardSpec, { template: T }>;

export const CARD_LIMITS = {
  minSec: 1.5,
  maxSec: 15,
  defaultSec: 3,
  emphasisWords: 3,
  emphasisChars: 20,
  maxProblems: 20,
  statMax: 1e12,
} as const;

// Field tables of the templates' texts and lists: [name, limit, required].
type TextField = readonly [name: string, max: number, required: boolean];
const TEXT_FIELDS: Readonly<Record<CardTemplate, readonly TextField[]>> = {
  title: [
    ["kicker", 24, false],
    ["title", 60, true],
    ["subtitle", 80, false],
  ],
  stat: [
    ["prefix", 6, false],
    ["suffix", 12, false],
    ["label", 60, true],
    ["note", 60, false],
  ],
  bullets: [["title", 50, false]],
  quote: [
    ["quote", 140, true],
    ["author", 40, false],
    ["role", 50, false],
  ],
  compare: [["verdict", 50, false]],
  steps: [["title", 50, false]],
  "bar-chart": [
    ["title", 50, true],
    ["unit", 10, false],
  ],
  cta: [
    ["headline", 50, true],
    ["action", 24, true],
    ["handle", 30, false],
  ],
  "lower-third": [
    ["name", 30, true],
    ["role", 50, false],
  ],
};

type ListField = readonly [name: string, min: number, max: number, itemMax: number];
const LIST_FIELDS: Partial<Record<CardTemplate, ListField>> = {
  bullets: ["items", 2, 5, 50],
  steps: ["steps", 2, 5, 40],
};

const SIDE_TITLE_MAX = 24;
const SIDE_POINTS: readonly [number, number, number] = [1, 3, 40];
const BARS: readonly [number, number] = [2, 6];
const BAR_LABEL_MAX = 20;

/**
 * The length limit of one field of a template, by its path ("left.points" for a side's items,
 * "bars" for a bar's name); nothing for fields without one.
 */
export function cardFieldLimit(template: CardTemplate, field: string): number | undefined {
  const text = TEXT_FIELDS[template].find(([name]) => name === field);
  if (text) return text[1];
  const list = LIST_FIELDS[template];
  if (list && list[0] === field) return list[3];
  if (template === "compare") {
    if (field === "left.title" || field === "right.title") return SIDE_TITLE_MAX;
    if (field === "left.points" || field === "right.points") return SIDE_POINTS[2];
  }
  if (template === "bar-chart" && field === "bars") return BAR_LABEL_MAX;
  return undefined;
}

/** Runs of blanks and tabs collapsed, ends trimmed. */
function collapse(text: string): string {
  return text.replace(/[ \t]+/g, " ").trim();
}

const round2 = (x: number): number => Math.round(x * 100) / 100;

export type CardCheck = { ok: true; spec: CardSpec } | { ok: false; errors: string[] };

class Problems {
  readonly list: string[] = [];
  add(text: string): void {
    if (this.list.length < CARD_LIMITS.maxProblems) this.list.push(text);
  }
}

function checkText(
  obj: JsonRecord,
  name: string,
  max: number,
  required: boolean,
  at: string,
  problems: Problems,
): string | undefined {
  const value = obj[name];
  if (value === undefined || value === null) {
    if (required) problems.add(`${at}: missing`);
    return undefined;
  }
  if (typeof value !== "string") {
    problems.add(`${at}: expected string`);
    return undefined;
  }
  const text = collapse(value);
  if (!text) {
    if (required) problems.add(`${at}: expected a non-empty string`);
    return undefined;
  }
  const length = textLength(text);
  if (length > max) {
    problems.add(`${at}: at most ${max} characters (got ${length}) — shorten it`);
    return undefined;
  }
  return text;
}

function checkNumber(
  value: unknown,
  at: string,
  opts: { min: number; max: number; integer?: boolean; required: boolean },
  problems: Problems,
): number | undefined {
  if (value === undefined || value === null) {
    if (opts.required) problems.add(`${at}: missing`);
    return undefined;
  }
  if (typeof value !== "number" || !Number.isFinite(value)) {
    problems.add(`${at}: expected number`);
    return undefined;
  }
  if (opts.integer && !Number.isInteger(value)) {
    problems.add(`${at}: expected an integer`);
    return undefined;
  }
  if (value < opts.min) {
    problems.add(`${at}: expected ≥ ${opts.min}`);
    return undefined;
  }
  if (value > opts.max) {
    problems.add(`${at}: expected ≤ ${opts.max}`);
    return undefined;
  }
  return value;
}

function checkList(
  value: unknown,
  at: string,
  [min, max, itemMax]: readonly [number, number, number],
  problems: Problems,
): string[] | undefined {
  if (value === undefined || value === null) {
    problems.add(`${at}: missing`);
    return undefined;
  }
  if (!Array.isArray(value)) {
    problems.add(`${at}: expected array`);
    return undefined;
  }
  if (value.length < min || value.length > max) {
    problems.add(`${at}: expected ${min}–${max} items (got ${value.length})`);
    return undefined;
  }
  const items: string[] = [];
  value.forEach((item, i) => {
    const text = checkText({ v: item }, "v", itemMax, true, `${at}[${i}]`, problems);
    if (text !== undefined) items.push(text);
  });
  return items.length === value.length ? items : undefined;
}

function checkChoice<T extends string>(
  value: unknown,
  at: string,
  choices: readonly T[],
  problems: Problems,
): T | undefined {
  if (value === undefined || value === null) return undefined;
  if (typeof value !== "string" || !choices.includes(value as T)) {
    problems.add(`${at}: expected one of ${choices.join(", ")}`);
    return undefined;
  }
  return value as T;
}

/**
 * Checks a card description at `path` ("$" for an AI answer): an object with a known template
 * (one of `allowed` when given), its fields within their limits. Strings have runs of blanks
 * collapsed; at most 20 problems are listed.
 */
export function checkCardSpec(
  value: unknown,
  path = "$",
  allowed?: readonly CardTemplate[],
): CardCheck {
  const problems = new Problems();
  if (!isJsonRecord(value)) return { ok: false, errors: [`${path}: expected object`] };
  const template = value.template;
  if (typeof template !== "string" || !CARD_TEMPLATES.includes(template as CardTemplate)) {
    return {
      ok: false,
      errors: [`${path}.template: expected one of ${CARD_TEMPLATES.join(", ")}`],
    };
  }
  const t = template as CardTemplate;
  if (allowed && allowed.length > 0 && !allowed.includes(t)) {
    problems.add(`${path}.template: must be one of ${allowed.join(", ")}`);
  }
  const out: JsonRecord = { template: t };

  const duration =
    value.durationSec === undefined || value.durationSec === null
      ? CARD_LIMITS.defaultSec
      : checkNumber(
          value.durationSec,
          `${path}.durationSec`,
          { min: CARD_LIMITS.minSec, max: CARD_LIMITS.maxSec, required: true },
          problems,
        );
  if (duration !== undefined) out.durationSec = round2(duration);
  out.tone = checkChoice(value.tone, `${path}.tone`, CARD_TONES, problems) ?? "auto";
  if (value.emphasis !== undefined && value.emphasis !== null) {
    if (!Array.isArray(value.emphasis)) problems.add(`${path}.emphasis: expected array`);
    else if (value.emphasis.length > CARD_LIMITS.emphasisWords) {
      problems.add(
        `${path}.emphasis: expected 0–${CARD_LIMITS.emphasisWords} items (got ${value.emphasis.length})`,
      );
    } else {
      const words: string[] = [];
      value.emphasis.forEach((word, i) => {
        const text = checkText(
          { v: word },
          "v",
          CARD_LIMITS.emphasisChars,
          true,
          `${path}.emphasis[${i}]`,
          problems,
        );
        if (text !== undefined) words.push(text);
      });
      if (words.length) out.emphasis = words;
    }
  }

  for (const [name, max, required] of TEXT_FIELDS[t]) {
    const text = checkText(value, name, max, required, `${path}.${name}`, problems);
    if (text !== undefined) out[name] = text;
  }
  const list = LIST_FIELDS[t];
  if (list) {
    const [name, min, max, itemMax] = list;
    const items = checkList(value[name], `${path}.${name}`, [min, max, itemMax], problems);
    if (items) out[name] = items;
  }

  if (t === "stat") {
    const v = checkNumber(
      value.value,
      `${path}.value`,
      { min: -CARD_LIMITS.statMax, max: CARD_LIMITS.statMax, required: true },
      problems,
    );
    if (v !== undefined) out.value = v;
    const d = checkNumber(
      value.decimals,
      `${path}.decimals`,
      { min: 0, max: 2, integer: true, required: false },
      problems,
    );
    if (d !== undefined) out.decimals = d;
  } else if (t === "compare") {
    for (const side of ["left", "right"] as const) {
      const at = `${path}.${side}`;
      const raw = value[side];
      if (!isJsonRecord(raw)) {
        problems.add(`${at}: expected object { title, points }`);
        continue;
      }
      const title = checkText(raw, "title", SIDE_TITLE_MAX, true, `${at}.title`, problems);
      const points = checkList(raw.points, `${at}.points`, SIDE_POINTS, problems);
      if (title !== undefined && points) out[side] = { title, points };
    }
    const winner = checkChoice(
      value.winner,
      `${path}.winner`,
      ["left", "right"] as const,
      problems,
    );
    if (winner) out.winner = winner;
  } else if (t === "bar-chart") {
    const at = `${path}.bars`;
    const raw = value.bars;
    if (!Array.isArray(raw))
      problems.add(raw === undefined ? `${at}: missing` : `${at}: expected array`);
    else if (raw.length < BARS[0] || raw.length > BARS[1]) {
      problems.add(`${at}: expected ${BARS[0]}–${BARS[1]} items (got ${raw.length})`);
    } else {
      const bars: Bar[] = [];
      raw.forEach((bar, i) => {
        const bat = `${at}[${i}]`;
        if (!isJsonRecord(bar)) {
          problems.add(`${bat}: expected object { label, value }`);
          return;
        }
        const label = checkText(bar, "label", BAR_LABEL_MAX, true, `${bat}.label`, problems);
        const v = checkNumber(
          bar.value,
          `${bat}.value`,
          { min: 0, max: CARD_LIMITS.statMax, required: true },
          problems,
        );
        if (label !== undefined && v !== undefined) bars.push({ label, value: v });
      });
      if (bars.length === raw.length) {
        if (!bars.some((b) => b.value > 0)) problems.add(`${at}: at least one value must be > 0`);
        out.bars = bars;
        if (value.highlight !== undefined && value.highlight !== null) {
          const h = value.highlight;
          if (typeof h !== "number" || !Number.isInteger(h) || h < 0 || h >= bars.length) {
            problems.add(`${path}.highlight: must be a bar index (0–${bars.length - 1})`);
          } else out.highlight = h;
        }
      }
    }
  } else if (t === "cta") {
    if (value.showLogo !== undefined && value.showLogo !== null) {
      if (typeof value.showLogo !== "boolean") problems.add(`${path}.showLogo: expected boolean`);
      else out.showLogo = value.showLogo;
    }
  }

  if (problems.list.length) return { ok: false, errors: problems.list };
  // Built field by field from the template's tables, each required field checked present.
  return { ok: true, spec: out as CardSpec };
}

const LEADING_VOWEL = /[\u0E40-\u0E44]$/;

/**
 * Text cut to `limit` visible characters: cut one short of the limit at a character boundary
 * that does not end in a Thai leading vowel, then back to the last blank beyond 60 % of the
 * limit when there is one, with "…" added. Text within the limit is returned as it is.
 */
export function shortenText(text: string, limit: number): string {
  const clean = collapse(text);
  if (textLength(clean) <= limit) return clean;
  const segmenter = new Intl.Segmenter("th", { granularity: "grapheme" });
  let kept = "";
  for (const { segment } of segmenter.segment(clean)) {
    if (textLength(kept + segment) > limit - 1) break;
    kept += segment;
  }
  while (LEADING_VOWEL.test(kept)) kept = kept.slice(0, -1);
  const blank = kept.lastIndexOf(" ");
  if (blank > 0 && textLength(kept.slice(0, blank)) > 0.6 * limit) kept = kept.slice(0, blank);
  return `${kept.trimEnd()}…`;
}

function clampNumber(value: unknown, min: number, max: number): number | undefined {
  if (typeof value !== "number" || !Number.isFinite(value)) return undefined;
  return Math.min(max, Math.max(min, value));
}

/**
 * A stored card description repaired: strings shortened, numbers clamped, lists cut to their
 * maximum, unusable bars dropped; then checked. Nothing when it still does not pass.
 */
export function normalizeCardSpec(value: unknown): CardSpec | undefined {
  if (!isJsonRecord(value)) return undefined;
  const t = value.template as CardTemplate;
  if (!CARD_TEMPLATES.includes(t)) return undefined;
  const fixed: JsonRecord = { ...value };
  const text = (v: unknown, max: number): unknown =>
    typeof v === "string" ? shortenText(v, max) : v;
  for (const [name, max] of TEXT_FIELDS[t]) fixed[name] = text(value[name], max);
  const list = LIST_FIELDS[t];
  if (list && Array.isArray(value[list[0]])) {
    fixed[list[0]] = (value[list[0]] as unknown[]).slice(0, list[2]).map((v) => text(v, list[3]));
  }
  if (value.durationSec !== undefined) {
    fixed.durationSec = clampNumber(value.durationSec, CARD_LIMITS.minSec, CARD_LIMITS.maxSec);
  }
  if (Array.isArray(value.emphasis)) {
    fixed.emphasis = value.emphasis
      .slice(0, CARD_LIMITS.emphasisWords)
      .map((v) => text(v, CARD_LIMITS.emphasisChars));
  }
  if (t === "stat") {
    fixed.value = clampNumber(value.value, -CARD_LIMITS.statMax, CARD_LIMITS.statMax);
    if (value.decimals !== undefined) {
      const d = clampNumber(value.decimals, 0, 2);
      fixed.decimals = d === undefined ? undefined : Math.round(d);
    }
  }
  if (t === "compare") {
    for (const side of ["left", "right"] as const) {
      const raw = value[side];
      if (!isJsonRecord(raw)) continue;
      fixed[side] = {
        title: text(raw.title, SIDE_TITLE_MAX),
        points: Array.isArray(raw.points)
          ? raw.points.slice(0, SIDE_POINTS[1]).map((p) => text(p, SIDE_POINTS[2]))
          : raw.points,
      };
    }
  }
  if (t === "bar-chart" && Array.isArray(value.bars)) {
    fixed.bars = value.bars
      .filter(
        (b): b is JsonRecord =>
          isJsonRecord(b) &&
          typeof b.label === "string" &&
          b.label.trim() !== "" &&
          typeof b.value === "number" &&
          Number.isFinite(b.value),
      )
      .slice(0, BARS[1])
      .map((b) => ({
        label: shortenText(b.label as string, BAR_LABEL_MAX),
        value: clampNumber(b.value, 0, CARD_LIMITS.statMax)!,
      }));
    const bars = fixed.bars as Bar[];
    if (typeof value.highlight === "number" && !(value.highlight < bars.length)) {
      delete fixed.highlight;
    }
  }
  const checked = checkCardSpec(fixed);
  return checked.ok ? checked.spec : undefined;
}

/** The card of a line that could not be designed: a title card of the line, for its duration. */
export function fallbackCardSpec(line: string, seconds: number): CardSpec {
  const duration = Number.isFinite(seconds)
    ? Math.min(CARD_LIMITS.maxSec, Math.max(CARD_LIMITS.minSec, round2(seconds)))
    : CARD_LIMITS.defaultSec;
  const title = shortenText(line, 60) || thEdit.cards.templates.title.label;
  return { template: "title", title, durationSec: duration, tone: "auto" };
}

/** A filled-in description of each template, for previews and pickers. */
export function sampleCardSpec(template: CardTemplate): CardSpec {
  const seconds = CARD_TEMPLATE_INFO[template].seconds;
  const s = thEdit.cards.samples;
  const base = { durationSec: seconds, tone: "auto" as const };
  switch (template) {
    case "title":
      return { ...base, template, kicker: s.kicker, title: s.title, subtitle: s.subtitle };
    case "stat":
      return { ...base, template, value: 87, suffix: "%", label: s.statLabel, note: s.statNote };
    case "bullets":
      return { ...base, template, title: s.listTitle, items: [...s.items] };
    case "quote":
      return { ...base, template, quote: s.quote, author: s.author, role: s.role };
    case "compare":
      return {
        ...base,
        template,
        left: { title: s.leftTitle, points: [...s.leftPoints] },
        right: { title: s.rightTitle, points: [...s.rightPoints] },
        winner: "right",
        verdict: s.verdict,
      };
    case "steps":
      return { ...base, template, title: s.stepsTitle, steps: [...s.steps] };
    case "bar-chart":
      return {
        ...base,
        template,
        title: s.chartTitle,
        unit: "%",
        bars: s.bars.map(([label, value]) => ({ label, value })),
      };
    case "cta":
      return { ...base, template, headline: s.headline, action: s.action, showLogo: true };
    case "lower-third":
      return { ...base, template, name: s.name, role: s.nameRole };
  }
}

/** A graphic card of a clip: shown in a scene from its offset. */
export interface ClipCard {
  id: string;
  sceneId: string;
  offsetSec: number;
  spec: CardSpec;
  fallback?: boolean;
}

/** A scene's span on the output timeline. */
export interface SceneSpan {
  sceneId: string;
  start: number;
  end: number;
}

export interface TimedCard {
  card: ClipCard;
  start: number;
  duration: number;
  overlay: boolean;
}

const round3 = (x: number): number => Math.round(x * 1000) / 1000;
const MIN_CARD_SEC = 0.2;

/** A stored card list read: entries with an id, a scene and a spec that passes. */
export function clipCards(value: readonly CardRecord[] | undefined): ClipCard[] {
  const out: ClipCard[] = [];
  for (const raw of value ?? []) {
    const spec = normalizeCardSpec(raw.spec);
    if (!spec) continue;
    const card: ClipCard = {
      id: raw.id,
      sceneId: raw.sceneId,
      offsetSec: Math.max(0, raw.offsetSec ?? 0),
      spec,
    };
    if (raw.fallback === true) card.fallback = true;
    out.push(card);
  }
  return out;
}

/**
 * Cards on the output timeline: from their scene's start plus their offset, for their duration,
 * ending at the scene's end or the clip's at the latest; cards under 0.2 s are dropped; sorted by
 * start, full-screen cards before overlays at the same start.
 */
export function placeCards(
  cards: readonly ClipCard[],
  scenes: readonly SceneSpan[],
  totalSec: number,
): TimedCard[] {
  const out: TimedCard[] = [];
  for (const card of cards) {
    const scene = scenes.find((s) => s.sceneId === card.sceneId);
    if (!scene) continue;
    const start = round3(scene.start + Math.max(0, card.offsetSec));
    const end = Math.min(start + card.spec.durationSec, scene.end, totalSec);
    const duration = round3(end - start);
    if (duration < MIN_CARD_SEC) continue;
    out.push({ card, start, duration, overlay: CARD_TEMPLATE_INFO[card.spec.template].overlay });
  }
  return out.sort((a, b) => a.start - b.start || Number(a.overlay) - Number(b.overlay));
}

/** A rendered card as a b-roll layer of the edit list: the card's video over its time. */
export interface CardOverlay {
  file: string;
  startInOutput: number;
  duration: number;
  kind: "broll";
}

/** The timed cards whose video was rendered, as `broll` overlays (files by card id). */
export function cardOverlays(
  timed: readonly TimedCard[],
  files: Readonly<Record<string, string | undefined>>,
): CardOverlay[] {
  const out: CardOverlay[] = [];
  for (const t of timed) {
    const file = files[t.card.id];
    if (file) out.push({ file, startInOutput: t.start, duration: t.duration, kind: "broll" });
  }
  return out;
}
