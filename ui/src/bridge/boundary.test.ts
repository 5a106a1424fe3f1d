// The bridge is the page's only door to the back end: no other module may touch the injected
// object or open a connection of its own.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";

const SRC = join(__dirname, "..");
const FORBIDDEN = [
  /__ZORVIK_INTERNALS__/,
  /\bINTERNALS_NAME\b/,
  /\bfetch\s*\(/,
  /\bXMLHttpRequest\b/,
  /\bEventSource\b/,
  /\bWebSocket\b/,
  /from\s+["'][^"']*bridge\/(internals|testhost|invoke|callbacks)["']/,
];

function sourceFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

describe("bridge boundary", () => {
  it("keeps every way to the back end inside src/bridge", () => {
    const outside = sourceFiles(SRC).filter(
      (path) => !relative(SRC, path).startsWith("bridge/") && relative(SRC, path) !== "main.tsx",
    );
    expect(outside.length).toBeGreaterThan(0);
    const offenders = outside.flatMap((path) => {
      const text = readFileSync(path, "utf8");
      return FORBIDDEN.filter((pattern) => pattern.test(text)).map(
        (pattern) => `${relative(SRC, path)}: ${pattern}`,
      );
    });
    expect(offenders).toEqual([]);
  });
});
