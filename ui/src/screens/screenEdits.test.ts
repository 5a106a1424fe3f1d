// @vitest-environment node
// Screens change the project only through their edit hooks (`use…Edits`), which bind the flow's
// named operations to the store with their undo labels and keys. A screen that rewrites the
// project itself grows its own copy of an edit (three hand-written clip rewrites drifted apart
// before), and its change escapes the operations' tests.
import { readFileSync } from "node:fs";
import { basename } from "node:path";
import { describe, expect, it } from "vitest";
import { isTestFile, sourceFiles, sourceName } from "../sources.test-util";

describe("screen edits", () => {
  it("change the project only inside use…Edits hooks", () => {
    const found = sourceFiles(__dirname)
      .filter((file) => !isTestFile(file) && !/^use[A-Z]\w*Edits\.tsx?$/.test(basename(file)))
      .flatMap((file) =>
        readFileSync(file, "utf8")
          .split("\n")
          .flatMap((line, i) =>
            /\bupdateProject\s*\(/.test(line) ? [`${sourceName(file)}:${i + 1}`] : [],
          ),
      );
    expect(found).toEqual([]);
  });
});
