// @vitest-environment node
// A text field's own `maxLength` counts UTF-16 units and cuts inside a character (a Thai
// consonant keeps its place and loses its vowel and tone marks), so no field of the page may
// carry one: each keeps its limit in its change handler with `limitEdit`, which measures the edit
// against the text before it (cutting the whole new value would drop a full field's end, or put a
// tone mark typed at the limit on the consonant before).
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";

const SRC = join(__dirname, "..", "..");

function componentFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return componentFiles(path);
    return /\.tsx$/.test(name) && !/\.test\.tsx$/.test(name) ? [path] : [];
  });
}

describe("text field limits", () => {
  it("leaves no maxLength on a field of the page", () => {
    const found = componentFiles(SRC).flatMap((file) =>
      readFileSync(file, "utf8")
        .split("\n")
        .flatMap((line, i) =>
          /\bmaxLength\s*=\s*\{/.test(line) || /\bmaxlength\s*=\s*"/i.test(line)
            ? [`${relative(SRC, file)}:${i + 1}`]
            : [],
        ),
    );
    expect(found).toEqual([]);
  });

  it("measures every edit of a field against the text before it", () => {
    const found = componentFiles(SRC).flatMap((file) =>
      readFileSync(file, "utf8")
        .split("\n")
        .flatMap((line, i) =>
          /cutToLimit\(\s*(e|event)\.(current)?[tT]arget\.value/.test(line)
            ? [`${relative(SRC, file)}:${i + 1}`]
            : [],
        ),
    );
    expect(found).toEqual([]);
  });
});
