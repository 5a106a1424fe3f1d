// The settings screen in Debian's Chromium against the real `zorvik-testhost`: the storage move
// with the back end's progress events, the crash report and usage data switches, a Whisper
// install the machine has no engine pack for, and the AI source rows with a key checked at the
// provider's real address (a fake reached over TLS).
import assert from "node:assert/strict";
import { mkdir, readdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { before, test } from "node:test";
import { skipOnboarding } from "./first_start.mjs";
import { collectProblems, waitFor } from "./harness/app.mjs";
import { fakeProvider, openApp } from "./harness/fixture.mjs";

const {
  folder,
  testhost,
  server,
  browser,
  fakes: { provider },
} = await openApp("settings", {
  fakes: { provider: fakeProvider(["api.openai.com"]) },
  // The speech engine's test catalogue with its model installed, but no engine program: the
  // install list is then the CPU engine pack, which this platform pins no build of.
  speech: "model",
  host: { args: ["--test-dialogs"], environment: { PATH: "/usr/bin:/bin" } },
  browser: "plain",
});

/** The settings over the real back end, with the greetings of a fresh installation answered. */
async function openSettings(section) {
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  const problems = collectProblems(page);
  await skipOnboarding(page);
  await page.addInitScript(() => {
    localStorage.setItem("zorvik.signin.welcomeSeen.v1", "1");
    localStorage.setItem("zorvik.pref.zv.analytics.asked", "no");
  });
  await page.goto(`${server.url}/?testhost=/#/settings${section ? `?section=${section}` : ""}`);
  await page.getByRole("heading", { name: "ตั้งค่า", exact: true }).waitFor();
  return { page, problems };
}

test("?section= scrolls its section 24 px below the top of the page; without it nothing scrolls", async () => {
  const page = await browser.newPage({ viewport: { width: 1200, height: 700 } });
  await skipOnboarding(page);
  await page.addInitScript(() => {
    localStorage.setItem("zorvik.signin.welcomeSeen.v1", "1");
    localStorage.setItem("zorvik.pref.zv.analytics.asked", "no");
  });
  // The page's own mocks answer: no back end is needed for the layout.
  await page.goto(`${server.url}/#/settings?section=stt`);
  await page.getByRole("button", { name: /^ติดตั้ง Whisper · / }).waitFor();
  await page.getByText("เร่งความเร็วด้วยการ์ดจอ").waitFor();
  // Cards above it still grow as their data arrives; the section is kept in its place.
  await page.waitForFunction(() => {
    const main = document.getElementById("main");
    const card = document.getElementById("set-stt");
    const offset = card.getBoundingClientRect().top - main.getBoundingClientRect().top;
    return main.scrollTop > 0 && Math.round(offset) === 24;
  });

  await page.goto(`${server.url}/#/settings`);
  await page.reload();
  await page.getByText("เร่งความเร็วด้วยการ์ดจอ").waitFor();
  assert.equal(await page.evaluate(() => document.getElementById("main").scrollTop), 0);
  await page.close();
});

const calls = (name) => server.forwarded.filter((call) => call.path === `/invoke/${name}`);

test("a row's tip opens inside the main area, clear of the navigation beside it", async () => {
  const { page, problems } = await openSettings();
  await page.setViewportSize({ width: 1360, height: 860 });
  const nav = await page.locator(".side-nav").boundingBox();
  const main = await page.locator("#main").boundingBox();
  const tips = page.locator("#main .set-tip:visible");
  await tips.first().waitFor();
  const covering = [];
  for (let index = 0; index < (await tips.count()); index += 1) {
    await tips.nth(index).scrollIntoViewIfNeeded();
    await tips.nth(index).hover();
    const bubble = await page.getByRole("tooltip").boundingBox();
    if (bubble.x < nav.x + nav.width || bubble.x < main.x) {
      covering.push(await page.getByRole("tooltip").textContent());
    }
    await page.mouse.move(main.x + main.width - 4, main.y + 4);
    await page.getByRole("tooltip").waitFor({ state: "detached" });
  }
  assert.deepEqual(covering, []);
  assert.deepEqual(problems, []);
  await page.close();
});

test("AI source: the key source is chosen once, and a key the provider rejects stays saved", async () => {
  const { page, problems } = await openSettings("ai");
  const card = page.getByRole("region", { name: "แหล่ง AI" });
  await card.getByRole("radio", { name: /API Key/ }).click();
  await card.getByRole("radiogroup", { name: "ผู้ให้บริการสมอง AI" }).waitFor();
  // Choosing the mode that is already on sends nothing.
  await card.getByRole("radio", { name: /API Key/ }).click();
  await card.getByRole("radio", { name: "OpenAI" }).click();
  await card.locator('[data-provider="openai"] input[type=password]').waitFor();
  assert.equal(calls("ai_set_mode").length, 1);
  assert.equal(calls("ai_set_brain").length, 1);

  provider.answerWith(() => ({
    status: 401,
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ error: { message: "Incorrect API key provided" } }),
  }));
  const row = card.locator('[data-provider="openai"]');
  await row.getByLabel("API key ของ OpenAI").fill("  sk-settings-0123  ");
  await row.getByRole("button", { name: "บันทึก" }).click();
  await row
    .getByText(
      'key ของ OpenAI ไม่ถูกต้องหรือถูกยกเลิกแล้ว ตรวจว่าคัดลอกมาครบทั้งตัว · กด "เปลี่ยน" แล้ววาง key ใหม่',
    )
    .waitFor();
  // Saved all the same: the row shows the stored key, and the brain choice marks it.
  await row.getByRole("button", { name: "เปลี่ยน" }).waitFor();
  await card.getByRole("radio", { name: "OpenAI ••••" }).waitFor();
  const sent = provider.requests.at(-1);
  assert.equal(sent.headers.authorization, "Bearer sk-settings-0123");
  assert.deepEqual(problems, []);
  await page.close();
});

