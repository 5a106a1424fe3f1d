// The channel screens in Debian's Chromium against the real back end (`zorvik-testhost`): the
// style screen's sections, search, links to a card and the way back to how the channel was when
// the screen opened, down to `channels.json`; and the AI profile's template editor.
import assert from "node:assert/strict";
import { readdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, test } from "node:test";
import { openPage, waitFor } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const CHANNEL = "sample-cafe";

const {
  testhost,
  server: appServer,
  context,
} = await openApp("channel", { usageAnswered: true, recordViolations: true });

/** The page at a route of the app against the test host, with what would show it broken. */
const open = (route) =>
  openPage(context, `${appServer.url}/?testhost=/#${route}`, { consoleErrors: true });

async function findFile(dir, name) {
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isFile() && entry.name === name) return path;
    if (entry.isDirectory()) {
      const found = await findFile(path, name);
      if (found) return found;
    }
  }
  return null;
}

/** The channel as `channels.json` holds it once `done` says so (the store saves 600 ms later). */
function savedChannel(done) {
  return waitFor(
    async () => {
      const file = await findFile(testhost.dataDir, "channels.json");
      if (!file) return undefined;
      try {
        const envelope = JSON.parse(await readFile(file, "utf8"));
        return envelope.data.channels.find((c) => c.id === CHANNEL);
      } catch {
        return undefined; // Being written.
      }
    },
    (channel) => !!channel && done(channel),
  );
}

const heading = (page) => page.locator("h1.page-top__title");

