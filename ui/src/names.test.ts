// @vitest-environment node
// The generated typings name the records the back end reads and writes; a hand-written interface
// of the same name elsewhere is another shape under that name, and a reader takes one for the
// other. Types made from a generated record (narrowed, picked) may keep its name.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { isTestFile, SRC, sourceFiles, sourceName } from "./sources.test-util";

describe("the page's own interfaces", () => {
  it("take no name of a generated record", () => {
    const generated = new Set(
      [
        ...readFileSync(join(SRC, "bridge/commands.gen.ts"), "utf8").matchAll(
          /^export (?:interface|type) (\w+)/gm,
        ),
      ].map((match) => match[1]),
    );
    const found = sourceFiles()
      .filter((path) => !isTestFile(path) && !path.endsWith(".gen.ts"))
      .flatMap((path) =>
        [...readFileSync(path, "utf8").matchAll(/^\s*(?:export\s+)?interface\s+(\w+)/gm)]
          .filter((match) => generated.has(match[1]!))
          .map((match) => `${sourceName(path)}: ${match[1]}`),
      );
    expect(found).toEqual([]);
  });
});
