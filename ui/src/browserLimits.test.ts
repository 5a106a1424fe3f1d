// @vitest-environment node
// The browser tests run beside builds and a second run of the suite, where a step that takes 3 s
// on a quiet machine may take 30 s. A limit written as a number in a test is sized for the
// machine its author had: it fails by chance on a busy one. The harness (tests/browser/harness/
// app.mjs) names the limits once, sized for that load, and sets the default of every context
// it opens; a file names one of them. This check finds each limit a file writes as a number.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";

const BROWSER_TESTS = join(__dirname, "..", "tests", "browser");

/** The harness's named limits. */
const NAMED = ["STEP", "WORK", "LONG_WORK"];

function scripts(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return scripts(path);
    return name.endsWith(".mjs") ? [path] : [];
  });
}

/** The expression that starts at `from`, up to its own end: a "," or a closing bracket. */
function expressionAt(text: string, from: number): string {
  let depth = 0;
  for (let at = from; at < text.length; at++) {
    const c = text[at]!;
    if (c === "(" || c === "[" || c === "{") depth++;
    else if (c === ")" || c === "]" || c === "}") {
      if (depth === 0) return text.slice(from, at);
      depth--;
    } else if ((c === "," || c === ";") && depth === 0) return text.slice(from, at);
  }
  return text.slice(from);
}

/**
 * Whether `expression` sets its limit by a number: it holds a number and no named limit, or it
 * names a constant of the file that does. A lone 0 is Playwright's "no limit of its own".
 */
function isNumbered(text: string, expression: string): boolean {
  const value = expression.trim();
  if (value === "0") return false;
  if (NAMED.some((name) => new RegExp(`\\b${name}\\b`).test(value))) return false;
  if (/(^|[^\w$.])\d/.test(value)) return true;
  const named = /^[A-Za-z_$][\w$]*$/.exec(value)?.[0];
  const declared = named && new RegExp(`\\bconst\\s+${named}\\s*=([^;]*);`).exec(text)?.[1];
  return !!declared && isNumbered(text, declared);
}

/** Each limit written as a number: a `timeout` or `within` option, or a default timeout set. */
function numberedLimits(text: string): string[] {
  const found: string[] = [];
  const limits = /\b(timeout|within)\s*:|\.setDefault(?:Navigation)?Timeout\(/g;
  for (const match of text.matchAll(limits)) {
    const value = expressionAt(text, match.index + match[0].length);
    if (isNumbered(text, value)) found.push(`${match[0]} ${value.trim()}`);
  }
  return found;
}

describe("the browser tests' limits", () => {
  it.each([
    ["a wait's own limit", "await result.waitFor({ timeout: 20_000 });", ["timeout: 20_000"]],
    [
      "a limit beside a state",
      'await review.waitFor({ state: "hidden", timeout: 30000 });',
      ["timeout: 30000"],
    ],
    [
      "a limit worked out from numbers",
      "await page.waitForFunction(f, mark, { timeout: (sec + 30) * 1000 });",
      ["timeout: (sec + 30) * 1000"],
    ],
    [
      "a file's constant holding a number",
      "const LIMIT = 60_000;\nawait row.waitFor({ timeout: LIMIT });",
      ["timeout: LIMIT"],
    ],
    ["a default set by number", "context.setDefaultTimeout(5000);", [".setDefaultTimeout( 5000"]],
    [
      "a poll's limit",
      "await waitFor(read, done, { within: 10_000, every: 100 });",
      ["within: 10_000"],
    ],
    ["a named limit", "await result.waitFor({ timeout: WORK });", []],
    [
      "a named limit beside a recording's own length",
      "await page.waitForFunction(f, mark, { timeout: sec * 1000 + STEP });",
      [],
    ],
    ["a file's constant naming a limit", "const SLOW = { timeout: WORK };", []],
    ["no limit of its own", "response = await route.fetch({ timeout: 0 });", []],
    ["a pause between polls", "await new Promise((resolve) => setTimeout(resolve, 50));", []],
    ["the harness's default", "context.setDefaultTimeout(STEP);", []],
  ])("%s", (_name, text, expected) => {
    expect(numberedLimits(text)).toEqual(expected);
  });

  it("no browser test file sets a limit by a number", () => {
    const found = scripts(BROWSER_TESTS).flatMap((path) =>
      numberedLimits(readFileSync(path, "utf8")).map(
        (limit) => `${relative(BROWSER_TESTS, path)}: ${limit}`,
      ),
    );
    expect(found).toEqual([]);
  });
});
