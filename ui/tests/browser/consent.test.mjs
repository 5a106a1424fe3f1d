// The first start's usage question in Debian's Chromium against the real back end, at the
// window size of a small laptop: it waits while the onboarding guide shows, and once asked it
// stands as a strip at the window's foot that the screen makes room for, so no control of the
// screen, of a floating panel or of an open dialog lies under it.
import assert from "node:assert/strict";
import { test } from "node:test";
import { skipOnboarding } from "./first_start.mjs";
import { collectProblems } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const { server, browser, defer } = await openApp("consent", { browser: "plain" });

const VIEWPORT = { width: 1360, height: 860 };
const QUESTION = "ข้อมูลการใช้งาน";

async function newPage() {
  const context = await browser.newContext({ viewport: VIEWPORT });
  defer(() => context.close());
  const page = await context.newPage();
  return { page, problems: collectProblems(page) };
}

/** Whether the point at the middle of each of `locator`'s elements is that element's own. */
async function uncovered(locator) {
  return locator.evaluateAll((elements) =>
    elements
      .filter((element) => {
        const box = element.getBoundingClientRect();
        return box.width > 0 && box.height > 0 && box.bottom > 0 && box.top < innerHeight;
      })
      .map((element) => {
        const box = element.getBoundingClientRect();
        const x = Math.min(innerWidth - 1, Math.max(0, box.left + box.width / 2));
        const y = Math.min(innerHeight - 1, Math.max(0, box.top + box.height / 2));
        const hit = document.elementFromPoint(x, y);
        return {
          name: element.getAttribute("aria-label") ?? element.textContent?.trim().slice(0, 40),
          own: hit !== null && (element === hit || element.contains(hit)),
        };
      }),
  );
}

test("the usage question waits while the guide shows and covers none of its controls", async () => {
  const { page, problems } = await newPage();
  await page.clock.install();
  await page.goto(`${server.url}/?testhost=/#/`);
  const guide = page.getByRole("dialog", { name: "แนะนำการใช้งาน Zorvik" });
  const forward = guide.getByRole("button", { name: "ต่อไป", exact: true });
  await forward.waitFor();
  // Well past the question's delay: the guide still has the window to itself.
  await page.clock.runFor(10_000);
  assert.equal(await page.getByRole("dialog", { name: QUESTION }).count(), 0);
  assert.deepEqual(
    (await uncovered(guide.getByRole("button"))).filter((button) => !button.own),
    [],
  );
  assert.deepEqual(problems, []);
});

test("asked on the home screen, the question is a strip below the screen and its floating controls", async () => {
  const { page, problems } = await newPage();
  await skipOnboarding(page);
  await page.clock.install();
  await page.goto(`${server.url}/?testhost=/#/`);
  await page.getByRole("button", { name: "มีฟุตเทจแล้ว" }).waitFor();
  await page.clock.runFor(4_500);
  const question = page.getByRole("dialog", { name: QUESTION });
  await question.waitFor();
  const strip = await question.boundingBox();
  const frame = await page.locator(".app-frame").boundingBox();
  assert.ok(
    frame.y + frame.height <= strip.y + 0.5,
    "the screen's frame reaches under the question",
  );
  assert.ok(strip.y + strip.height <= VIEWPORT.height + 0.5);
  const controls = page.locator(
    ".app-frame button, .app-frame a[href], .app-frame input, .app-frame select, .app-frame textarea",
  );
  assert.deepEqual(
    (await uncovered(controls)).filter((control) => !control.own),
    [],
  );

  // Answered, the strip goes and the screen takes the whole window again.
  await question.getByRole("button", { name: "ไม่อนุญาต", exact: true }).click();
  await question.waitFor({ state: "detached" });
  await page.waitForFunction(
    (height) => document.querySelector(".app-frame")?.getBoundingClientRect().height === height,
    VIEWPORT.height,
  );
  assert.deepEqual(problems, []);
});
