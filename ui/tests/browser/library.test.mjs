// The channel media library in Debian's Chromium: with the page-local mocks (kinds, refusals,
// the name order, the viewer after a removal), and against the real back end through
// `zorvik-testhost`, where a dropped file is copied into the channel's library folder and a path
// the channel document names outside the library folders is refused and left alone.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, readdir, readFile, stat, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, test } from "node:test";
import { promisify } from "node:util";
import { beginFootageProject, collectProblems } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);

const { folder, testhost, server, context } = await openApp("library", {
  host: { args: ["--test-emit"] },
  // A creator who has answered the usage question (a modal that comes up at any moment) on an
  // earlier start.
  usageAnswered: true,
});

/** Opens the active channel's library; `backEnd` adds the test host to the address. */
async function openLibrary(backEnd) {
  const page = await context.newPage();
  const problems = collectProblems(page);
  const query = backEnd ? "?testhost=/" : "";
  await page.goto(`${server.url}/${query}#/`);
  const link = page.locator('a[href^="#/channel/"]').first();
  await link.waitFor();
  const channelId = decodeURIComponent((await link.getAttribute("href")).split("/")[2]);
  await page.evaluate(
    (id) => (location.hash = `#/channel/${encodeURIComponent(id)}/library`),
    channelId,
  );
  await page.getByRole("heading", { name: "คลังสื่อของช่อง", exact: true }).waitFor();
  return { page, channelId, problems };
}

const cards = (page) => page.locator(".lib-grid > .lib-card");
const cardNames = (page) => page.locator(".lib-grid .lib-card__name").allInnerTexts();
const card = (page, name) => cards(page).filter({ has: page.getByText(name, { exact: true }) });

async function cardMenu(page, name, item) {
  await card(page, name)
    .getByRole("button", { name: `ตัวเลือกของ ${name}` })
    .click();
  await page.getByRole("menuitem", { name: item }).click();
}