describe("channel style screen", () => {
  test("the video file settings put each setting on a line of its own", async () => {
    const { page, problems } = await open(`/channel/${CHANNEL}/style?section=export`);
    await page.setViewportSize({ width: 1280, height: 800 });
    const file = page.getByRole("region", { name: "ตั้งค่าไฟล์วิดีโอ" });
    const sizes = file.getByText(/9:16 = 1080×1920/);
    await sizes.waitFor();
    const fps = file.getByText("เฟรมเรต (fps)", { exact: false }).first();
    const [sizesBox, fpsBox] = await Promise.all([sizes.boundingBox(), fps.boundingBox()]);
    // The frame size note ends its line; the frame rate starts the next one.
    assert.ok(sizesBox.y + sizesBox.height <= fpsBox.y, JSON.stringify({ sizesBox, fpsBox }));
    assert.doesNotMatch(await file.innerText(), /1080×1920เฟรมเรต/);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("a tip near the window's right edge opens inside the window at 1280 px", async () => {
    const { page, problems } = await open(`/channel/${CHANNEL}/style?section=text`);
    await page.setViewportSize({ width: 1280, height: 800 });
    const preview = page.getByRole("complementary", { name: "ตัวอย่างสด" });
    const mark = preview.getByRole("button", { name: "คำอธิบาย" });
    await mark.hover();
    const tip = page.getByRole("tooltip");
    await tip.waitFor();
    // Placed once measured: the bubble is shown where the placement rule put it.
    await page.waitForFunction(
      () => document.querySelector('[role="tooltip"]')?.style.visibility !== "hidden",
    );
    const box = await tip.boundingBox();
    const markBox = await mark.boundingBox();
    // A bubble of the tip's width starting at its mark, as the old tip did, would end past 1280.
    assert.ok(markBox.x + box.width > 1280, JSON.stringify({ markBox, box }));
    assert.ok(box.x >= 8 && box.x + box.width <= 1280 - 8, JSON.stringify(box));
    assert.ok(box.y >= 8 && box.y + box.height <= 800 - 8, JSON.stringify(box));
    assert.match(await tip.innerText(), /\S/);
    // Escape closes it.
    await page.keyboard.press("Escape");
    await tip.waitFor({ state: "detached" });
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("lays out the sections, searches the settings and opens a card from its link", async () => {
    const { page, problems } = await open(`/channel/${CHANNEL}/style`);
    await heading(page).filter({ hasText: "ทั่วไป" }).waitFor();
    const tabs = page.getByRole("navigation", { name: "หมวดการตั้งค่าช่อง" }).getByRole("link");
    assert.deepEqual(await tabs.allTextContents(), [
      "ทั่วไป",
      "แบรนด์ & CI",
      "ตัวหนังสือ",
      "ภาพ",
      "เสียง",
      "เนื้อหา & AI",
      "การตัดต่อ",
      "ไฟล์ส่งออก",
    ]);
    assert.equal(await tabs.first().getAttribute("aria-current"), "page");
    // Opening a section changes nothing of the channel: nothing to put back.
    for (const name of await tabs.allTextContents()) {
      await tabs.filter({ hasText: name }).first().click();
      await heading(page).filter({ hasText: name }).waitFor();
      assert.equal(await page.getByRole("button", { name: "คืนค่าตอนเปิดหน้า" }).count(), 0, name);
    }

    await tabs.filter({ hasText: "ตัวหนังสือ" }).click();
    await heading(page).filter({ hasText: "ตัวหนังสือ" }).waitFor();
    assert.deepEqual(
      await page.locator("[data-card]").evaluateAll((cards) => cards.map((c) => c.dataset.card)),
      ["theme", "subtitle", "hook", "keywordPopup"],
    );
    assert.equal(await page.getByRole("complementary", { name: "ตัวอย่างสด" }).count(), 1);

    const search = page.getByRole("searchbox", { name: "ค้นหาการตั้งค่า" });
    await search.fill("ซับ ขอบ");
    const results = page.getByRole("list", { name: "ผลการค้นหา" }).getByRole("button");
    assert.ok((await results.allTextContents()).some((t) => t.startsWith("ซับไตเติล")));
    await search.fill("ไม่มีการตั้งค่าแบบนี้แน่นอน");
    await page.getByText("ไม่พบการตั้งค่านี้").waitFor();
    assert.equal(await page.getByText("ไม่พบการตั้งค่าที่ตรงกับคำค้น").count(), 0);
    await search.press("Escape");
    assert.equal(await search.inputValue(), "");

    // Enter opens the first result's card; a link names the card, whatever section it says.
    await tabs.filter({ hasText: "ทั่วไป" }).click();
    await search.fill("ซับ ขอบ");
    await search.press("Enter");
    await page.waitForURL(/card=subtitle/);
    await page.locator("#ch-card-subtitle.ch-flash").waitFor();
    assert.equal(await search.inputValue(), "");

    await page.goto(
      `${appServer.url}/?testhost=/#/channel/${CHANNEL}/style?section=general&card=zoom`,
    );
    await heading(page).filter({ hasText: "การตัดต่อ" }).waitFor();
    await page.locator("#ch-card-zoom.ch-flash").waitFor();
    const place = await page.evaluate(() => {
      const main = document.getElementById("main");
      const card = document.getElementById("ch-card-zoom");
      return {
        offset: card.getBoundingClientRect().top - main.getBoundingClientRect().top,
        scrollTop: main.scrollTop,
        most: main.scrollHeight - main.clientHeight,
      };
    });
    assert.ok(place.scrollTop > 0, JSON.stringify(place));
    assert.ok(
      Math.abs(place.offset - 16) <= 1 || Math.abs(place.scrollTop - place.most) <= 1,
      JSON.stringify(place),
    );
    // The flash ends by itself.
    await page.locator("#ch-card-zoom:not(.ch-flash)").waitFor();

    assert.deepEqual(await page.evaluate(() => window.__violations), []);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("writes a change to the channel at once and puts back the channel as it was opened", async () => {
    const original = await savedChannel(() => true);
    assert.ok(original, "the sample channel is in channels.json");
    const { page, problems } = await open(`/channel/${CHANNEL}/style?section=text&card=subtitle`);
    await heading(page).filter({ hasText: "ตัวหนังสือ" }).waitFor();
    const revert = page.getByRole("button", { name: "คืนค่าตอนเปิดหน้า" });
    assert.equal(await revert.count(), 0);

    const subtitle = page.locator("#ch-card-subtitle");
    await subtitle
      .getByRole("radiogroup", { name: "ขอบตัวอักษร" })
      .getByRole("radio", { name: "กล่องพื้น" })
      .click();
    await subtitle.getByRole("slider", { name: "ขนาด" }).fill("120");
    await revert.waitFor();
    // The preview draws size 120 at 29 px.
    const previewText = page.locator(".ch-phone__subtitle > span");
    assert.equal(await previewText.evaluate((e) => getComputedStyle(e).fontSize), "29px");
    const changed = await savedChannel(
      (c) => c.style.subtitle.outline === "box" && c.style.subtitle.size === 120,
    );
    assert.equal(changed.style.subtitle.outline, "box");

    await revert.click();
    await page.getByRole("status").filter({ hasText: "คืนค่าตอนเปิดหน้าแล้ว" }).waitFor();
    assert.equal(await revert.count(), 0);
    const back = await savedChannel(
      (c) => JSON.stringify(c.style) === JSON.stringify(original.style),
    );
    assert.deepEqual(back.style, original.style);
    assert.equal(await previewText.evaluate((e) => getComputedStyle(e).fontSize), "20px");

    assert.deepEqual(await page.evaluate(() => window.__violations), []);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("channel AI profile", () => {
  test("only the main area scrolls: at its end the frame and the navigation stay in the window", async () => {
    const { page, problems } = await open(`/channel/${CHANNEL}/ai`);
    await page.setViewportSize({ width: 1360, height: 860 });
    await page.locator("#ch-card-templates").waitFor();
    // The page may still grow as its cards load: scroll again until the end holds.
    await page.waitForFunction(() => {
      const main = document.getElementById("main");
      main.scrollTop = main.scrollHeight;
      return Math.ceil(main.scrollTop + main.clientHeight) >= main.scrollHeight - 1;
    });
    await page.mouse.move(680, 700);
    await page.mouse.wheel(0, 4000);
    const boxes = await page.evaluate(() => {
      const box = (element) => {
        const { top, bottom } = element.getBoundingClientRect();
        return { top: Math.round(top), bottom: Math.round(bottom) };
      };
      return {
        frame: box(document.querySelector(".app-frame")),
        main: box(document.getElementById("main")),
        page: document.scrollingElement.scrollTop,
      };
    });
    assert.equal(boxes.page, 0, `the document itself never scrolls: ${JSON.stringify(boxes)}`);
    assert.equal(boxes.frame.top, 0);
    assert.ok(boxes.frame.bottom <= 860, JSON.stringify(boxes));
    assert.ok(boxes.main.bottom <= 860, JSON.stringify(boxes));
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("a template with a 0-second beat is refused, then saved once fixed", async () => {
    const { page, problems } = await open(`/channel/${CHANNEL}/ai`);
    const card = page.locator("#ch-card-templates");
    await card.getByRole("button", { name: "สร้างเทมเพลต" }).click();
    const dialog = page.getByRole("dialog", { name: "สร้างเทมเพลตโครงเรื่อง" });
    await dialog.waitFor();
    const name = await dialog.getByLabel("ชื่อเทมเพลต").inputValue();
    assert.match(name, /^เทมเพลตใหม่ \d+$/);
    await dialog.getByLabel("ความยาวช่วงที่ 2 (วิ)").fill("0");
    assert.equal(await dialog.getByRole("alert").count(), 0, "no problems shown before saving");
    await dialog.getByRole("button", { name: "สร้างเทมเพลต" }).click();
    await dialog.getByRole("alert").filter({ hasText: "แต่ละช่วงต้องยาวอย่างน้อย 1 วิ" }).waitFor();
    assert.equal(await dialog.getByLabel("ความยาวช่วงที่ 2 (วิ)").getAttribute("aria-invalid"), "true");

    await dialog.getByLabel("ความยาวช่วงที่ 2 (วิ)").fill("20");
    await dialog.getByRole("button", { name: "สร้างเทมเพลต" }).click();
    await dialog.waitFor({ state: "detached" });
    await page
      .getByRole("status")
      .filter({ hasText: `สร้างเทมเพลต ${name} แล้ว` })
      .waitFor();
    const saved = await savedChannel((c) => c.structureTemplates.some((t) => t.name === name));
    const template = saved.structureTemplates.find((t) => t.name === name);
    assert.deepEqual(
      template.beats.map((b) => [b.label, b.durationSec]),
      [
        ["HOOK", 4],
        ["เนื้อหา", 20],
        ["ปิดท้าย", 6],
      ],
    );

    assert.deepEqual(await page.evaluate(() => window.__violations), []);
    assert.deepEqual(problems, []);
    await page.close();
  });
});
