// The voice clone dialog in Debian's Chromium, recording from the browser's stand-in microphone
// (a WAV made here with ffmpeg plays as the input) against the real `zorvik-testhost`, whose
// ElevenLabs is a fake reached over TLS under its real host name. A silent input gives a take
// marked only as without speech; two takes of about half a minute each are sent, as two samples,
// to `voice_clone`, and the back end's form to ElevenLabs carries both. Without a MediaRecorder the
// page records its own WAV, which the dialog checks and plays and the back end converts.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { collectProblems, launchBrowser, STEP, WORK } from "./harness/app.mjs";
import { fakeProvider, openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);
const here = fileURLToPath(new URL(".", import.meta.url));

const json = (body) => ({
  status: 200,
  headers: { "content-type": "application/json" },
  body: JSON.stringify(body),
});

const {
  folder,
  server,
  fakes: { eleven },
} = await openApp("voice", {
  fakes: { eleven: fakeProvider(["api.elevenlabs.io"]) },
  page: { vite: join(here, "voice", "vite.config.ts") },
  browser: false,
});
eleven.answerWith((request) => {
  if (request.method === "GET" && request.url.startsWith("/v2/voices")) {
    return json({
      voices: [
        {
          voice_id: "acct1",
          name: "Narrator",
          category: "premade",
          labels: { gender: "female", age: "young", accent: "american" },
          preview_url: null,
          verified_languages: [{ language: "th", model_id: "eleven_v4", accent: "thai" }],
        },
      ],
      has_more: false,
      total_count: null,
      next_page_token: null,
    });
  }
  if (request.method === "POST" && request.url === "/v1/voices/add") {
    return json({ voice_id: "cloned1Voice", requires_verification: false });
  }
  return { status: 404, body: "" };
});

/** A browser whose microphone plays `wav` (looped), granted without asking. */
function browserHearing(wav) {
  return launchBrowser([
    "--use-fake-device-for-media-stream",
    "--use-fake-ui-for-media-stream",
    `--use-file-for-fake-audio-capture=${wav}`,
  ]);
}

/** Ten seconds of `source` (an ffmpeg audio source) as 48 kHz mono 16-bit WAV. */
async function wavOf(name, source) {
  const file = join(folder, name);
  await run("ffmpeg", [
    "-v", "error", "-f", "lavfi", "-i", source, "-t", "10",
    "-ac", "1", "-ar", "48000", "-c:a", "pcm_s16le", file,
  ]); // prettier-ignore
  return file;
}

/** The picker over the real back end, with ElevenLabs under the user's key, and the dialog open. */
async function openDialog(browser, { withoutRecorder = false } = {}) {
  const page = await browser.newPage();
  if (withoutRecorder) {
    await page.addInitScript(() => {
      delete window.MediaRecorder;
      // The page's policy lets nothing fetch a blob: URL; the test reads the takes' files here.
      const made = (window.__blobs = new Map());
      const createObjectURL = URL.createObjectURL;
      URL.createObjectURL = (blob) => {
        const url = createObjectURL.call(URL, blob);
        made.set(url, blob);
        return url;
      };
    });
  }
  const problems = collectProblems(page);
  await page.goto(`${server.url}/?testhost=/`);
  await page.waitForSelector("body[data-ready=true]", { state: "attached" });
  await page.evaluate(async () => {
    const { bridge } = window.voice;
    await bridge.aiSetMode("custom");
    await bridge.secretSet("key.elevenlabs", "el-test-key");
    window.voice.mount();
  });
  await page.getByText("Narrator").waitFor();
  await page.getByRole("button", { name: "โคลนเสียงของคุณ" }).click();
  const dialog = page.getByRole("dialog", { name: "โคลนเสียงของคุณ" });
  await dialog.waitFor();
  return { page, dialog, problems };
}

/** Records one take until the button has counted `sec` seconds; answers the take's row. */
async function recordTake(page, dialog, n, sec) {
  await dialog.getByRole("button", { name: n === 1 ? "เริ่มอัด" : "อัดเทคต่อไป" }).click();
  const stop = dialog.getByRole("button", { name: /หยุด/ });
  const mark = `หยุด 0:${String(sec).padStart(2, "0")}`;
  await page.waitForFunction(
    (text) =>
      [...document.querySelectorAll("[role=dialog] button")].some((b) =>
        b.textContent?.includes(text),
      ),
    mark,
    { timeout: sec * 1000 + STEP },
  );
  await stop.click();
  const row = dialog.locator(`.vc-take[data-take="${n}"]`);
  await row.waitFor();
  return row;
}

