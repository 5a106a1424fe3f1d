// @vitest-environment node
// A text the page stores or sends is cut at its limit by whole characters (`cutToLimit`,
// `cutEndToLimit`, `ellipsize`), never by `slice`: a UTF-16 cut can leave half of a surrogate pair,
// which the back end refuses in every JSON body (a project holding one is never saved again), and
// a cut of the code points (`[...text].slice`) splits a Thai letter from its marks or an emoji
// family into faces. This check finds the cuts of text at a limit in the page's sources.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { isTestFile, sourceFiles, sourceName } from "./sources.test-util";

/** An end that reads as a limit: a number, a constant, a limits record's field or a limit name. */
const LIMIT =
  /^-?(?:[2-9]|\d[\d_]+|[A-Z][A-Z0-9_]*|[\w.]*\.[a-z]\w*(?:Max|Chars|Limit)|L\.\w+|max|limit)$/;

/** A receiver that is text by its look: a text method's result, a template, or a text's name. */
const TEXT =
  /(?:\.(?:trim|trimEnd|trimStart|toLowerCase|toUpperCase|join|replace|replaceAll)\((?:[^()]|\([^()]*\))*\)|`|\b(?:text|note|prompt|guidance|beat|title|name|message|reason|line|source|previousSource|whole|body|quote|query|label|caption|said|script|answer|summary|description|detail|hint|css))$/s;

/** Cuts that are not of text at a limit, each with why. */
const ALLOWED: Record<string, string> = {
  // The cut itself and the field edit built on it.
  "lib/thai/graphemes.ts: before.slice(0, start)": "the text before an edit, whole code points",
  // Two texts compared code point by code point: their common start, not a limit.
  "lib/thai/retakes.ts: ca.slice(0, n)": "common start of two texts",
  "lib/thai/retakes.ts: b.slice(0, k)": "common start of two texts",
  // Lists of whole characters (`graphemes`): the cut is between clusters already.
  "lib/writing/voiceover.ts: chars.slice(0, i + 1)": "grapheme clusters",
  "lib/writing/voiceover.ts: chars.slice(0, cut)": "grapheme clusters",
  "lib/review/suggest.ts: chars.slice(0, QUOTE_CHARS)": "grapheme clusters",
  // ASCII by construction.
  'bridge/jobs.ts: uuid().replaceAll("-", "").slice(0, 16)': "hexadecimal digits",
  'flow/voiceoverRules.ts: `${clipId}_${sceneId}`.replace(/[^A-Za-z0-9_-]/gu, "_").slice(0, 48)':
    "a file name of ASCII letters",
};

interface Cut {
  where: string;
  expression: string;
}

/** The expression a method is called on, read back from `end` (the dot before the method). */
function receiverBefore(text: string, end: number): string {
  let at = end;
  let depth = 0;
  while (at > 0) {
    const c = text[at - 1]!;
    if (c === ")" || c === "]" || c === "}") depth++;
    else if (c === "(" || c === "[" || c === "{") {
      if (depth === 0) break;
      depth--;
    } else if (depth === 0 && /\s/.test(c)) {
      // A chain broken over lines: `x\n  .trim()\n  .slice(…)`.
      const rest = text.slice(0, at).trimEnd();
      if (text.slice(rest.length, end).trimStart().startsWith(".") && /[\w)\]]$/.test(rest)) {
        at = rest.length;
        continue;
      }
      break;
    } else if (depth === 0 && /[=,;:?!&|+<>]/.test(c)) break;
    at--;
  }
  return text.slice(at, end).trim();
}

/** Every cut of text at a limit in one source. */
export function cutsIn(name: string, text: string): Cut[] {
  const found: Cut[] = [];
  const lineOf = (at: number) => text.slice(0, at).split("\n").length;
  for (const m of text.matchAll(/\.\s*(substring|substr)\(/g)) {
    found.push({ where: `${name}:${lineOf(m.index)}`, expression: m[0] });
  }
  for (const m of text.matchAll(/\.(slice)\(\s*(?:0\s*,\s*([^(),]+?)|(-[^(),]+?))\s*\)/g)) {
    const end = (m[2] ?? m[3] ?? "").trim();
    const receiver = receiverBefore(text, m.index);
    const after = text.slice(m.index + m[0].length);
    // A list of code points: `[...text]`, `Array.from(text)` or a cut joined back into text.
    const points =
      /^(?:\[\.\.\.(?!new\b)[^,\]]+\]|Array\.from\([^,]+\))$/s.test(receiver) ||
      /^\s*\.join\(""\)/.test(after);
    if (!points && !(LIMIT.test(end) && TEXT.test(receiver))) continue;
    const expression = `${receiver}${m[0]}`.replace(/\s+/g, " ").replace(/\( /g, "(");
    const key = `${name}: ${expression}`;
    if (key in ALLOWED) continue;
    found.push({ where: `${name}:${lineOf(m.index)}`, expression });
  }
  return found;
}

describe("text cut at a limit", () => {
  it("is cut by whole characters everywhere in the page", () => {
    const found = sourceFiles()
      .filter((path) => !isTestFile(path))
      .flatMap((path) => cutsIn(sourceName(path), readFileSync(path, "utf8")))
      .map((cut) => `${cut.where} ${cut.expression}`);
    expect(found).toEqual([]);
  });

  it.each([
    ["a UTF-16 cut of a beat", "const b = beat.trim().slice(0, MAX_TYPED_BEAT);", true],
    ["a code-point cut", "const t = [...text].slice(0, 40).join('');", true],
    ["a code-point cut over lines", 'Array.from(name)\n    .slice(0, 30)\n    .join("");', true],
    ["a kept list of code points", 'chars.slice(0, max).join("")', true],
    ["the end of a log", "report.detail = shown.detail.slice(-MAX_DETAIL_CHARS);", true],
    ["a substring", "name.substring(0, 3)", true],
    ["a list cut", "const shown = options.slice(0, MAX_SHOWN);", false],
    ["a text cut where a search found", "return text.slice(0, match.index);", false],
    ["a known last character dropped", 'if (body.endsWith(",")) body = body.slice(0, -1);', false],
    ["a list of words cut", 'input.words.filter((w) => w.trim() !== "").slice(0, 5)', false],
    ["the cut helper", "cutToLimit(beat.trim(), MAX_TYPED_BEAT)", false],
  ])("finds %s: %s", (_name, source, flagged) => {
    expect(cutsIn("x.ts", source).length > 0).toBe(flagged);
  });
});
