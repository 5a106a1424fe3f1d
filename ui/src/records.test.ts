// @vitest-environment node
// "Is this a JSON object" has one answer on the page, `isJsonRecord` of lib/json/record.ts, and
// its type one name, `JsonRecord`: private copies drift apart (one lets arrays through, another
// null) and a reader then takes a list for a record.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { isTestFile, sourceFiles, sourceName } from "./sources.test-util";

const HOME = "lib/json/record.ts";

/** The lines of a source that declare a record type or a record test of their own. */
function recordCopies(text: string): number[] {
  return text
    .split("\n")
    .flatMap((line, i) =>
      /^\s*(?:export\s+)?type\s+\w+\s*=\s*Record<string,\s*unknown>\s*;/.test(line) ||
      /\b(?:function|const|let|var)\s+(?:isRecord|isObject|isPlainObject|isPlain|isJsonRecord|asRecord)\b/.test(
        line,
      )
        ? [i + 1]
        : [],
    );
}

describe("the page's record test", () => {
  it("finds each form a copy takes", () => {
    const planted = [
      "type Rec = Record<string, unknown>;",
      "export type Doc = Record<string,unknown>;",
      "const isRecord = (v: unknown): v is Rec => typeof v === 'object';",
      "export function isObject(value: unknown) {",
      "function isPlainObject(value: unknown) {",
      "const isPlain = (v: unknown) => true;",
      "type Scene = Record<string, unknown> & { id: string };",
      "const record = isJsonRecord(value) ? value : {};",
      "export type Open = JsonRecord;",
    ].join("\n");
    expect(recordCopies(planted)).toEqual([1, 2, 3, 4, 5, 6]);
  });

  it("lives in one module", () => {
    const found = sourceFiles()
      .filter((path) => !isTestFile(path) && sourceName(path) !== HOME)
      .flatMap((path) =>
        recordCopies(readFileSync(path, "utf8")).map((line) => `${sourceName(path)}:${line}`),
      );
    expect(found).toEqual([]);
  });
});
