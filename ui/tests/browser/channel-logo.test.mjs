// The logo a new creator picks in the onboarding guide, in Debian's Chromium against the real
// back end (`zorvik-testhost`): it is copied into the channel's own folder, shows in the guide's
// preview, and after a restart of the back end still shows on the channel's style page, its row
// naming the kept file with no "not found".
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { collectProblems } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);

const app = await openApp("channel-logo", {
  host: { args: ["--test-dialogs"] },
  skipOnboarding: false,
  usageAnswered: true,
});
const { folder, context } = app;

/** Waits for `img` to load, failing if it is a broken image. */
async function waitShown(img) {
  await img.waitFor();
  const loaded = await img.evaluate((element) =>
    element.complete
      ? element.naturalWidth > 0
      : new Promise((resolve) => {
          element.addEventListener("load", () => resolve(true), { once: true });
          element.addEventListener("error", () => resolve(false), { once: true });
        }),
  );
  assert.ok(loaded, `a broken image: ${await img.getAttribute("src")}`);
}

test("a logo picked in the guide is kept in the channel's folder and shows after a restart", async () => {
  const picked = join(folder, "outside", "logo.png");
  await mkdir(join(folder, "outside"), { recursive: true });
  await run("ffmpeg", [
    ...["-v", "error", "-f", "lavfi", "-i", "color=c=0x0f766e:s=64x64", "-frames:v", "1"],
    picked,
  ]);

  const page = await context.newPage();
  const problems = collectProblems(page);
  await page.goto(`${app.server.url}/?testhost=/#/`);
  const guide = page.getByRole("dialog", { name: "แนะนำการใช้งาน Zorvik" });
  await guide.getByRole("button", { name: "ต่อไป", exact: true }).click();
  await guide.getByLabel("ชื่อช่อง").fill("ช่องกาแฟ");
  await guide.getByLabel("ช่องเกี่ยวกับอะไร").fill("ชงกาแฟที่บ้าน");
  for (const next of ["ต่อไป: หน้าตาคลิป", "ต่อไป: ตัวหนังสือ", "ต่อไป: แบรนด์และเพลง"]) {
    await guide.getByRole("button", { name: next }).click();
  }
  await app.testhost.answerDialog("open", [picked]);
  await guide.getByRole("button", { name: "เลือกโลโก้" }).click();
  await guide.getByRole("button", { name: "เปลี่ยนโลโก้" }).waitFor();
  await waitShown(guide.locator(".onb-frame__logo img"));
  await guide.getByRole("button", { name: "สร้างช่อง" }).click();
  await guide.getByRole("button", { name: "สร้างช่อง" }).waitFor({ state: "detached" });
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());

  const dataDir = app.testhost.dataDir;
  const channels = JSON.parse(await readFile(join(dataDir, "channels.json"), "utf8")).data;
  const channel = channels.channels.find((c) => c.name === "ช่องกาแฟ");
  const logo = channel.style.brand.logo;
  const channelDir = join(dataDir, "channels", channel.id);
  assert.ok(logo.path.startsWith(`${channelDir}/`), `${logo.path} is not in ${channelDir}`);
  assert.notEqual(logo.path, picked);
  assert.deepEqual(await readFile(logo.path), await readFile(picked));
  assert.deepEqual(problems, []);
  await page.close();

  await app.restart();
  const again = await context.newPage();
  const problemsAgain = collectProblems(again);
  await again.goto(`${app.server.url}/?testhost=/#/channel/${channel.id}/style`);
  await again.getByRole("link", { name: "แบรนด์ & CI" }).click();
  const row = again.locator(".st-logo__slot");
  await waitShown(row.locator("img"));
  const rowText = await row.innerText();
  assert.match(rowText, new RegExp(logo.file.replace(/[.]/g, "\\.")));
  assert.doesNotMatch(rowText, /ไม่พบไฟล์/);
  // Nor is any picture of the page (the live preview's logo among them) a broken one.
  const pictures = again.locator("#main img");
  for (let i = 0; i < (await pictures.count()); i += 1) await waitShown(pictures.nth(i));
  assert.deepEqual(problemsAgain, []);
});
