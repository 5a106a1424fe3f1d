// The settings' trash in Debian's Chromium against the real back end (`zorvik-testhost`), over a
// projects folder holding two orphan folders: one of only what the app writes in a project, and
// one holding a file of the user's. The card counts and offers only the first; it names the
// second with why it stays; emptying removes the first, keeps the second whole, and claims no
// file held open by another program. "เปิดโฟลเดอร์" beside the kept folder opens that folder itself
// (a stand-in `xdg-open` notes what it is given).
import assert from "node:assert/strict";
import { access, chmod, mkdir, readdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { skipOnboarding } from "./first_start.mjs";
import { collectProblems, waitFor } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const OURS = "orphan-ours";
const FOREIGN = "orphan-foreign";

let opened;

const app = await openApp("trash", {
  host: async (folder) => {
    const bin = join(folder, "bin");
    await mkdir(bin, { recursive: true });
    opened = join(folder, "opened.txt");
    await writeFile(join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
    await chmod(join(bin, "xdg-open"), 0o755);
    return {
      environment: { PATH: `${bin}:${process.env.PATH}` },
      prepare: async (dataDir) => {
        const projects = join(dataDir, "projects");
        await mkdir(join(projects, OURS, "render"), { recursive: true });
        await writeFile(join(projects, OURS, "render", "cut.mp4"), Buffer.alloc(2048));
        await mkdir(join(projects, FOREIGN), { recursive: true });
        await writeFile(join(projects, FOREIGN, "notes.txt"), Buffer.alloc(300 * 1024, 0x61));
      },
    };
  },
  browser: "plain",
});

/** The folders the stand-in opener was given, once it has been given `count` of them. */
function openedFolders(count) {
  return waitFor(
    async () => (await readFile(opened, "utf8").catch(() => "")).split("\n").filter(Boolean),
    (lines) => lines.length >= count,
  );
}

test("the trash offers only what the clean-up removes and names the folder it keeps", async () => {
  const page = await app.browser.newPage({ viewport: { width: 1360, height: 860 } });
  const problems = collectProblems(page);
  await skipOnboarding(page);
  await page.addInitScript(() => localStorage.setItem("zorvik.pref.zv.analytics.asked", "no"));
  await page.goto(`${app.server.url}/?testhost=/#/settings`);
  const row = page.locator(".set-row").filter({ hasText: "ถังขยะ" });
  await row.getByText("1 รายการ").waitFor();
  const text = await row.innerText();
  assert.doesNotMatch(text, /300/);
  assert.match(text, /ไม่ลบ 1 โฟลเดอร์/);
  assert.match(text, new RegExp(`${FOREIGN} · มีไฟล์ที่ไม่ใช่ของแอป`));
  // The opener runs as a process of its own: its note is waited for, not assumed.
  await row.getByRole("button", { name: `เปิดโฟลเดอร์ ${FOREIGN}` }).click();
  const projects = join(app.testhost.dataDir, "projects");
  assert.deepEqual(await openedFolders(1), [join(projects, FOREIGN)]);

  await row.getByRole("button", { name: "ล้างถังขยะ" }).click();
  const confirm = page.getByRole("dialog", { name: "ล้างถังขยะถาวร?" });
  assert.match(await confirm.innerText(), /ไม่ลบ 1 โฟลเดอร์/);
  await confirm.getByRole("button", { name: "ลบถาวร" }).click();
  await confirm.waitFor({ state: "detached" });
  const result = row.getByRole("status");
  await result.getByText(/^ล้างแล้ว/).waitFor();
  assert.doesNotMatch(await result.innerText(), /ถูกเปิดอยู่/);
  await row.getByText("ว่าง", { exact: true }).waitFor();
  assert.equal(await row.getByRole("button", { name: "ล้างถังขยะ" }).isDisabled(), true);
  assert.match(await row.innerText(), new RegExp(`${FOREIGN} · มีไฟล์ที่ไม่ใช่ของแอป`));

  await assert.rejects(access(join(projects, OURS)));
  assert.deepEqual(await readdir(join(projects, FOREIGN)), ["notes.txt"]);
  assert.deepEqual(problems, []);
});
