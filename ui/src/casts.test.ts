// @vitest-environment node
// `as unknown as` tells the compiler a value is of a type it cannot see to be: outside the
// bridge, where the page meets the shell's window object, every value's type is known or checked
// by the decoder that reads it, so no module of the page needs one.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { isTestFile, sourceFiles, sourceName } from "./sources.test-util";

describe("the page's casts", () => {
  it("never go through unknown outside the bridge", () => {
    const found = sourceFiles()
      .filter((path) => !isTestFile(path) && !sourceName(path).startsWith("bridge/"))
      .flatMap((path) =>
        readFileSync(path, "utf8")
          .split("\n")
          .flatMap((line, i) =>
            /\bas\s+unknown\s+as\b/.test(line) ? [`${sourceName(path)}:${i + 1}`] : [],
          ),
      );
    expect(found).toEqual([]);
  });
});
