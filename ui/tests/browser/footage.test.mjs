// The footage step end to end: the built page in Debian's Chromium against the real back end
// (`zorvik-testhost`) whose local speech engine is the fake whisper.cpp with the test model.
// Generated clips are dropped on the page (the shell's drop event, sent through the host), the
// real import and transcription run, and the page, the project folder and the engine agree.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { readFile, stat, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { before, test } from "node:test";
import { promisify } from "node:util";
import {
  beginFootageProject,
  collectProblems,
  projectFile as projectFileIn,
  WORK,
} from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);

let harness;

const app = await openApp("footage", {
  speech: "engine",
  host: { args: ["--test-emit"] },
  harness: true,
});
const { folder, speech: engine, context, harnessServer } = app;

before(async () => {
  harness = await context.newPage();
  await harness.goto(`${harnessServer.url}/?testhost=/`);
  await harness.waitForFunction(() => document.body.dataset.ready === "true");
});

/** A short H.264/AAC clip; the tone's pitch makes each clip's content (and hash) its own. */
async function makeClip(name, frequency = 440) {
  const path = join(folder, name);
  await run("ffmpeg", [
    ...["-hide_banner", "-loglevel", "error", "-y"],
    ...["-f", "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=2"],
    ...["-f", "lavfi", "-i", `sine=frequency=${frequency}:duration=2`],
    ...["-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path],
  ]);
  return path;
}

const sttEngine = (name) =>
  harness.evaluate((engineName) => window.zorvikBridge.sttSetEngine(engineName), name);

/** The shell's drop of files on the page, as the back end sends it. */
async function drop(paths) {
  await app.testhost.emit("zorvik://drag-drop", { paths, position: { x: 10, y: 10 } });
}

async function newProject() {
  const page = await context.newPage();
  const problems = collectProblems(page);
  await page.goto(`${app.server.url}/?testhost=/#/`);
  await beginFootageProject(page);
  await page.getByText("ลากไฟล์มาวางตรงนี้").waitFor();
  const id = decodeURIComponent(new URL(page.url()).hash.split("/")[2]);
  return { page, id, problems };
}

const projectFile = async (id) => (await projectFileIn(folder, id))?.envelope;

const cards = (page) => page.locator('[role="listbox"] [role="option"]');

test("a dropped clip is imported once and transcribed by the local engine", async () => {
  await sttEngine("whisper");
  const clip = await makeClip("talk.mp4");
  const { page, id, problems } = await newProject();
  // The drop zone says where the audio goes with the engine the app runs, not the cloud's line.
  await page
    .getByTestId("drop-zone")
    .getByText("ไฟล์อยู่ในเครื่องคุณ ถอดเสียงในเครื่อง ไม่ส่งไฟล์ออกนอกเครื่อง")
    .waitFor();
  assert.equal(await page.getByText("ส่งขึ้น cloud แค่เสียงเพื่อถอดความ").count(), 0);

  await drop([clip]);
  await page.getByText("ถอดโดย Whisper ในเครื่อง · test-model").waitFor({ timeout: WORK });
  // The same file again adds nothing.
  await drop([clip]);
  await page.locator(".import-done").nth(1).waitFor({ timeout: WORK });
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  assert.equal(await cards(page).count(), 1);
  // The card shows the note, or the picture's description once the look at the footage has
  // judged these few words a picture clip; the note itself stays.
  assert.match(await cards(page).first().innerText(), /talk\.mp4/);

  const saved = await projectFile(id);
  const footage = saved.data.footage;
  assert.equal(footage.length, 1);
  assert.equal(footage[0].transcriptStatus, "done");
  assert.equal(footage[0].note, "ถอดเสียงแล้ว · 3 คำ");
  assert.equal(footage[0].transcriptModel, "whisper-test-model");
  const mediaDir = join(app.testhost.dataDir, "projects", id, "media", footage[0].media.hash);
  assert.ok((await stat(join(mediaDir, "source.json"))).isFile());
  const transcript = JSON.parse(await readFile(join(mediaDir, "transcript.json"), "utf8"));
  assert.equal(transcript.words[0].text, "สวัสดี");
  assert.deepEqual(problems, []);
  await page.close();
});

test("no key pauses the whole queue; resuming goes on with the next clip, one at a time", async () => {
  // The cloud engine without a key fails every clip the same way: the queue stops at the first.
  await sttEngine("elevenlabs");
  const clips = await Promise.all([
    makeClip("one.mp4", 500),
    makeClip("two.mp4", 600),
    makeClip("three.mp4", 700),
  ]);
  const runsBefore = await engineRuns();
  const { page, problems } = await newProject();
  await drop(clips);

  await page.getByText("หยุดถอดเสียงชั่วคราว 0/3 คลิป").waitFor({ timeout: WORK });
  const notes = async () => (await cards(page).allInnerTexts()).map((text) => text.split("\n"));
  const first = await notes();
  assert.equal(first.length, 3);
  assert.ok(first[0].includes("ถอดเสียงไม่สำเร็จ"), first[0].join(" | "));
  assert.ok(first[1].includes("รอถอดเสียง") && first[2].includes("รอถอดเสียง"));

  // With the local engine the queue goes on from the next clip, never two at once.
  await sttEngine("whisper");
  let mostAtOnce = 0;
  const watch = setInterval(async () => {
    const running = await page
      .locator(".clip-card.is-transcribing")
      .count()
      .catch(() => 0);
    mostAtOnce = Math.max(mostAtOnce, running);
  }, 15);
  try {
    await page.getByRole("button", { name: "ถอดเสียงต่อ" }).click();
    // Two clips transcribed and the first still failed: the pill says both.
    await page
      .getByText("ถอดเสียงแล้ว 2 คลิป · ถอดไม่สำเร็จ 1 คลิป", { exact: true })
      .waitFor({ timeout: WORK });
  } finally {
    // A watch left running keeps the file's process from ever ending.
    clearInterval(watch);
  }
  const last = await notes();
  assert.ok(last[0].includes("ถอดเสียงไม่สำเร็จ"));
  assert.ok(last[1].some((line) => line.startsWith("ถอดเสียงแล้ว")));
  assert.ok(last[2].some((line) => line.startsWith("ถอดเสียงแล้ว")));
  assert.ok(mostAtOnce <= 1, `${mostAtOnce} transcriptions at once`);
  assert.equal((await engineRuns()) - runsBefore, 2);
  assert.deepEqual(problems, []);
  await page.close();
});

test("a cancelled transcription ends cancelled, not failed; its late progress changes nothing", async () => {
  await sttEngine("whisper");
  await writeFile(join(engine.engineDir, "behaviour"), "hang");
  try {
    const clip = await makeClip("long.mp4", 800);
    const { page, problems } = await newProject();
    await drop([clip]);
    const row = page.locator('.clip-panel [role="status"].job-row');
    await row.waitFor({ timeout: WORK });
    const jobId = await row.getAttribute("data-job-id");
    await row.getByRole("button", { name: "ยกเลิก" }).click();
    await page.getByText("ยกเลิกการถอดเสียงแล้ว").first().waitFor({ timeout: WORK });
    assert.equal(await page.locator('.clip-panel [role="alert"]').count(), 0);
    await page.getByRole("button", { name: "ถอดเสียง", exact: true }).waitFor();

    // Progress for the ended job, then a drag over the page: once the page shows the drag it
    // has handled the progress before it, which must have changed nothing.
    await app.testhost.emit("media://progress", {
      jobId,
      phase: "transcribe",
      pct: 60,
      message: "ช้าไป",
    });
    await app.testhost.emit("zorvik://drag-enter", { paths: [], position: { x: 1, y: 1 } });
    await page.locator(".drop-zone.is-over").waitFor();
    assert.equal(await page.getByText("กำลังถอดเสียง 60%").count(), 0);
    assert.equal(await page.getByText("ช้าไป").count(), 0);
    assert.match(await cards(page).first().innerText(), /ยกเลิกการถอดเสียงแล้ว|ยังไม่ถอด/);
    await app.testhost.emit("zorvik://drag-leave", null);
    assert.deepEqual(problems, []);
    await page.close();
  } finally {
    await writeFile(join(engine.engineDir, "behaviour"), "ok");
  }
});

async function engineRuns() {
  try {
    return (await readFile(join(engine.engineDir, "runs.log"), "utf8")).split("\n").filter(Boolean)
      .length;
  } catch {
    return 0;
  }
}

// Every picture of the page once it has settled: each <img> done loading, with its address and
// its width as drawn from the file (0 for a picture that failed).
async function settledPictures(page, atLeast) {
  await page.waitForFunction(
    (count) => {
      const images = [...document.querySelectorAll("main img")];
      return images.length >= count && images.every((image) => image.complete);
    },
    atLeast,
    { timeout: WORK },
  );
  return page.evaluate(() =>
    [...document.querySelectorAll("main img")].map((image) => ({
      src: image.src,
      width: image.naturalWidth,
    })),
  );
}

// Last in the file: it restarts the back end, and the tests above use the first one.
test("after a restart the first view of the footage step draws every picture", async () => {
  await sttEngine("whisper");
  const clip = await makeClip("reopen.mp4", 950);
  const { page, id } = await newProject();
  await drop([clip]);
  await page.getByText("ถอดโดย Whisper ในเครื่อง · test-model").waitFor({ timeout: WORK });
  await page.locator(".clip-panel img").first().waitFor();
  const before = await settledPictures(page, 2);
  assert.deepEqual(
    before.filter((picture) => picture.width === 0),
    [],
  );
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  await page.close();

  // A new start of the app: a new back end over the same data folder (its asset scope empty
  // again) and a fresh page, which opens the project's footage step straight away.
  await app.restart();
  const reopened = await context.newPage();
  const problems = collectProblems(reopened);
  await reopened.goto(`${app.server.url}/?testhost=/#/project/${encodeURIComponent(id)}/footage`);
  await reopened.getByText("reopen.mp4").first().waitFor();
  const again = await settledPictures(reopened, before.length);
  // The same pictures (the card's poster, the clip's filmstrip), every one of them loaded.
  const files = (pictures) => pictures.map((picture) => new URL(picture.src).pathname).sort();
  assert.deepEqual(files(again), files(before));
  assert.deepEqual(
    again.filter((picture) => picture.width === 0),
    [],
  );
  assert.deepEqual(problems, []);
  await reopened.close();
});
