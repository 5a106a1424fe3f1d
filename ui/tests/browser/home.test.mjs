// The home screen over the real back end: the AI readiness panel's rows as the back end answers
// them, read again when a key is stored from the panel.
import assert from "node:assert/strict";
import { test } from "node:test";
import { skipOnboarding } from "./first_start.mjs";
import { collectProblems } from "./harness/app.mjs";
import { fakeProvider, openApp } from "./harness/fixture.mjs";

const { server, browser } = await openApp("home", {
  fakes: { provider: fakeProvider(["api.elevenlabs.io"]) },
  // A model installed but no engine program: nothing transcribes until a key or a pack comes.
  speech: "model",
  host: { environment: { PATH: "/usr/bin:/bin" } },
  browser: "plain",
});

test("the home screen's AI readiness: each row as the back end has it, read again once a key is stored", async () => {
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  const problems = collectProblems(page);
  await skipOnboarding(page);
  await page.addInitScript(() => {
    localStorage.setItem("zorvik.signin.welcomeSeen.v1", "1");
    localStorage.setItem("zorvik.pref.zv.analytics.asked", "no");
  });
  await page.goto(`${server.url}/?testhost=/#/`);
  const panel = page.getByRole("region", { name: "ความพร้อมของ AI" });
  const row = (name) => panel.locator(`[data-row="${name}"]`);
  await row("ai").getByRole("button", { name: "ตั้งค่าคนเขียนบท" }).click();
  await row("ai").getByText("ใช้ Claude หรือ ChatGPT ที่คุณมีอยู่ เลือกด้านล่าง หรือที่ ตั้งค่า › AI").waitFor();
  // No engine runs and the machine has no engine pack: the download the panel starts by itself
  // meets the back end's refusal, or, on a full disk, waits for the button.
  await row("stt")
    .getByRole("button", { name: /^(โหลดไม่สำเร็จ ลองใหม่|โหลดตัวถอดเสียงฟรี)/ })
    .waitFor();

  await row("voice").getByRole("button", { name: "ใส่ key เสียง AI" }).click();
  await row("voice").getByLabel("API key ของ ElevenLabs").fill("el-home-0123");
  await row("voice").getByRole("button", { name: "บันทึก" }).click();
  // The key is stored at once: the back end now transcribes through ElevenLabs, and the panel
  // reads that again. The voice still waits for the AI, which Rorov runs here and nobody signed in.
  await row("stt").getByText("พร้อม", { exact: true }).waitFor();
  assert.equal(await row("voice").getByRole("button", { name: "ใส่ key เสียง AI" }).count(), 1);
  assert.deepEqual(problems, []);
  await page.close();
});