test("crash reports, diagnostics and usage data: each switch reaches its setting, the report shows first", async () => {
  const { page, problems } = await openSettings("gen");
  const crash = page.getByRole("switch", { name: "ส่งรายงานข้อผิดพลาดอัตโนมัติ" });
  await crash.waitFor();
  const settingsFile = join(testhost.dataDir, "crash-settings.json");
  const enabled = async () => JSON.parse(await readFile(settingsFile, "utf8")).enabled;
  const wasOn = await crash.isChecked();
  await crash.click();
  await page.waitForFunction(
    (on) => document.querySelector('[aria-label="ส่งรายงานข้อผิดพลาดอัตโนมัติ"]')?.checked === on,
    !wasOn,
  );
  assert.equal(await enabled(), !wasOn);
  await crash.click();
  await page.waitForFunction(
    (on) => document.querySelector('[aria-label="ส่งรายงานข้อผิดพลาดอัตโนมัติ"]')?.checked === on,
    wasOn,
  );
  assert.equal(await enabled(), wasOn);

  const counts = page.getByRole("switch", { name: "ตัวเลขสถิติ" });
  const events = page.getByRole("switch", { name: "กิจกรรมในแอป" });
  assert.equal(await counts.isChecked(), true);
  assert.equal(await events.isChecked(), false);
  await counts.click();
  await events.click();
  const prefs = await page.evaluate(() => ({
    share: localStorage.getItem("zorvik.pref.zv.usage.share"),
    events: localStorage.getItem("zorvik.pref.zv.analytics.events"),
    asked: localStorage.getItem("zorvik.pref.zv.analytics.asked"),
  }));
  assert.deepEqual(prefs, { share: "0", events: "1", asked: "yes" });

  // The diagnostics dialog shows the machine report before anything is sent.
  await page.getByRole("button", { name: "ส่งข้อมูล", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "ส่งข้อมูลให้ทีม" });
  await dialog.getByText("ดูข้อมูลที่จะส่ง (ไม่มีคลิป บท ชื่อโปรเจกต์ หรือ key)").click();
  const shown = dialog.locator("pre").filter({ hasText: '"app"' });
  await shown.waitFor();
  const report = JSON.parse(await shown.innerText());
  assert.equal(typeof report.app, "string");
  assert.equal(calls("crash_send_diagnostics").length, 0);
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
  assert.deepEqual(problems, []);
  await page.close();
});

