// Search ladders for stock pictures: named things in a line, and the searches from the most
// specific (naming the thing) to the most generic (mood or setting).
import { cutToLimit } from "../thai/graphemes";
import { hasThai } from "./words";

export type SearchLevel = "specific" | "semi" | "generic";

export const SEARCH_LEVEL_LABELS: Readonly<Record<SearchLevel, string>> = {
  specific: "ตรงชื่อ",
  semi: "ใกล้เคียง",
  generic: "ทั่วไป",
};

export type EntityType =
  "brand" | "product" | "model" | "person" | "place" | "org" | "event" | "other";

export interface PlanEntity {
  name: string;
  type: EntityType;
}

export interface LadderRung {
  query: string;
  level: SearchLevel;
}

/** How to find pictures for one line; the AI planner writes these, `planFromLine` guesses them. */
export interface BrollPlan {
  entities: PlanEntity[];
  /** Short English description of what the picture has to show, or "". */
  mustShow: string;
  ladder: LadderRung[];
  byAi: boolean;
  ownClipId?: string;
  ownWhy?: string;
}

const MAX_ENTITIES = 4;
const MAX_ENTITY_CHARS = 40;
const MAX_PER_LEVEL = 2;
const MAX_RUNGS = 5;
const MAX_QUERY_WORDS = 6;
const MAX_QUERY_CHARS = 60;

const STOP_WORDS = new Set(
  (
    "a an the and or but of in on at to for from by with as is are was were be been it its this " +
    "that these those my your our their his her we you they i me he she how what why when where " +
    "who which do does did not no yes so if then than just very more most all any some can will " +
    "would should could about into over after before up down out new top best"
  ).split(" "),
);

/** Capitalised words that are labels or everyday abbreviations, not names. */
const NOT_NAMES = new Set(
  (
    "ai ok okay diy tv hook cta pov vs faq tip tips fyi asap etc diy usb pdf app apps vdo " +
    "clip video intro outro live vlog review update news sale promo step part day week"
  ).split(" "),
);

// Latin words: letters and digits, joined inside by ' ’ & + . -
const LATIN_WORD = /[A-Za-z0-9]+(?:['’&+.-][A-Za-z0-9]+)*/gu;

/** Capitalised or digit-bearing, not a stop word, and more than a lone letter. */
const isNameLike = (word: string): boolean =>
  (/[A-Z]/u.test(word) || /[0-9]/u.test(word)) &&
  !STOP_WORDS.has(word.toLowerCase()) &&
  (word.length >= 2 || /[0-9]/u.test(word));

function cutAtWord(text: string, max: number): string {
  if (text.length <= max) return text;
  const cut = cutToLimit(text, max);
  const space = cut.lastIndexOf(" ");
  return (space > 0 ? cut.slice(0, space) : cut).trim();
}

/** Whether a name can stand as a named thing for searching and vetting. */
export function isEntityName(name: string): boolean {
  const text = name.replace(/\s+/gu, " ").trim();
  if (text === "" || text.length > MAX_ENTITY_CHARS) return false;
  if (/^[0-9\s.,:%-]+$/u.test(text)) return false;
  const letters = text.replace(/[^\p{L}\p{N}]/gu, "");
  if (Array.from(letters).length < 2) return false;
  return !NOT_NAMES.has(text.toLowerCase());
}

/**
 * Named things in Latin script: runs of capitalised or digit-bearing words, split at stop words
 * and at anything that is not a plain space (Thai text, punctuation). At most four.
 */
export function extractEntities(...texts: (string | undefined)[]): string[] {
  const found: string[] = [];
  const seen = new Set<string>();
  const push = (run: string[]): void => {
    const name = cutAtWord(run.join(" "), MAX_ENTITY_CHARS);
    const key = name.toLowerCase();
    if (found.length < MAX_ENTITIES && isEntityName(name) && !seen.has(key)) {
      seen.add(key);
      found.push(name);
    }
  };
  for (const text of texts) {
    if (!text) continue;
    let run: string[] = [];
    let runEnd = -1;
    for (const match of text.matchAll(LATIN_WORD)) {
      const word = match[0];
      const start = match.index ?? 0;
      const joined = runEnd >= 0 && /^ +$/u.test(text.slice(runEnd, start));
      if (!joined && run.length > 0) {
        push(run);
        run = [];
      }
      if (isNameLike(word)) {
        run.push(word);
        runEnd = start + word.length;
      } else {
        if (run.length > 0) push(run);
        run = [];
        runEnd = -1;
      }
    }
    if (run.length > 0) push(run);
  }
  return found;
}

/** Thai and punctuation removed, at most six words and 60 characters. */
export function cleanQuery(query: string): string {
  const words = query
    .replace(/[\u0E00-\u0E7F]+/gu, " ")
    .replace(/[^\p{L}\p{N}\s]+/gu, " ")
    .split(/\s+/u)
    .filter((word) => word !== "")
    .slice(0, MAX_QUERY_WORDS);
  return cutAtWord(words.join(" "), MAX_QUERY_CHARS);
}

export interface LadderInput {
  query?: string;
  keyword?: string;
  entities?: readonly string[];
  specific?: readonly string[];
  semi?: readonly string[];
  generic?: readonly string[];
}

/** The searches in the order to try: specific, semi-specific, generic; at most five. */
export function buildQueryLadder(input: LadderInput): LadderRung[] {
  const query = cleanQuery(input.query ?? "");
  const entities = (input.entities ?? []).map(cleanQuery).filter((name) => name !== "");
  const levels: Record<SearchLevel, string[]> = { specific: [], semi: [], generic: [] };
  const seen = new Set<string>();
  const add = (level: SearchLevel, raw: string | undefined): void => {
    const text = cleanQuery(raw ?? "");
    const key = text.toLowerCase();
    if (text === "" || seen.has(key) || levels[level].length >= MAX_PER_LEVEL) return;
    seen.add(key);
    levels[level].push(text);
  };

  if (input.specific && input.specific.length > 0) {
    for (const text of input.specific) add("specific", text);
  } else if (entities.length > 0) {
    const named = entities.slice(0, 2);
    const namedWords = new Set(named.join(" ").toLowerCase().split(" "));
    const others = query
      .split(" ")
      .filter((word) => word !== "" && !namedWords.has(word.toLowerCase()))
      .slice(0, 3);
    add("specific", [...named, ...others].join(" "));
    add("specific", entities[0]);
  }
  for (const text of input.semi ?? []) add("semi", text);
  for (const text of input.generic ?? []) add("generic", text);
  add("generic", query);
  if (input.keyword && !hasThai(input.keyword)) add("generic", input.keyword);

  const rungs: LadderRung[] = [];
  for (const level of ["specific", "semi", "generic"] as const) {
    for (const text of levels[level]) rungs.push({ query: text, level });
  }
  return rungs.slice(0, MAX_RUNGS);
}

/** What a found picture says about how it was found. */
export const foundText = (rung: LadderRung): string =>
  `เจอจากคำค้น "${rung.query}" (${SEARCH_LEVEL_LABELS[rung.level]})`;

/** A plan guessed from the line when the AI planner gave none. */
export function planFromLine(input: { line: string; keyword?: string; query?: string }): BrollPlan {
  const names = extractEntities(input.line, input.keyword);
  return {
    entities: names.map((name) => ({ name, type: "other" })),
    mustShow: "",
    ladder: buildQueryLadder({ query: input.query, keyword: input.keyword, entities: names }),
    byAi: false,
  };
}
