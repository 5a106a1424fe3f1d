// @vitest-environment node
// Every schema runs without eval: zod is imported through bridge/zod.ts only, which turns its
// compiled parsers off (the page's content security policy would report them).
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";
import { z } from "./zod";

const SRC = join(__dirname, "..");

function sourceFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.(ts|tsx)$/.test(name) ? [path] : [];
  });
}

describe("zod", () => {
  it("is configured without eval", () => {
    expect(z.config().jitless).toBe(true);
  });

  it("is imported through bridge/zod.ts only", () => {
    const offenders = sourceFiles(SRC)
      .filter((path) => relative(SRC, path) !== "bridge/zod.ts")
      .filter((path) => /from\s+["']zod(\/[^"']*)?["']/.test(readFileSync(path, "utf8")))
      .map((path) => relative(SRC, path));
    expect(offenders).toEqual([]);
  });
});