test("refusing the first-start usage question: the settings show both usage switches off, and nothing leaves", async () => {
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  const problems = collectProblems(page);
  await skipOnboarding(page);
  // The page's own timers run on a clock the test moves: the question's delay and the usage
  // reporters' first ping pass without waiting.
  await page.clock.install();
  const before = { track: calls("analytics_track").length, ping: calls("rorov_app_ping").length };
  const cleared = calls("analytics_clear").length;
  await page.goto(`${server.url}/?testhost=/#/`);
  await page.getByText("วันนี้จะทำคลิปเรื่องอะไรดีครับ").waitFor();
  await page.clock.runFor(4_500);
  const question = page.getByRole("dialog", { name: "ข้อมูลการใช้งาน" });
  await question.getByRole("button", { name: "ไม่อนุญาต", exact: true }).click();
  await question.waitFor({ state: "detached" });
  // Past the first app ping and the first usage report of the reporters' schedule.
  await page.clock.runFor(30_000);

  await page.evaluate(() => {
    window.location.hash = "#/settings?section=gen";
  });
  await page.getByRole("heading", { name: "ตั้งค่า", exact: true }).waitFor();
  const counts = page.getByRole("switch", { name: "ตัวเลขสถิติ" });
  const events = page.getByRole("switch", { name: "กิจกรรมในแอป" });
  await counts.waitFor();
  assert.equal(await counts.isChecked(), false);
  assert.equal(await events.isChecked(), false);
  await page.clock.runFor(30_000);
  // Nothing went to the analytics queue or to the account service, and what was queued is gone.
  assert.equal(calls("analytics_track").length, before.track);
  assert.equal(calls("rorov_app_ping").length, before.ping);
  assert.equal(calls("analytics_clear").length, cleared + 1);

  // Switching the counts on again in the settings is what sends them: the switch tells the truth.
  await counts.click();
  const ping = page.waitForResponse((response) =>
    response.url().includes("/invoke/rorov_app_ping"),
  );
  await page.clock.runFor(3_600_000);
  await ping;
  assert.equal(calls("rorov_app_ping").length, before.ping + 1);
  assert.equal(calls("analytics_track").length, before.track);
  assert.deepEqual(problems, []);
  await page.close();
});

test("a Whisper install without an engine pack for this machine shows the refusal and reads the status again", async () => {
  const { page, problems } = await openSettings("stt");
  const card = page.getByRole("region", { name: "ถอดเสียงเป็นข้อความ" });
  const install = card.getByRole("button", { name: /^ติดตั้ง Whisper · / });
  await install.waitFor();
  // With room on the disk the AI readiness panel starts the same download by itself; the
  // count starts once that try has met the same refusal.
  const status = await (await fetch(`${server.url}/invoke/stt_status`, { method: "POST" })).json();
  const free = status.value?.freeMb;
  if (free === null || free === undefined || free >= 5000) {
    await page
      .getByRole("region", { name: "ความพร้อมของ AI" })
      .getByRole("button", { name: "โหลดไม่สำเร็จ ลองใหม่" })
      .waitFor();
  }
  const downloads = calls("stt_download_model").length;
  const reads = calls("stt_status").length;
  await install.click();
  await card.getByRole("alert").filter({ hasText: "ชุดนี้ใช้กับเครื่องนี้ไม่ได้" }).waitFor();
  assert.deepEqual(
    calls("stt_download_model")
      .slice(downloads)
      .map((call) => JSON.parse(call.body).id),
    ["engine-cpu"],
  );
  // The status is read again after the refusal is shown: wait for that read, not for a time.
  assert.equal(
    await waitFor(
      () => calls("stt_status").length,
      (count) => count > reads,
    ),
    reads + 1,
  );
  assert.deepEqual(problems, []);
  await page.close();
});

