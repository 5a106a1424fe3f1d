// @vitest-environment node
// The bridge is the page's only door to the back end: no other module may touch the injected
// object, open a connection of its own, name a command, or get hold of the call function.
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
  /from\s+["'][^"']*bridge\/(internals|testhost|invoke|callbacks|connection|fake\/[^"']*)["']/,
];

function sourceFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

const outsideBridge = () =>
  sourceFiles(SRC).filter(
    (path) => !relative(SRC, path).startsWith("bridge/") && relative(SRC, path) !== "main.tsx",
  );

/** Every command the bridge knows: the members of the command list it is typed by. */
function commandNames(): string[] {
  const list = readFileSync(join(__dirname, "commands.gen.ts"), "utf8");
  const start = list.indexOf("{", list.indexOf("interface CommandArgs")) + 1;
  const names: string[] = [];
  let depth = 1;
  for (let i = start; i < list.length && depth > 0; i += 1) {
    if (list[i] === "{") depth += 1;
    else if (list[i] === "}") depth -= 1;
    else if (depth === 1) {
      const member = /^\s*"?([a-z][a-z0-9_]*)"?\??:/.exec(list.slice(i, list.indexOf("\n", i)));
      if (member && /[\n{;]/.test(list[i - 1])) names.push(member[1]);
    }
  }
  return names;
}

/**
 * The texts of a source's string and template literals (comments skipped; a template's text
 * parts only).
 */
function stringLiterals(source: string): string[] {
  const found: string[] = [];
  let i = 0;
  while (i < source.length) {
    const char = source[i];
    const next = source[i + 1];
    if (char === "/" && next === "/") {
      i = source.indexOf("\n", i);
      if (i < 0) break;
    } else if (char === "/" && next === "*") {
      const end = source.indexOf("*/", i + 2);
      i = end < 0 ? source.length : end + 2;
    } else if (char === '"' || char === "'" || char === "`") {
      let text = "";
      i += 1;
      while (i < source.length && source[i] !== char) {
        if (source[i] === "\\") {
          text += source[i + 1] ?? "";
          i += 2;
        } else if (char === "`" && source[i] === "$" && source[i + 1] === "{") {
          found.push(text);
          text = "";
          let depth = 1;
          i += 2;
          while (i < source.length && depth > 0) {
            if (source[i] === "{") depth += 1;
            else if (source[i] === "}") depth -= 1;
            i += 1;
          }
        } else {
          text += source[i];
          i += 1;
        }
      }
      found.push(text);
      i += 1;
    } else {
      i += 1;
    }
  }
  return found;
}

describe("bridge boundary", () => {
  it("keeps every way to the back end inside src/bridge", () => {
    const outside = outsideBridge();
    expect(outside.length).toBeGreaterThan(0);
    const offenders = outside.flatMap((path) => {
      const text = readFileSync(path, "utf8");
      return FORBIDDEN.filter((pattern) => pattern.test(text)).map(
        (pattern) => `${relative(SRC, path)}: ${pattern}`,
      );
    });
    expect(offenders).toEqual([]);
  });

  it("names commands only inside src/bridge", () => {
    const commands = new Set(commandNames());
    expect(commands.has("media_probe")).toBe(true);
    const offenders = outsideBridge().flatMap((path) =>
      stringLiterals(readFileSync(path, "utf8"))
        .filter((text) => commands.has(text.trim()) || text.startsWith("plugin:"))
        .map((text) => `${relative(SRC, path)}: "${text}"`),
    );
    expect(offenders).toEqual([]);
  });

  it("finds command names in strings but not in comments", () => {
    expect(
      stringLiterals("// \"a\"\ncall(\"media_probe\", `x${`y`}z`); /* 'b' */ f('it\\'s')"),
    ).toEqual(["media_probe", "x", "z", "it's"]);
  });

  it("never hands the call function on", () => {
    const offenders = sourceFiles(SRC)
      .filter((path) => relative(SRC, path) !== "bridge/invoke.ts")
      .filter((path) => {
        const text = readFileSync(path, "utf8");
        return (
          /export\s*\*\s*from\s*["'][^"']*invoke["']/.test(text) ||
          /export\s*(type\s*)?\{[^}]*\binvoke(Text|Plugin|Raw)?\b[^}]*\}/.test(text) ||
          /export\s+(const|let|var)\s+invoke(Text|Plugin|Raw)?\b/.test(text)
        );
      })
      .map((path) => relative(SRC, path));
    expect(offenders).toEqual([]);
  });
});
