// @vitest-environment node
// Screens change the project only through their edit hooks (`use…Edits`), which bind the flow's
// named operations to the store with their undo labels and keys. A screen that rewrites the
// project itself grows its own copy of an edit (three hand-written clip rewrites drifted apart
// before), and its change escapes the operations' tests.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { basename, join, relative } from "node:path";
import { describe, expect, it } from "vitest";

const SCREENS = __dirname;
const SRC = join(__dirname, "..");

function screenFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return screenFiles(path);
    return /\.tsx?$/.test(name) && !/\.test(-d)?\.tsx?$/.test(name) ? [path] : [];
  });
}

describe("screen edits", () => {
  it("change the project only inside use…Edits hooks", () => {
    const found = screenFiles(SCREENS)
      .filter((file) => !/^use[A-Z]\w*Edits\.tsx?$/.test(basename(file)))
      .flatMap((file) =>
        readFileSync(file, "utf8")
          .split("\n")
          .flatMap((line, i) =>
            /\bupdateProject\s*\(/.test(line) ? [`${relative(SRC, file)}:${i + 1}`] : [],
          ),
      );
    expect(found).toEqual([]);
  });
});
