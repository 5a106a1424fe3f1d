// The side navigation's dialogs and menus in Debian's Chromium against the real back end
// (`zorvik-testhost`), walked as a user: a new channel, the channel's name and its deletion (from
// the channel page the navigation opens, with and without projects), the clip list's rename and
// delete, the step bar's chat switch, the help menu and the project's deletion (from its
// navigation and its home card). Each dialog's texts, Escape and "ยกเลิก" leaving the files as
// they were with the focus back on the control that opened it, and the action read back from the
// data folder.
import assert from "node:assert/strict";
import { mkdir, readFile, rm, stat } from "node:fs/promises";
import { join } from "node:path";
import { describe, test } from "node:test";
import { beginFootageProject, hasFocus, openPage, projectFile, waitFor } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const {
  folder,
  testhost,
  server: appServer,
  context,
} = await openApp("nav", {
  // The usage question was answered on an earlier start: it would come up over the dialogs.
  usageAnswered: true,
});

const open = (route) =>
  openPage(context, `${appServer.url}/?testhost=/#${route}`, { consoleErrors: true });

/** The channels `channels.json` holds, or null before the store first writes it. */
async function savedChannels() {
  try {
    const envelope = JSON.parse(await readFile(join(testhost.dataDir, "channels.json"), "utf8"));
    return envelope.data.channels;
  } catch {
    return null;
  }
}

const channelsUntil = (done) => waitFor(savedChannels, (channels) => channels && done(channels));

const focused = hasFocus;

/** The store writes a settled state after its delay: the window's close hook flushes it now. */
const flush = (page) => page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());

