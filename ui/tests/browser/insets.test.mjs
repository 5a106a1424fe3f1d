// The wizard's pages stand inside the page container every step uses: in windows 1280 and
// 1920 px wide the story step, both storyboards and the voice-over board's empty state start a padding
// away from the navigation, and their buttons stay inside the window. The page runs on its own
// documents (outside the app), whose demo projects give each of these pages.
import assert from "node:assert/strict";
import { test } from "node:test";
import { skipOnboarding } from "./first_start.mjs";
import { collectProblems } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const WIDTHS = [1280, 1920];
// The container's padding is 1.5rem; anything less than a rem is the edge the pages had.
const INSET = 16;

const { server, browser } = await openApp("insets", { host: false, browser: "plain" });

// Where the page's content and its buttons lie, against the navigation's right edge.
async function measure(page, root) {
  return page.evaluate((selector) => {
    const nav = document.querySelector("nav, aside");
    const content = document.querySelector(selector);
    const buttons = [...content.querySelectorAll("button")].filter(
      (button) => button.getBoundingClientRect().width > 0,
    );
    return {
      navRight: nav.getBoundingClientRect().right,
      // What the page draws: its root's children (the root itself may hold the padding).
      left: Math.min(
        ...[...content.children]
          .map((child) => child.getBoundingClientRect())
          .filter((box) => box.width > 0)
          .map((box) => box.left),
      ),
      rightmost: Math.max(...buttons.map((button) => button.getBoundingClientRect().right)),
      buttons: buttons.length,
      window: document.documentElement.clientWidth,
    };
  }, root);
}

// A new "เริ่มจากสคริปต์" project, on its storyboard before it has scenes.
async function newScriptProjectBoard(page) {
  await page.goto(`${server.url}/#/`);
  await page.getByRole("button", { name: "เริ่มจากสคริปต์" }).click();
  await page
    .getByRole("dialog", { name: "โปรเจกต์ใหม่" })
    .getByRole("button", { name: "สร้าง" })
    .click();
  await page.waitForURL(/#\/project\/[^/]+\/script$/);
  await page.evaluate(() => {
    location.hash = location.hash.replace(/\/script$/, "/storyboard");
  });
}

const PAGES = [
  [
    "the story step",
    (page) => page.goto(`${server.url}/#/project/demo-story/story`),
    ".story-step",
  ],
  [
    "the storyboard",
    (page) => page.goto(`${server.url}/#/project/demo-story/storyboard`),
    ".storyboard",
  ],
  ["the voice-over board before its scenes", newScriptProjectBoard, ".vo-board"],
];

for (const width of WIDTHS) {
  for (const [name, open, root] of PAGES) {
    test(`at ${width} px ${name} is inset from the navigation and keeps its buttons in the window`, async () => {
      const context = await browser.newContext({ viewport: { width, height: 860 } });
      await skipOnboarding(context);
      const page = await context.newPage();
      const problems = collectProblems(page);
      await open(page);
      await page.locator(root).first().waitFor();
      const box = await measure(page, root);
      assert.ok(box.buttons > 0, `${name}: no button`);
      assert.ok(box.left >= box.navRight + INSET, `${name}: ${JSON.stringify(box)}`);
      assert.ok(box.rightmost <= box.window - INSET, `${name}: ${JSON.stringify(box)}`);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
}