describe("with the page-local mocks", () => {
  test("kinds come from the extension, a text file is refused and names sort as numbers", async () => {
    const { page, problems } = await openLibrary(false);
    const file = (name) => ({
      name,
      mimeType: "application/octet-stream",
      buffer: Buffer.from("x"),
    });
    await page
      .locator('input[type="file"]')
      .setInputFiles([
        file("clip.MOV"),
        file("notes.txt"),
        file("shot 10.png"),
        file("shot 2.png"),
      ]);

    const failures = page.getByRole("alert");
    await failures.getByText("เพิ่มไม่ได้ 1 ไฟล์").waitFor();
    assert.deepEqual(await failures.locator("li").allInnerTexts(), [
      "notes.txt: ไม่รองรับไฟล์ชนิดนี้ — คลังสื่อเก็บวิดีโอ รูป และเสียง",
    ]);
    await cards(page).nth(2).waitFor();
    assert.equal(await cards(page).count(), 3);
    assert.equal(await card(page, "clip.MOV").getAttribute("data-kind"), "video");
    assert.equal(await card(page, "shot 2.png").getAttribute("data-kind"), "image");

    await page.getByRole("combobox", { name: "เรียงตาม" }).selectOption("name");
    assert.deepEqual(await cardNames(page), ["clip.MOV", "shot 2.png", "shot 10.png"]);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("removing the item the viewer shows moves the viewer to the next one", async () => {
    const { page, problems } = await openLibrary(false);
    await page.getByRole("combobox", { name: "เรียงตาม" }).selectOption("name");
    await card(page, "shot 2.png").locator(".lib-card__main").click();
    const viewer = page.getByRole("dialog", { name: "shot 2.png" });
    await viewer.getByText("2 / 3").waitFor();

    await viewer.getByRole("button", { name: "ลบออกจากคลัง" }).click();
    const confirm = page.getByRole("dialog", { name: "ลบออกจากคลัง?" });
    await confirm.getByText('ลบ "shot 2.png" ออกจากคลังสื่อของช่องนี้', { exact: false }).waitFor();
    await confirm.getByRole("button", { name: "ลบ", exact: true }).click();

    const moved = page.getByRole("dialog", { name: "shot 10.png" });
    await moved.getByText("2 / 2").waitFor();
    assert.deepEqual(await cardNames(page), ["clip.MOV", "shot 10.png"]);
    // The last one: removing it moves back to the item before it.
    await moved.getByRole("button", { name: "ลบออกจากคลัง" }).click();
    await confirm.getByRole("button", { name: "ลบ", exact: true }).click();
    await page.getByRole("dialog", { name: "clip.MOV" }).getByText("1 / 1").waitFor();
    assert.deepEqual(problems, []);
    await page.close();
  });
  test("the footage step adds chosen library files to the project", async () => {
    const { page, problems } = await openLibrary(false);
    await page.evaluate(() => (location.hash = "#/"));
    await beginFootageProject(page);
    await page.getByRole("button", { name: "จากคลังสื่อ" }).click();
    const dialog = page.getByRole("dialog", { name: "เพิ่มจากคลังสื่อ" });
    await dialog.getByText("แตะการ์ดเพื่อเลือก เลือกได้หลายไฟล์").waitFor();
    await dialog
      .locator(".lib-card")
      .filter({ hasText: "clip.MOV" })
      .locator(".lib-card__main")
      .click();
    await dialog.getByText("เลือกแล้ว 1 ไฟล์").waitFor();
    await dialog.getByRole("button", { name: "เพิ่มเข้าโปรเจกต์ 1 ไฟล์" }).click();
    await page
      .locator('[role="listbox"] [role="option"]')
      .filter({ hasText: "clip.MOV" })
      .waitFor();
    assert.equal(await dialog.count(), 0);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("against the real back end", () => {
  /** The shell's drop of files on the page, as the back end sends it. */
  async function drop(paths) {
    await testhost.emit("zorvik://drag-drop", { paths, position: { x: 10, y: 10 } });
  }

  const libraryDir = (channelId) => join(testhost.dataDir, "channels", channelId, "library");

  test("a dropped clip is copied into the channel's library folder and listed", async () => {
    const clip = join(folder, "ร้าน เปิด.mp4");
    await run("ffmpeg", [
      ...["-hide_banner", "-loglevel", "error", "-y"],
      ...["-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=2"],
      ...["-c:v", "libx264", "-pix_fmt", "yuv420p", clip],
    ]);
    const { page, channelId, problems } = await openLibrary(true);
    await page.getByText("คลังสื่อของช่องยังว่าง").waitFor();
    await drop([clip]);

    const added = card(page, "ร้าน เปิด.mp4");
    await added.waitFor();
    assert.equal(await added.getAttribute("data-kind"), "video");
    // The length comes from the probe; the thumbnail is made beside the copy.
    await added.getByText("0:02").waitFor();
    const stored = (await readdir(libraryDir(channelId))).filter((n) => n.endsWith(".mp4"));
    assert.equal(stored.length, 1);
    const copy = join(libraryDir(channelId), stored[0]);
    assert.deepEqual(await readFile(copy), await readFile(clip));
    assert.ok((await stat(`${copy}.thumb.jpg`)).size > 0);

    await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
    const saved = JSON.parse(await readFile(join(testhost.dataDir, "channels.json"), "utf8"));
    const channel = saved.data.channels.find((c) => c.id === channelId);
    assert.deepEqual(
      channel.library.map((item) => [item.name, item.kind, item.path, item.thumb]),
      [["ร้าน เปิด.mp4", "video", copy, `${copy}.thumb.jpg`]],
    );
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("a file outside the library folders is neither removed nor copied", async () => {
    const first = await openLibrary(true);
    await first.page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
    await first.page.close();
    const channelId = first.channelId;

    // The channel document names two files that are not directly in a library folder, and a
    // second channel to copy to.
    const outside = join(folder, "elsewhere.mp4");
    const nested = join(libraryDir(channelId), "sub", "inner.mp4");
    await mkdir(join(libraryDir(channelId), "sub"), { recursive: true });
    for (const path of [outside, nested]) await writeFile(path, "keep me");
    const file = join(testhost.dataDir, "channels.json");
    const saved = JSON.parse(await readFile(file, "utf8"));
    const channel = saved.data.channels.find((c) => c.id === channelId);
    const item = (id, path, name) => ({
      id,
      path,
      name,
      kind: "video",
      size: 7,
      tags: [],
      addedAt: 1,
    });
    channel.library = [
      item("lib-out", outside, "elsewhere.mp4"),
      item("lib-sub", nested, "inner.mp4"),
    ];
    saved.data.channels.push({ ...channel, id: "ch-other", name: "ช่องที่สอง", library: [] });
    await writeFile(file, JSON.stringify(saved));

    const { page, problems } = await openLibrary(true);
    for (const name of ["elsewhere.mp4", "inner.mp4"]) {
      await cardMenu(page, name, "ลบออกจากคลัง…");
      const confirm = page.getByRole("dialog", { name: "ลบออกจากคลัง?" });
      await confirm.getByRole("button", { name: "ลบ", exact: true }).click();
      await confirm.getByText(`${name}: ไฟล์นี้ไม่ใช่ไฟล์ในคลังสื่อ`).waitFor();
      await confirm.getByRole("button", { name: "ยกเลิก" }).click();

      await cardMenu(page, name, "คัดลอกไปช่องอื่น…");
      const copy = page.getByRole("dialog", { name: `คัดลอก "${name}" ไปช่องอื่น` });
      await copy.getByRole("button", { name: "คัดลอก", exact: true }).click();
      await copy.getByText(`${name}: ไฟล์นี้ไม่ใช่ไฟล์ในคลังสื่อ`).waitFor();
      await copy.getByRole("button", { name: "ปิด", exact: true }).last().click();
    }
    assert.deepEqual(await cardNames(page), ["inner.mp4", "elsewhere.mp4"]);
    for (const path of [outside, nested]) assert.equal(await readFile(path, "utf8"), "keep me");
    assert.deepEqual(await readdir(libraryDir("ch-other")).catch(() => []), []);
    assert.deepEqual(problems, []);
    await page.close();
  });
});