/** A new channel from the side navigation; the page is left on its style screen. */
async function newChannel(page, name) {
  await page.getByRole("button", { name: "สร้างช่องใหม่" }).click();
  const dialog = page.getByRole("dialog", { name: "สร้างช่องใหม่" });
  await dialog.getByLabel("ชื่อช่อง").fill(name);
  await dialog.getByRole("button", { name: "สร้างช่อง" }).click();
  await page.waitForURL(/#\/channel\/[^/]+\/style/);
  return decodeURIComponent(new URL(page.url()).hash.split("/")[2]);
}

/** A titled footage project of the active channel, once its file holds the title. */
async function newProject(page, title) {
  await page.evaluate(() => (location.hash = "#/"));
  const id = await beginFootageProject(page);
  // A titled project is kept (an untouched new one is thrown away on leaving).
  await page.getByLabel("ชื่อโปรเจกต์").fill(title);
  const saved = await waitFor(
    () => projectFile(folder, id),
    (found) => found?.envelope?.data?.title === title,
  );
  assert.ok(saved, `${title} is on disk`);
  return { id, file: saved.file };
}

/** The channel's delete dialog, opened from its name card. */
async function askChannelDeletion(page, channelId) {
  await page.evaluate(
    (hash) => (location.hash = hash),
    `#/channel/${channelId}/style?section=general`,
  );
  await page
    .locator(".manage-channel-form", { hasText: "ชื่อและสีของช่อง" })
    .getByRole("button", { name: "ลบช่องนี้" })
    .click();
  const dialog = page.getByRole("dialog", { name: "ลบช่องนี้?" });
  await dialog.waitFor();
  return dialog;
}

describe("side navigation dialogs", () => {
  test("a new channel: Escape and cancel add nothing, the create button adds it and opens its style", async () => {
    const { page, problems } = await open("/");
    const item = page.getByRole("button", { name: "สร้างช่องใหม่" });
    await item.click();
    const dialog = page.getByRole("dialog", { name: "สร้างช่องใหม่" });
    await dialog.waitFor();
    const name = dialog.getByLabel("ชื่อช่อง");
    const create = dialog.getByRole("button", { name: "สร้างช่อง" });
    assert.equal(await create.isDisabled(), true);
    assert.equal(await dialog.getByRole("radiogroup", { name: "สีของช่อง" }).count(), 1);
    assert.ok((await dialog.getByRole("radio", { name: /^สี/ }).count()) > 1);
    // Spaces alone are no name.
    await name.fill("   ");
    assert.equal(await create.isDisabled(), true);

    await name.fill("ช่องที่ไม่สร้าง");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.equal(await focused(item), true);

    await item.click();
    await dialog.waitFor();
    // A closed dialog keeps nothing of what was typed.
    assert.equal(await name.inputValue(), "");
    await name.fill("ช่องที่ไม่สร้าง");
    await dialog.getByRole("button", { name: "ยกเลิก" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.equal(await focused(item), true);
    await flush(page);
    const before = await savedChannels();
    assert.deepEqual(
      (before ?? []).map((c) => c.name).filter((n) => n === "ช่องที่ไม่สร้าง"),
      [],
    );

    await item.click();
    await name.fill("  ขนมไทย   บ้านสวน ");
    assert.equal(await create.isDisabled(), false);
    await create.click();
    await page.waitForURL(/#\/channel\/[^/]+\/style/);
    const id = decodeURIComponent(new URL(page.url()).hash.split("/")[2]);
    const channels = await channelsUntil((list) => list.some((c) => c.id === id));
    assert.equal(channels.find((c) => c.id === id)?.name, "ขนมไทย บ้านสวน");
    assert.equal(channels.length, (before?.length ?? 1) + 1);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("a channel's name: Escape restores it, Enter saves it; its deletion asks first", async () => {
    const { page, problems } = await open("/");
    const id = await newChannel(page, "ช่องชั่วคราว");
    await page.evaluate((hash) => (location.hash = hash), `#/channel/${id}/style?section=general`);

    const card = page.locator(".manage-channel-form", { hasText: "ชื่อและสีของช่อง" });
    const name = card.getByLabel("ชื่อช่อง");
    await name.fill("ชื่อที่ไม่เก็บ");
    await name.press("Escape");
    assert.equal(await name.inputValue(), "ช่องชั่วคราว");
    await name.fill("ช่องเปลี่ยนชื่อ");
    await name.press("Enter");
    const renamed = await channelsUntil((list) =>
      list.some((c) => c.id === id && c.name === "ช่องเปลี่ยนชื่อ"),
    );
    assert.equal(renamed.find((c) => c.id === id)?.name, "ช่องเปลี่ยนชื่อ");
    // The side navigation shows the new name of the open channel.
    assert.equal(
      await page.locator(".nav-channel.is-current .nav-link__text").innerText(),
      "ช่องเปลี่ยนชื่อ",
    );

    const remove = card.getByRole("button", { name: "ลบช่องนี้" });
    await remove.click();
    const dialog = page.getByRole("dialog", { name: "ลบช่องนี้?" });
    await dialog.waitFor();
    assert.equal(await dialog.getAttribute("aria-describedby").then(Boolean), true);
    const text = await dialog.innerText();
    for (const line of [
      "ช่องเปลี่ยนชื่อ",
      "สไตล์ เสียง และการตั้งค่า AI ของช่องนี้จะหายไป",
      "ช่องนี้ยังไม่มีโปรเจกต์",
    ]) {
      assert.ok(text.includes(line), `${line} in ${text}`);
    }
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.equal(await focused(remove), true);
    await remove.click();
    await dialog.getByRole("button", { name: "ยกเลิก" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.equal(await focused(remove), true);
    await flush(page);
    assert.ok((await savedChannels()).some((c) => c.id === id));

    await remove.click();
    await dialog.getByRole("button", { name: "ลบช่อง", exact: true }).click();
    await page.waitForURL((url) => url.hash === "#/");
    const left = await channelsUntil((list) => !list.some((c) => c.id === id));
    assert.equal(
      left.some((c) => c.id === id),
      false,
    );
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("Thai typed key by key at the title's limit keeps the text and its marks", async () => {
    const { page, problems } = await open("/");
    const { id } = await newProject(page, "ชื่อชั่วคราว");
    const title = page.getByLabel("ชื่อโปรเจกต์");
    const typeAt = async (start, caret, keys) => {
      await title.fill(start);
      await title.evaluate((field, at) => field.setSelectionRange(at, at), caret);
      await title.pressSequentially(keys);
      return title.inputValue();
    };
    const k79 = "ก".repeat(79);
    // One place left: the consonant fits, its vowel and tone mark do not, and nothing moves.
    assert.equal(await typeAt(k79, 79, "ที่"), `${k79}ท`);
    // Typing in the middle of a full field loses nothing of its end.
    const full = "ก".repeat(70) + "สามโลกก่อน";
    assert.equal(await typeAt(full, 10, "อย่าง"), full);
    // The caret stays where the refused keys were typed: BackSpace deletes the character before
    // it, not the end of the title.
    await title.press("Backspace");
    assert.equal(await title.inputValue(), "ก".repeat(69) + "สามโลกก่อน");
    assert.equal(await title.evaluate((field) => field.selectionStart), 9);
    // An emoji with a skin tone, with two places left.
    const k78 = "ก".repeat(78);
    assert.equal(await typeAt(k78, 78, "👍🏽"), `${k78}👍🏽`);
    const saved = await waitFor(
      () => projectFile(folder, id),
      (found) => found?.envelope?.data?.title === `${k78}👍🏽`,
    );
    assert.ok(saved, "the title on disk is the one the field shows");
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("a save the disk refuses shows on the project's screen and is saved again from there", async () => {
    const { page, problems } = await open("/");
    const { id, file } = await newProject(page, "กาแฟเย็น");
    // project.json made a folder: the back end cannot write the project.
    await rm(file);
    await mkdir(file);
    await page.getByLabel("ชื่อโปรเจกต์").fill("ลาเต้เย็นหวานน้อย");
    await flush(page);
    const status = page.locator(".project-bar").getByRole("status");
    await status.getByText("บันทึกไม่สำเร็จ").waitFor();
    assert.match(await status.innerText(), /ยังไม่ได้บันทึก: โปรเจกต์ "ลาเต้เย็นหวานน้อย"/);
    // The same line is on every step of the project.
    await page.evaluate((hash) => (location.hash = hash), `#/project/${id}/script`);
    await status.getByText("บันทึกไม่สำเร็จ").waitFor();

    await rm(file, { recursive: true });
    await status.getByRole("button", { name: "ลองบันทึกอีกครั้ง" }).click();
    await status.getByText("บันทึกแล้ว").waitFor();
    const saved = await waitFor(
      () => projectFile(folder, id),
      (found) => found?.envelope?.data?.title === "ลาเต้เย็นหวานน้อย",
    );
    assert.ok(saved, "the retry wrote the title the screen shows");
    assert.equal(await status.getByRole("button").count(), 0);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("a clip's name and its deletion from the clip list reach project.json", async () => {
    const id = "sample-cafe-project";
    const { page, problems } = await open(`/project/${id}/storyboard`);
    const list = page.getByRole("list", { name: "คลิปของโปรเจกต์" });
    await list.waitFor();
    // A title over 18 characters shows its first 16 and "…", then the clip's ratios.
    assert.equal(await list.innerText(), "กาแฟแก้วโปรดตอนเ… · 9:16");

    const renameButton = list.getByRole("button", { name: "เปลี่ยนชื่อคลิป" });
    await renameButton.click();
    const field = list.getByLabel("ชื่อคลิป", { exact: true });
    await field.fill("ชื่อที่ไม่เก็บ");
    await field.press("Escape");
    await field.waitFor({ state: "detached" });
    // Enter and Escape give the focus back to the rename button, as the dialogs do.
    assert.equal(await focused(renameButton), true);
    assert.equal(await list.innerText(), "กาแฟแก้วโปรดตอนเ… · 9:16");
    await renameButton.click();
    await field.fill("ลาเต้เย็น");
    await field.press("Enter");
    await field.waitFor({ state: "detached" });
    assert.equal(await focused(renameButton), true);
    const renamed = await waitFor(
      () => projectFile(folder, id),
      (found) => found?.envelope?.data?.clips?.[0]?.title === "ลาเต้เย็น",
    );
    assert.equal(renamed.envelope.data.clips[0].title, "ลาเต้เย็น");
    assert.equal(await list.innerText(), "ลาเต้เย็น · 9:16");

    const remove = list.getByRole("button", { name: "ลบคลิป" });
    await remove.click();
    const ask = page.getByRole("alertdialog", {
      name: "ลบคลิปนี้? (บท เสียง ภาพ และผลตัดต่อของคลิปนี้จะหายจากโปรเจกต์)",
    });
    await ask.waitFor();
    const keep = ask.getByRole("button", { name: "ไม่ลบ" });
    // The question takes the focus on its safe answer; Escape and "ไม่ลบ" give it back.
    assert.equal(await focused(keep), true);
    await page.keyboard.press("Escape");
    await ask.waitFor({ state: "detached" });
    assert.equal(await focused(remove), true);
    await remove.click();
    await keep.click();
    await ask.waitFor({ state: "detached" });
    assert.equal(await focused(remove), true);
    await flush(page);
    assert.equal((await projectFile(folder, id)).envelope.data.clips.length, 1);

    await remove.click();
    await ask.getByRole("button", { name: "ลบ", exact: true }).click();
    await page.waitForURL((url) => url.hash === `#/project/${id}/storyboard`);
    const left = await waitFor(
      () => projectFile(folder, id),
      (found) => found?.envelope?.data?.clips?.length === 0,
    );
    assert.deepEqual(left.envelope.data.clips, []);
    // A voice-over project keeps the way to a new clip under its empty list.
    assert.equal(await list.getByRole("listitem").count(), 0);
    assert.equal(await page.getByRole("button", { name: "คลิปเสียงพากย์ใหม่" }).count(), 1);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("a channel with a project: its deletion moves the project, or deletes it with the channel", async () => {
    const { page, problems } = await open("/");
    const moving = await newChannel(page, "ช่องย้ายงาน");
    const moved = await newProject(page, "งานที่ย้าย");
    assert.equal((await projectFile(folder, moved.id)).envelope.data.channelId, moving);

    const dialog = await askChannelDeletion(page, moving);
    const text = await dialog.innerText();
    for (const line of [
      "ช่องย้ายงาน",
      "สไตล์ เสียง และการตั้งค่า AI ของช่องนี้จะหายไป",
      "ช่องนี้มี 1 โปรเจกต์ จะทำอย่างไรกับโปรเจกต์?",
    ]) {
      assert.ok(text.includes(line), `${line} in ${text}`);
    }
    assert.equal(await dialog.getByRole("radio", { name: "ย้ายไปช่อง" }).isChecked(), true);
    const target = await dialog.getByLabel("ช่องที่จะย้ายไป").inputValue();
    assert.notEqual(target, moving);
    // Choosing to delete the projects shows what goes with them and names the button so.
    await dialog.getByRole("radio", { name: "ลบโปรเจกต์ทั้งหมดด้วย" }).check();
    assert.ok((await dialog.innerText()).includes("ลบถาวร กู้คืนไม่ได้"));
    assert.equal(await dialog.getByRole("button", { name: "ลบช่องและโปรเจกต์ถาวร" }).count(), 1);
    await dialog.getByRole("radio", { name: "ย้ายไปช่อง" }).check();
    await dialog.getByRole("button", { name: "ลบช่อง", exact: true }).click();
    await page.waitForURL((url) => url.hash === "#/");
    const after = await waitFor(
      () => projectFile(folder, moved.id),
      (found) => found?.envelope?.data?.channelId === target,
    );
    assert.equal(after.envelope.data.channelId, target);
    assert.equal(after.envelope.data.title, "งานที่ย้าย");
    assert.ok(
      !(await channelsUntil((list) => !list.some((c) => c.id === moving))).some(
        (c) => c.id === moving,
      ),
    );

    const going = await newChannel(page, "ช่องลบทั้งหมด");
    const deleted = await newProject(page, "งานที่ลบ");
    const second = await askChannelDeletion(page, going);
    await second.getByRole("radio", { name: "ลบโปรเจกต์ทั้งหมดด้วย" }).check();
    await second.getByRole("button", { name: "ลบช่องและโปรเจกต์ถาวร" }).click();
    await page.waitForURL((url) => url.hash === "#/");
    const gone = await waitFor(
      () => projectFile(folder, deleted.id),
      (found) => found === null,
    );
    assert.equal(gone, null);
    // The project moved before is still there.
    assert.equal((await projectFile(folder, moved.id))?.envelope?.data?.title, "งานที่ย้าย");
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("the step bar's menu switches the chat on in the step's place and off again", async () => {
    const { page, problems } = await open("/project/sample-cafe-project/footage");
    const menuButton = page.getByRole("button", { name: "ตัวเลือกเพิ่มเติม" });
    const chat = page.getByRole("heading", { name: "แชตกับ AI", exact: true });
    const item = page.getByRole("menuitemcheckbox", { name: "แชตกับ AI ช่วยแก้โปรเจกต์" });
    await menuButton.click();
    assert.equal(await item.getAttribute("aria-checked"), "false");
    await item.click();
    await chat.waitFor();
    await menuButton.click();
    assert.equal(await item.getAttribute("aria-checked"), "true");
    await item.click();
    await chat.waitFor({ state: "detached" });
    assert.equal(await focused(menuButton), true);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("the help menu holds the chat and the manual; Escape closes it and gives the focus back", async () => {
    const { page, problems } = await open("/");
    const button = page.getByRole("button", { name: "ช่วยเหลือ", exact: true });
    await button.click();
    const menu = page.getByRole("menu", { name: "ช่วยเหลือ", exact: true });
    await menu.waitFor();
    // The test host answers no shell plug-in but the file dialogs: the version line, which the
    // shell's `version` gives, is not drawn here.
    assert.deepEqual(await menu.getByRole("menuitem").allInnerTexts(), ["แชทกับเรา", "คู่มือการใช้งาน"]);
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
    assert.equal(await focused(button), true);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("a project card's menu deletes it from home, and the delete notice tells how it went", async () => {
    const { page, problems } = await open("/");
    const { id, file } = await newProject(page, "งานจากหน้าแรก");
    await page.evaluate(() => (location.hash = "#/"));
    const menuButton = page.getByRole("button", { name: "ตัวเลือกของโปรเจกต์ งานจากหน้าแรก" });
    await menuButton.click();
    await page.getByRole("menuitem", { name: "ลบโปรเจกต์…" }).click();
    const dialog = page.getByRole("dialog", { name: "ลบโปรเจกต์นี้ถาวร?" });
    await dialog.waitFor();
    assert.ok((await dialog.innerText()).includes("งานจากหน้าแรก"));
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.equal(await focused(menuButton), true);
    await flush(page);
    assert.ok((await stat(join(file, ".."))).isDirectory());

    await menuButton.click();
    await page.getByRole("menuitem", { name: "ลบโปรเจกต์…" }).click();
    await dialog.getByRole("button", { name: "ลบถาวร" }).click();
    await dialog.waitFor({ state: "detached" });
    const notice = page.locator(".notice-delete");
    await notice.and(page.locator(".is-done")).waitFor();
    // The label is the project's title, then what was freed.
    assert.match(
      await notice.locator(".notice__text").innerText(),
      /^งานจากหน้าแรก ลบแล้ว( คืนพื้นที่ \d[\d.]* (KB|MB|GB))?$/,
    );
    assert.equal(
      await page.getByRole("button", { name: "ตัวเลือกของโปรเจกต์ งานจากหน้าแรก" }).count(),
      0,
    );
    assert.equal(
      await waitFor(
        () => projectFile(folder, id),
        (found) => found === null,
      ),
      null,
    );
    await notice.getByRole("button", { name: "ปิดข้อความ" }).click();
    await notice.waitFor({ state: "detached" });
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("the project's deletion: Escape and cancel keep its folder, the confirm removes it and goes home", async () => {
    const { page, problems } = await open("/");
    const { id, file } = await newProject(page, "ทริปเชียงใหม่");
    const projectDir = join(file, "..");

    const item = page.getByRole("button", { name: "ลบโปรเจกต์", exact: true });
    await item.click();
    const dialog = page.getByRole("dialog", { name: "ลบโปรเจกต์นี้ถาวร?" });
    await dialog.waitFor();
    const text = await dialog.innerText();
    for (const line of [
      "ทริปเชียงใหม่",
      "สคริปต์ Storyboard และไฟล์ที่ตัดต่อแล้วของโปรเจกต์นี้จะหายไป งานที่กำลังทำอยู่จะถูกยกเลิก",
      "ลบถาวร กู้คืนไม่ได้ · ไฟล์ที่แอปสร้าง (ถอดเสียง ตัวอย่าง คลิปที่ตัดต่อ ปก เสียงพากย์ ไฟล์ชั่วคราว) ถูกลบออกจากเครื่องด้วย",
      "ไฟล์ฟุตเทจต้นฉบับของคุณ (ในเครื่องหรือ NAS) และไฟล์ที่ส่งออกไปแล้วไม่ถูกแตะ",
    ]) {
      assert.ok(text.includes(line), `${line} in ${text}`);
    }
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.equal(await focused(item), true);
    await item.click();
    await dialog.getByRole("button", { name: "ยกเลิก" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.equal(await focused(item), true);
    await flush(page);
    assert.ok((await stat(projectDir)).isDirectory());
    assert.match(page.url(), new RegExp(`#/project/${id}/footage$`));

    await item.click();
    await dialog.getByRole("button", { name: "ลบถาวร" }).click();
    await page.waitForURL((url) => url.hash === "#/");
    const gone = await waitFor(
      () => projectFile(folder, id),
      (found) => found === null,
    );
    assert.equal(gone, null);
    assert.deepEqual(problems, []);
    await page.close();
  });
});
