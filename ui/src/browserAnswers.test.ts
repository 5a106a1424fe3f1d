// @vitest-environment node
// The browser tests answer the first start's usage question and sign-in welcome before the page
// loads (`openApp`'s `usageAnswered` and `skipOnboarding`, or `answerUsageQuestion` and
// `skipOnboarding` of first_start.mjs for a context of the file's own), never when they come up.
// Either comes up a few seconds after the page's start, so on a busy machine at any step of a
// test: a locator handler then clicks its button before the test's next action, and a click if it
// shows answers it or not by chance; the click closes whatever popover, menu or tooltip the test
// had open. This check finds the answers given when the question shows in those files; the files
// about the question itself (consent, settings) click it where they ask it, which is not flagged.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";
import { thAccount } from "./i18n/thAccount";
import { CONSENT_TEXTS } from "./lib/analytics/ConsentDialog";

const BROWSER_TESTS = join(__dirname, "..", "tests", "browser");

/** The buttons of the two first-start questions. */
const ANSWERS = [CONSENT_TEXTS.refuse, thAccount.dialog.skipWelcome];

function scripts(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return scripts(path);
    return name.endsWith(".mjs") ? [path] : [];
  });
}

/** The first argument of the call whose "(" is at `open`, as written. */
function firstArgument(text: string, open: number): string {
  let depth = 0;
  for (let at = open + 1; at < text.length; at++) {
    const c = text[at]!;
    if (c === "(" || c === "[" || c === "{") depth++;
    else if (c === ")" || c === "]" || c === "}") {
      if (depth === 0) return text.slice(open + 1, at);
      depth--;
    } else if (c === "," && depth === 0) return text.slice(open + 1, at);
  }
  return text.slice(open + 1);
}

/** Whether the expression is, or names a constant that is, a first-start question's button. */
function isAnswer(text: string, expression: string): boolean {
  const named = /^\s*([A-Za-z_$][\w$]*)\s*$/.exec(expression)?.[1];
  const declared = named
    ? new RegExp(`\\bconst\\s+${named}\\s*=([^;]*);`).exec(text)?.[1]
    : expression;
  return !!declared && ANSWERS.some((answer) => declared.includes(answer));
}

/** Each answer given when the question shows: a locator handler, or a click when it is visible. */
function answersWhenShown(text: string): string[] {
  const found: string[] = [];
  for (const match of text.matchAll(/\.addLocatorHandler\(/g)) {
    const argument = firstArgument(text, match.index + match[0].length - 1);
    if (isAnswer(text, argument)) found.push(`addLocatorHandler(${argument.trim()}`);
  }
  for (const match of text.matchAll(/\bif\s*\(\s*await\s+([\w$.]+)\.isVisible\(\)/g)) {
    if (isAnswer(text, match[1]!)) found.push(`if (await ${match[1]}.isVisible())`);
  }
  return found;
}

describe("the browser tests' first-start questions", () => {
  it.each([
    [
      "a handler on a named button",
      'const consent = page.getByRole("button", { name: "ไม่อนุญาต" });\nawait page.addLocatorHandler(consent, () => consent.click());',
      ["addLocatorHandler(consent"],
    ],
    [
      "a handler on the welcome written in place",
      'await page.addLocatorHandler(page.getByRole("button", { name: "ใช้งานโดยไม่ล็อกอิน" }), (b) => b.click());',
      ['addLocatorHandler(page.getByRole("button", { name: "ใช้งานโดยไม่ล็อกอิน" })'],
    ],
    [
      "a click when it shows",
      'const consent = page.getByRole("button", { name: "ไม่อนุญาต" });\nif (await consent.isVisible()) await consent.click();',
      ["if (await consent.isVisible())"],
    ],
    [
      "a handler on another overlay, and the question asked and answered",
      'const toast = page.getByRole("alert");\nawait page.addLocatorHandler(toast, () => toast.click());\nawait question.getByRole("button", { name: "ไม่อนุญาต" }).click();',
      [],
    ],
  ])("are told apart: %s", (_case, text, expected) => {
    expect(answersWhenShown(text)).toEqual(expected);
  });

  it("are answered before the page loads in every browser test", () => {
    const found = scripts(BROWSER_TESTS).flatMap((path) =>
      answersWhenShown(readFileSync(path, "utf8")).map(
        (hit) => `${relative(BROWSER_TESTS, path)}: ${hit}`,
      ),
    );
    expect(found).toEqual([]);
  });
});
