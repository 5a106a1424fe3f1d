// The step help menu in Debian's Chromium against the real back end (`zorvik-testhost`): the "?"
// of a new project's story step opens its menu, whose term entry "Hook คืออะไร" opens the info
// tooltip with the term's text inside the window; Escape closes the tooltip first, then the menu.
import assert from "node:assert/strict";
import { test } from "node:test";
import { beginFootageProject, hasFocus, openPage } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const { server: appServer, context } = await openApp("help", { usageAnswered: true });

test("the story step's help menu explains Hook in an info tooltip kept inside the window", async () => {
  const { page, problems } = await openPage(context, `${appServer.url}/?testhost=/#/`, {
    consoleErrors: true,
  });
  await page.setViewportSize({ width: 1280, height: 800 });

  const id = await beginFootageProject(page);
  await page.goto(`${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/story`);

  const help = page.getByRole("button", { name: "ช่วยเหลือขั้นนี้" });
  await help.click();
  const menu = page.getByRole("menu", { name: "ช่วยเหลือขั้นนี้" });
  await menu.waitFor();
  const info = menu.getByRole("button", { name: "Hook คืออะไร" });
  await info.click();

  const tip = page.getByRole("tooltip");
  await tip.waitFor();
  // Placed once measured: the bubble is shown where the placement rule put it.
  await page.waitForFunction(
    () => document.querySelector('[role="tooltip"]')?.style.visibility !== "hidden",
  );
  assert.equal((await tip.innerText()).trim(), "ประโยค 3 วินาทีแรกที่ทำให้คนหยุดดู");
  const box = await tip.boundingBox();
  assert.ok(box.x >= 8 && box.x + box.width <= 1280 - 8, JSON.stringify(box));
  assert.ok(box.y >= 8 && box.y + box.height <= 800 - 8, JSON.stringify(box));
  // Beside its button, with the gap between them, on the side it names.
  const mark = await info.boundingBox();
  const side = await tip.getAttribute("data-side");
  if (side === "above") assert.equal(Math.round(mark.y - (box.y + box.height)), 6);
  else assert.equal(Math.round(box.y - (mark.y + mark.height)), 6);

  // The tooltip opened by a click stays when the pointer leaves it for the menu's items.
  await menu.getByRole("menuitem", { name: "แชทกับเรา" }).hover();
  assert.equal(await tip.count(), 1);

  // Escape closes the tooltip alone; the next one closes the menu and returns to the "?".
  await info.focus();
  await page.keyboard.press("Escape");
  await tip.waitFor({ state: "detached" });
  assert.equal(await menu.count(), 1);
  await page.keyboard.press("Escape");
  await menu.waitFor({ state: "detached" });
  assert.equal(await hasFocus(page.locator('[aria-label="ช่วยเหลือขั้นนี้"]').first()), true);

  assert.deepEqual(problems, []);
  await page.close();
});