test("a silent input gives a take marked only as without speech", async () => {
  const browser = await browserHearing(await wavOf("silent.wav", "anullsrc=r=48000:cl=mono"));
  try {
    const { page, dialog, problems } = await openDialog(browser);
    const row = await recordTake(page, dialog, 1, 2);
    assert.equal(
      (await row.locator(".vc-take__issues").textContent())?.trim(),
      "ไม่ได้ยินเสียงพูด ตรวจไมโครโฟน",
    );
    assert.equal(await dialog.getByRole("alert").count(), 0, "the microphone opened");
    assert.equal(await dialog.getByRole("button", { name: "ถัดไป" }).isDisabled(), true);
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});

test("two takes of a tone, a minute together, are sent as two samples", async () => {
  const browser = await browserHearing(await wavOf("tone.wav", "sine=frequency=220:r=48000"));
  try {
    const { page, dialog, problems } = await openDialog(browser);
    const first = await recordTake(page, dialog, 1, 31);
    assert.equal(await first.locator(".vc-take__issues").count(), 0, "the tone counts as speech");
    await recordTake(page, dialog, 2, 31);
    assert.equal(
      (await dialog.locator(".vc-verdict").textContent())?.trim(),
      "ความยาวพอดี",
      await dialog.locator(".vc-counter").textContent(),
    );

    await dialog.getByRole("button", { name: "ถัดไป" }).click();
    await dialog.getByRole("textbox", { name: "ชื่อเสียง" }).fill("เสียงทดสอบ");
    await dialog.getByRole("checkbox").check();
    await dialog.getByRole("button", { name: "สร้างเสียง" }).click();
    await dialog.getByText("สร้างเสียง เสียงทดสอบ แล้ว").waitFor({ timeout: WORK });

    const call = server.forwarded.find((f) => f.path === "/invoke/voice_clone");
    assert.ok(call, "the page called voice_clone");
    const { name, samples } = JSON.parse(call.body);
    assert.equal(name, "เสียงทดสอบ");
    assert.equal(samples.length, 2);
    for (const sample of samples) {
      assert.equal(sample.ext, "webm");
      assert.ok(!sample.audioBase64.startsWith("data:"), "no data URL prefix");
      // A WebM file: the EBML header.
      assert.equal(
        Buffer.from(sample.audioBase64, "base64").subarray(0, 4).toString("hex"),
        "1a45dfa3",
      );
    }
    const form = eleven.requests.find((r) => r.method === "POST" && r.url === "/v1/voices/add");
    assert.ok(form, "the back end sent the clone to ElevenLabs");
    assert.equal(form.body.match(/filename="take-\d\.mp3"/g)?.length, 2);
    assert.match(form.body, /name="name"\r\n\r\nเสียงทดสอบ\r\n/);
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});

test("without a MediaRecorder a take is recorded as WAV, checked, played and converted", async () => {
  const browser = await browserHearing(await wavOf("tone-wav.wav", "sine=frequency=220:r=48000"));
  try {
    const { page, dialog, problems } = await openDialog(browser, { withoutRecorder: true });
    const row = await recordTake(page, dialog, 1, 3);
    assert.equal(await row.locator(".vc-take__issues").count(), 0, "the tone counts as speech");
    assert.match((await row.locator(".vc-take__length").textContent()) ?? "", /^0:0[34]$/);
    assert.equal(await dialog.getByRole("alert").count(), 0, "the take was recorded");

    const take = await row.locator("audio").evaluate(async (player) => {
      if (!(player.duration > 0)) {
        await new Promise((resolve) => player.addEventListener("loadedmetadata", resolve));
      }
      const bytes = new Uint8Array(await window.__blobs.get(player.src).arrayBuffer());
      let binary = "";
      for (const byte of bytes) binary += String.fromCharCode(byte);
      return { playerSec: player.duration, audioBase64: btoa(binary) };
    });
    const wav = Buffer.from(take.audioBase64, "base64");
    assert.equal(
      wav.subarray(0, 4).toString("latin1") + wav.subarray(8, 12).toString("latin1"),
      "RIFFWAVE",
    );
    assert.ok(take.playerSec >= 3 && take.playerSec < 4.5, `plays ${take.playerSec} s`);

    // The back end takes the page's WAV as a sample and sends ElevenLabs its MP3.
    const before = eleven.requests.length;
    await page.evaluate((sample) => window.voice.bridge.voiceClone("เสียง WAV", [sample]), {
      audioBase64: take.audioBase64,
      ext: "wav",
    });
    const form = eleven.requests
      .slice(before)
      .find((r) => r.method === "POST" && r.url === "/v1/voices/add");
    assert.ok(form, "the back end sent the clone to ElevenLabs");
    assert.match(form.body, /filename="take-1\.mp3"\r\nContent-Type: audio\/mpeg/i);
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});
