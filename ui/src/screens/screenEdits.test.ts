// @vitest-environment node
// The page above the flow changes a project or a channel only through the edit hooks
// (`use…Edits`), which bind the flow's named operations to the store with their undo labels and
// keys. A screen, a route or a page-level rule that rewrites the record itself grows its own copy
// of an edit (three hand-written clip rewrites drifted apart before, and two copies of the
// channel's sound-settings merge after them), and its change escapes the operations' tests.
import { readFileSync } from "node:fs";
import { basename, join } from "node:path";
import { describe, expect, it } from "vitest";
import { isTestFile, SRC, sourceFiles, sourceName } from "../sources.test-util";

const FOLDERS = ["screens", "app", "root"];
const isEditHook = (file: string) => /^use[A-Z]\w*Edits\.tsx?$/.test(basename(file));

describe("screen edits", () => {
  it("change projects and channels only inside use…Edits hooks", () => {
    const found = FOLDERS.flatMap((folder) => sourceFiles(join(SRC, folder)))
      .filter((file) => !isTestFile(file) && !isEditHook(file))
      .flatMap((file) =>
        readFileSync(file, "utf8")
          .split("\n")
          .flatMap((line, i) =>
            /\bupdate(Project|Channel)\s*\(/.test(line) ? [`${sourceName(file)}:${i + 1}`] : [],
          ),
      );
    expect(found).toEqual([]);
  });
});
