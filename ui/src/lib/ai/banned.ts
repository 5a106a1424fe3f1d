// Words the channel owner does not want to see, read out of free Thai or English rule text
// ("เชอ → เฌอ · ไม่ใช้คำว่า "ไล่ออก"", "ลูกค้า (ไม่ใช่ ลูกเพจ)", "avoid 'cheap'") so that tasks can
// check the AI's output against them.
import type { Channel, Clip, LearnedRule, Project } from "../project/types";
import { effectiveSettings } from "./effective";

const OPEN_QUOTES = `"'“‘«`;
const CLOSE_QUOTES = `"'”’»`;
const QUOTED = new RegExp(`[${OPEN_QUOTES}]([^${CLOSE_QUOTES}\\n]+)[${CLOSE_QUOTES}]`, "g");

/** Characters that end an unquoted word. */
const SEPARATOR = /[\s,;:·、/|()[\]{}.!?]/;

const PARENTHESISED = /\(\s*(?:ไม่ใช่|not\b)\s*([^()]*)\)/gi;
const INSTEAD_OF = new RegExp(
  `แทน(?:คำว่า)?\\s*(?:[${OPEN_QUOTES}]([^${CLOSE_QUOTES}\\n]+)[${CLOSE_QUOTES}]|([^\\s,;:·、/|()\\[\\]{}.!?${OPEN_QUOTES}]+))`,
  "g",
);
// Longer forms first, so "ห้ามใช้" is not read as "ห้าม" followed by "ใช้".
const NEGATION =
  /(ไม่ใช้|ห้ามใช้|อย่าใช้|ไม่ใช่|ไม่เขียน|ห้าม|\bavoid\b|\bdon['’]t use\b|\bdo not use\b|\bnever use\b|\bnot\b)\s*(?:คำว่า)?/i;

function unquote(text: string): string {
  return text.replace(new RegExp(`^[${OPEN_QUOTES}]+|[${CLOSE_QUOTES}]+$`, "g"), "").trim();
}

function quotedWords(text: string): string[] {
  return Array.from(text.matchAll(QUOTED), (match) => match[1].trim());
}

function firstWord(text: string): string {
  const rest = text.trimStart();
  let end = 0;
  while (end < rest.length && !SEPARATOR.test(rest[end])) end += 1;
  return unquote(rest.slice(0, end));
}

/** The banned terms of one rule text. */
export function bannedTermsOfText(text: string): string[] {
  const terms: string[] = [];
  // "(ไม่ใช่ เชอ, เฌอร์)": every word in the parentheses.
  for (const match of text.matchAll(PARENTHESISED)) {
    for (const word of match[1].split(/[,、/|]|\s+หรือ\s+|\s+or\s+/i)) terms.push(unquote(word));
  }
  // "ใช้ คุณ แทน เธอ": the word after "แทน".
  for (const match of text.matchAll(INSTEAD_OF)) terms.push((match[1] ?? match[2] ?? "").trim());
  // "ไม่ใช้คำว่า "ไล่ออก" · avoid 'cheap'": per piece, what follows the negation.
  for (const piece of text.split(/[·\n;]/)) {
    const negation = NEGATION.exec(piece);
    if (!negation) continue;
    const rest = piece.slice(negation.index + negation[0].length);
    const quoted = quotedWords(rest);
    if (quoted.length > 0) terms.push(...quoted);
    else terms.push(firstWord(rest));
  }
  return terms;
}

/** Banned terms from the banned-words text and the enabled learned rules, each once. */
export function bannedTerms(
  bannedWords: string,
  learnedRules: readonly Pick<LearnedRule, "text" | "enabled">[] = [],
): string[] {
  const texts = [
    bannedWords,
    ...learnedRules.filter((rule) => rule.enabled).map((rule) => rule.text),
  ];
  const terms = new Set<string>();
  for (const text of texts) {
    if (typeof text !== "string" || text.trim() === "") continue;
    for (const term of bannedTermsOfText(text)) if (term !== "") terms.add(term);
  }
  return [...terms];
}

/** The banned terms of a project (and clip) from its effective settings and its channel. */
export function projectBannedTerms(
  channel: Channel | null | undefined,
  project: Project | null | undefined,
  clip?: Clip | null,
): string[] {
  const settings = effectiveSettings(channel, project, clip);
  return bannedTerms(settings.bannedWords.value, channel?.learnedRules ?? []);
}

/** The first banned term that occurs in the text as a substring, if any. */
export function findBannedTerm(text: string, terms: readonly string[]): string | undefined {
  return terms.find((term) => term !== "" && text.includes(term));
}

export function containsBannedTerm(text: string, terms: readonly string[]): boolean {
  return findBannedTerm(text, terms) !== undefined;
}
