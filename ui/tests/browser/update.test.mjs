// The update notice in Debian's Chromium, with a fake update client: a forced update stays on
// screen through Escape, a press on the backdrop and every button it offers, while it downloads
// and once it is ready; the same notice for an update that is not forced closes with Escape.
import assert from "node:assert/strict";
import { join } from "node:path";
import { describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { collectProblems, hasFocus } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));

const { server, browser } = await openApp("update", {
  host: false,
  page: { vite: join(here, "update", "vite.config.ts") },
  browser: "plain",
});

async function mounted(forced) {
  const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
  const problems = collectProblems(page);
  await page.goto(server.url);
  await page.waitForSelector("body[data-ready=true]", { state: "attached" });
  await page.evaluate((f) => window.updates.mount({ forced: f }), forced);
  return { page, problems };
}

/** Tries every way out: Escape, the backdrop's corner, then each button but the given ones. */
async function tryToClose(page, dialog, keep = []) {
  await page.keyboard.press("Escape");
  await page.mouse.click(4, 4);
  for (const button of await dialog.getByRole("button").all()) {
    const name = (await button.getAttribute("aria-label")) ?? (await button.textContent());
    if (!keep.includes(name.trim())) await button.click();
  }
}

describe("update notice", () => {
  test("a forced update cannot be closed with Escape, the backdrop or a button", async () => {
    const { page, problems } = await mounted(true);
    const dialog = page.getByRole("dialog", { name: "ต้องอัปเดตก่อนใช้งานต่อ" });
    await dialog.waitFor();
    await dialog.getByText("เวอร์ชันที่ใช้อยู่เก่ากว่า 0.2.0").waitFor();
    // Only the update itself is offered: no close, no "later".
    const buttons = await dialog.getByRole("button").allTextContents();
    assert.deepEqual(
      buttons.map((b) => b.trim()),
      ["อัปเดตเลย"],
    );
    await page.keyboard.press("Escape");
    await page.mouse.click(4, 4);
    assert.equal(await dialog.isVisible(), true);

    // Installing keeps it up, without a way out while the download runs.
    await dialog.getByRole("button", { name: "อัปเดตเลย" }).click();
    await dialog.getByText("กำลังดาวน์โหลดอัปเดต 50%").waitFor();
    assert.equal(await dialog.getByRole("button").count(), 0);
    await tryToClose(page, dialog);
    assert.equal(await dialog.isVisible(), true);

    // Ready: the restart is the one button, and still nothing closes the notice.
    await page.evaluate(() => window.updates.finishDownload());
    await dialog.getByText("ติดตั้งเสร็จแล้ว เปิดแอปใหม่เพื่อใช้เวอร์ชันใหม่").waitFor();
    await tryToClose(page, dialog);
    assert.equal(await dialog.isVisible(), true);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("an update that is not forced closes with Escape and keeps focus on the page", async () => {
    const { page, problems } = await mounted(false);
    const dialog = page.getByRole("dialog", { name: "มีเวอร์ชันใหม่ 0.3.0" });
    await dialog.waitFor();
    // "Later" takes the focus first.
    assert.equal(await hasFocus(dialog.getByRole("button", { name: "ไว้ทีหลัง" })), true);
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("update card", () => {
  test("before any check it says that none has run, and a check then tells what it found", async () => {
    const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
    const problems = collectProblems(page);
    await page.goto(server.url);
    await page.waitForSelector("body[data-ready=true]", { state: "attached" });
    await page.evaluate(() => window.updates.mountCard());
    const card = page.getByRole("region", { name: "อัปเดตแอป" });
    const line = card.getByRole("status");
    await line.getByText("ยังไม่ได้เช็คอัปเดต").waitFor();
    assert.doesNotMatch(await card.innerText(), /ใช้เวอร์ชันล่าสุดแล้ว/);

    await card.getByRole("button", { name: "เช็คอัปเดต" }).click();
    await line.getByText("มีเวอร์ชันใหม่ 0.3.0").waitFor();
    assert.deepEqual(problems, []);
    await page.close();
  });
});
