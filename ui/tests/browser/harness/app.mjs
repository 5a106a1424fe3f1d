// The one set-up every browser test file shares: Debian's Chromium started with the same flags
// and every test-host reply checked against its command's generated validator (replies.mjs),
// pages opened with their errors collected (a test asserts the list empty, so an error on the
// page fails it), the built page's folder, the bridge-only harness page built for a file, the
// project envelopes the back end writes, and a footage project made through the home screen.
import assert from "node:assert/strict";
import { readdir, readFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build } from "vite";
import { checkReplies } from "./replies.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));

/** The page `npm run build` writes, which the app's own browser tests load. */
export const distDir =
  process.env.ZORVIK_UI_OUT_DIR ?? join(here, "..", "..", "..", "..", "build", "ui");

/**
 * Headless, without the sandbox a container cannot give, without a GPU, and with none of the
 * browser's own background traffic (updates, sync, first-run pages) beside the page's.
 */
export const CHROMIUM_FLAGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--no-first-run",
  "--disable-sync",
];

const executablePath = process.env.ZORVIK_CHROMIUM ?? "/usr/bin/chromium";

// The browser tests' limits, sized for a machine under twice its processors' load (the suite runs
// beside builds and a second run of itself), where a step that takes 3 s on a quiet machine may
// take 30 s. A limit only stops a test that hangs: every wait ends as soon as its condition holds,
// so a generous one costs nothing when the test passes. A file names one of these, never a number.

/** Every action and wait on the page that names no limit: a click, a text showing, a load. */
export const STEP = 90_000;
/**
 * A wait on one piece of the back end's work: an analysis, an import, a transcription, a
 * download, an upload, an AI call, a short export.
 */
export const WORK = 180_000;
/** A wait on a whole render, a recording or a run of several pieces of work in a row. */
export const LONG_WORK = 600_000;

/**
 * A browser with the shared flags and a file's own `extraFlags` after them. Every context it
 * opens has its test-host replies checked against their generated validators.
 */
export async function launchBrowser(extraFlags = []) {
  const browser = await chromium.launch({
    executablePath,
    headless: true,
    args: [...CHROMIUM_FLAGS, ...extraFlags],
  });
  browser.on("context", (context) => {
    context.setDefaultTimeout(STEP);
    // A context closed before its route is set has sent nothing to check.
    checkReplies(context).catch(() => {});
  });
  return browser;
}

/**
 * A browser with a profile of its own in `folder/profile`, as the app's web view keeps one:
 * what the page stores in the browser outlives its tabs. Its test-host replies are checked as
 * `launchBrowser`'s are.
 */
export async function launchApp(folder, extraFlags = []) {
  const context = await chromium.launchPersistentContext(join(folder, "profile"), {
    executablePath,
    headless: true,
    args: [...CHROMIUM_FLAGS, ...extraFlags],
  });
  context.setDefaultTimeout(STEP);
  await checkReplies(context);
  return context;
}

/**
 * The page's faults as the test's own list: every uncaught error, and with `consoleErrors` every
 * console error but a failed load (a test that expects one checks it itself).
 */
export function collectProblems(page, { consoleErrors = false } = {}) {
  const problems = [];
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  if (consoleErrors) {
    page.on("console", (message) => {
      if (message.type() === "error" && !message.text().startsWith("Failed to load resource")) {
        problems.push(`console: ${message.text()}`);
      }
    });
  }
  return problems;
}

/**
 * A new tab of `browser` (a browser or a persistent context) at `url`, with its problems
 * collected from before the page loads. `ready` waits for the harness pages' ready mark.
 */
export async function openPage(browser, url, { consoleErrors = false, ready = false } = {}) {
  const page = await browser.newPage();
  const problems = collectProblems(page, { consoleErrors });
  await page.goto(url);
  if (ready) await page.waitForSelector("body[data-ready=true]", { state: "attached" });
  return { page, problems };
}

/** Builds the bridge-only harness page (this folder) into `outDir`. */
export async function buildHarness(outDir) {
  await build({
    configFile: false,
    logLevel: "warn",
    root: here,
    build: { outDir, emptyOutDir: true },
  });
  return outDir;
}

/**
 * A project's envelope as the back end wrote it below the host started in `folder`: the file and
 * its parsed contents, or null while it is not (yet) there.
 */
export async function projectFile(folder, id) {
  const data = join(folder, "home", "data");
  for (const entry of await readdir(data)) {
    const file = join(data, entry, "projects", id, "project.json");
    try {
      return { file, envelope: JSON.parse(await readFile(file, "utf8")) };
    } catch {
      // Not this folder, or not written yet.
    }
  }
  return null;
}

/**
 * Reads until `done` holds, `every` milliseconds apart, for at most `within` milliseconds, then
 * once more for the assertion to show: the back end writes what the page sent on its own time.
 */
export async function waitFor(read, done, { within = WORK, every = 50 } = {}) {
  const until = performance.now() + within;
  while (performance.now() < until) {
    const value = await read();
    if (done(value)) return value;
    await new Promise((resolve) => setTimeout(resolve, every));
  }
  return read();
}

/**
 * Whether `locator`'s element has the focus, once the page has given it back: a closed dialog or
 * menu returns the focus in an effect after it is gone, so this waits for that (or gives up).
 */
export function hasFocus(locator) {
  return waitFor(
    () => locator.evaluate((element) => document.activeElement === element),
    (has) => has,
  );
}

/**
 * A footage project begun as a creator begins one, on `page` showing the home screen:
 * "มีฟุตเทจแล้ว", then "สร้าง" in the new-project dialog. Answers the project's id once the page
 * shows its footage step.
 */
export async function beginFootageProject(page) {
  await page.getByRole("button", { name: "มีฟุตเทจแล้ว" }).click();
  await page
    .getByRole("dialog", { name: "โปรเจกต์ใหม่" })
    .getByRole("button", { name: "สร้าง" })
    .click();
  await page.waitForURL(/#\/project\/[^/]+\/footage$/);
  return decodeURIComponent(new URL(page.url()).hash.split("/")[2]);
}

/** `beginFootageProject` on the page `open(url)` opens: that page (`open`'s answer) and the id. */
export async function startFootageProject(open, url) {
  const first = await open(url);
  return { first, id: await beginFootageProject(first.page) };
}

/**
 * `startFootageProject`, the title typed when one is named, and the page closed once its close
 * handler has written everything; `clean` asserts the page reported no problem. Answers the new
 * project's id.
 */
export async function createFootageProject(open, url, { title, clean = false } = {}) {
  const { first, id } = await startFootageProject(open, url);
  if (title !== undefined) await first.page.getByLabel("ชื่อโปรเจกต์").fill(title);
  await first.page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  if (clean) assert.deepEqual(first.problems, []);
  await first.page.close();
  return id;
}

/**
 * `createFootageProject` with `title`, then its project.json as the back end of `folder` wrote it
 * with that title (`wait` as `waitFor`'s). Answers the id, the envelope read (`projectFile`) and
 * the project's folder.
 */
export async function newFootageProject(open, url, folder, title, { clean = false, wait } = {}) {
  const id = await createFootageProject(open, url, { title, clean });
  const saved = await waitFor(
    () => projectFile(folder, id),
    (found) => found?.envelope?.data?.title === title,
    wait,
  );
  assert.ok(saved, "project.json was not written");
  return { id, saved, projectDir: dirname(saved.file) };
}