test("the storage row moves every project to a chosen folder, following the move's progress", async () => {
  const { page, problems } = await openSettings("gen");
  const oldRoot = join(testhost.dataDir, "projects");
  // A project of the page's own, saved by the store.
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__?.());
  const chosen = join(folder, "disk");
  await mkdir(chosen, { recursive: true });
  const target = join(chosen, "Zorvik");
  const before = (await readdir(oldRoot)).filter((name) => !name.startsWith("."));
  assert.ok(before.length > 0, "the page saved no project");

  await testhost.answerDialog("open", chosen);
  // The move's answer waits until the page has followed every progress event to the end.
  let release;
  const released = new Promise((resolve) => (release = resolve));
  await page.route(
    (url) => url.pathname === "/invoke/storage_move",
    async (route) => {
      const response = await route.fetch();
      await released;
      await route.fulfill({ response });
    },
  );

  await page.locator("#set-gen").getByRole("button", { name: "เปลี่ยน", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "ย้ายที่เก็บงาน?" });
  await dialog.waitFor();
  await dialog.getByText(target, { exact: true }).waitFor();
  await dialog.getByText(`ที่เดิม: ${oldRoot}`).waitFor();
  await dialog.getByText(new RegExp(`^ย้ายงานเดิมทั้งหมด ${before.length} โปรเจกต์ `)).waitFor();
  await dialog.getByText("ไดรฟ์เดียวกัน ย้ายได้เร็ว ไม่ใช้พื้นที่เพิ่ม").waitFor();
  await dialog.getByRole("button", { name: "ย้ายที่เก็บ" }).click();

  const progress = dialog.locator(".set-move__progress");
  await dialog.locator('.set-move__progress[data-phase="cleanup"]').waitFor();
  assert.equal(await progress.getAttribute("data-pct"), "100");
  assert.match(await progress.innerText(), /^กำลังลบของเดิม… · อย่าปิดแอประหว่างนี้/);
  // Nothing closes the dialog while the move runs.
  await page.keyboard.press("Escape");
  assert.equal(await dialog.count(), 1);
  assert.equal(await dialog.getByRole("button", { name: "ยกเลิก" }).isDisabled(), true);
  release();

  const done = page.getByRole("dialog", { name: "ย้ายที่เก็บงานเสร็จแล้ว" });
  await done.waitFor();
  await done.getByText(new RegExp(`^ย้ายงาน ${before.length} โปรเจกต์ .* แล้ว งานทั้งหมดอยู่ที่`)).waitFor();
  const moved = (await readdir(target)).filter((name) => !name.startsWith("."));
  assert.deepEqual(moved.sort(), before.sort());
  await assert.rejects(readdir(oldRoot));

  // "ตกลง" reloads the page, which reads its projects from the new place.
  await Promise.all([
    page.waitForEvent("load"),
    done.getByRole("button", { name: "ตกลง" }).click(),
  ]);
  await page.getByText(target, { exact: true }).first().waitFor();

  // The way back: the original folder is gone, so no folder dialog could pick it; the row's
  // "ย้ายกลับที่เดิม" moves the projects into it, not into a "Zorvik" folder beside it.
  await page.locator("#set-gen").getByRole("button", { name: "ย้ายกลับที่เดิม" }).click();
  const back = page.getByRole("dialog", { name: "ย้ายที่เก็บงาน?" });
  await back.getByText(oldRoot, { exact: true }).waitFor();
  await back.getByText(`ที่เดิม: ${target}`).waitFor();
  await back.getByRole("button", { name: "ย้ายที่เก็บ" }).click();
  const home = page.getByRole("dialog", { name: "ย้ายที่เก็บงานเสร็จแล้ว" });
  await home.getByText(new RegExp(`^ย้ายงาน ${before.length} โปรเจกต์ .* แล้ว งานทั้งหมดอยู่ที่`)).waitFor();
  const returned = (await readdir(oldRoot)).filter((name) => !name.startsWith("."));
  assert.deepEqual(returned.sort(), before.sort());
  await assert.rejects(readdir(target));
  await Promise.all([
    page.waitForEvent("load"),
    home.getByRole("button", { name: "ตกลง" }).click(),
  ]);
  await page.getByText(oldRoot, { exact: true }).first().waitFor();
  assert.equal(
    await page.locator("#set-gen").getByRole("button", { name: "ย้ายกลับที่เดิม" }).count(),
    0,
  );
  assert.deepEqual(problems, []);
  await page.close();
});
