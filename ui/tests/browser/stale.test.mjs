// Whether a render is out of date, through the real back end (`zorvik-testhost`) and real ffmpeg.
// A footage clip with subtitles and a pop-up word added on the finish step is rendered, its file
// saved and handed to an editor, the back end stopped and started again over the same folders,
// the speech engine switched and a voice picked for the channel (ElevenLabs is a fake that
// answers nothing, so no call leaves the machine). None of that changes the clip's picture or
// sound, and the render step, reading the project back each time, never asks for a new render;
// the clip's own smaller size, which does change the file, does.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { createFootageProject, LONG_WORK, openPage, waitFor, WORK } from "./harness/app.mjs";
import { fakeProvider, openApp } from "./harness/fixture.mjs";
import { saidTranscript, scenePlan, transcribedFootage } from "./harness/records.mjs";

const run = promisify(execFile);

// ElevenLabs is a fake that answers nothing; the restart starts a new host over the same folder.
const app = await openApp("stale", {
  harness: true,
  fakes: { eleven: fakeProvider(["api.elevenlabs.io"]) },
  host: { args: ["--test-dialogs"] },
});
const { folder, context } = app;

const open = (url) => openPage(context, url, { consoleErrors: true });
const HASH = "5a1e5a1e5a1e5a1e5a1e5a1e5a1e5a1e";
/** A project made through the page, its footage clip cut from a generated video with a transcript. */
async function footageProject(title) {
  const harness = await openPage(context, `${app.harnessServer.url}/?testhost=/`, { ready: true });
  // A speech-service key lets the stored transcript be read back through the transcription command.
  await harness.page.evaluate(() => window.zorvikBridge.secretSet("key.elevenlabs", "el-stale-1"));

  const id = await createFootageProject(open, `${app.server.url}/?testhost=/#/`, { clean: true });

  const projectDir = join(app.testhost.dataDir, "projects", id);
  const saved = await waitFor(
    async () => JSON.parse(await readFile(join(projectDir, "project.json"), "utf8")),
    (found) => found?.data?.id === id,
  );
  const video = join(projectDir, "talk.mp4");
  await run("ffmpeg", [
    ...["-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=360x640:rate=30:duration=6"],
    ...["-f", "lavfi", "-i", "sine=frequency=440:duration=6"],
    ...["-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", video],
  ]);
  const mediaDir = join(projectDir, "media", HASH);
  await mkdir(mediaDir, { recursive: true });
  await writeFile(join(mediaDir, "transcript.json"), JSON.stringify(saidTranscript()));
  const plans = [
    scenePlan("s1", "HOOK", 0, [[0.2, 2.6]]),
    scenePlan("s2", "POINT", 2.4, [[2.8, 5.2]]),
  ];
  const data = {
    ...saved.data,
    title,
    step: 5,
    lastFootageNo: 1,
    footage: [transcribedFootage(video, HASH)],
    clips: [
      {
        id: "clip-1",
        storyOptionId: "o1",
        title,
        ratios: ["9:16"],
        scenes: plans.map((p) => ({
          id: p.sceneId,
          kind: p.beat,
          tone: "plain",
          start: "0:00",
          end: "0:00",
          text: "",
          status: "review",
          tags: [],
          framing: "face",
          options: { subtitles: true, broll: false, matte: false, zoom: false },
          chat: [],
        })),
        board: {
          scenes: plans.map((p) => ({ id: p.sceneId, beat: p.beat, keepPhraseIds: [] })),
          plans,
          totalSec: 4.8,
          warnings: [],
        },
      },
    ],
  };
  await harness.page.evaluate(
    ([projectId, document]) =>
      window.zorvikBridge.invoke("store_write_project", {
        id: projectId,
        schemaVersion: 4,
        data: document,
      }),
    [id, data],
  );
  await harness.page.close();
  return { id, projectDir };
}

const stepUrl = (id, step) =>
  `${app.server.url}/?testhost=/#/project/${encodeURIComponent(id)}/${step}?clip=clip-1`;

/**
 * What the render step says of the clip's render in a page opened now, which reads the project
 * as the back end hands it back: whether it asks for a new render. It has judged once the file
 * line of the current settings shows.
 */
async function renderStepSays(id, fileLine = "ไฟล์วิดีโอ: 1080×1920") {
  const { page, problems } = await open(stepUrl(id, "render"));
  await page.getByText("เวอร์ชัน 1 (ล่าสุด)").waitFor({ timeout: WORK });
  await page.getByText(fileLine).waitFor();
  const stale = {
    chip: await page.getByText("ต้องตัดใหม่").count(),
    line: await page.getByText("ตั้งค่าเปลี่ยนหลังตัดต่อ").count(),
  };
  assert.deepEqual(problems, []);
  return { page, stale };
}

const CURRENT = { chip: 0, line: 0 };

/** The render step's verdict, then the page saved and closed. */
async function verdict(id, fileLine) {
  const { page, stale } = await renderStepSays(id, fileLine);
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  await page.close();
  return stale;
}

const storedRecord = async (id) =>
  JSON.parse(await readFile(join(app.testhost.dataDir, "projects", id, "project.json"), "utf8"))
    .data.clips[0].renders["9:16"];

test("stale: exports, a restart, an engine switch and a channel voice leave a footage render current", async () => {
  const { id } = await footageProject("กาแฟร้านใหม่");
  // A pop-up word added by hand on the finish step: the page holds it as it made it, the back
  // end hands it back with its keys sorted.
  const { page, problems } = await open(`${stepUrl(id, "finish")}&section=keywords`);
  await page.getByRole("button", { name: "เพิ่มคำเด่น" }).click();
  const add = page.getByRole("dialog", { name: "เพิ่มคำเด่น" });
  await add.getByRole("group", { name: "คำที่พูด" }).getByRole("button", { name: /กาแฟ/ }).click();
  await add.getByRole("button", { name: "เพิ่ม", exact: true }).click();
  await add.waitFor({ state: "detached" });
  await page.evaluate((hash) => (location.hash = hash), new URL(stepUrl(id, "render")).hash);
  await page.getByRole("button", { name: "เริ่มตัดต่อ" }).click();
  const done = page.getByText("เวอร์ชัน 1 (ล่าสุด)");
  const failed = page.locator(".render-step__checklist [role=alert]");
  await done.or(failed).first().waitFor({ timeout: LONG_WORK });
  if (await failed.isVisible()) assert.fail(`render failed: ${await failed.innerText()}`);
  await page.getByText("ไฟล์วิดีโอ: 1080×1920").waitFor();
  assert.equal(await page.getByText("ต้องตัดใหม่").count(), 0);
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  assert.deepEqual(problems, []);
  await page.close();
  const rendered = await waitFor(
    () => storedRecord(id).catch(() => undefined),
    (record) => record?.finishKey,
  );
  assert.match(rendered.finishKey, /กาแฟ/, "the render's key holds the pop-up word");
  assert.deepEqual(await verdict(id), CURRENT, "the project read back");

  // The file saved and handed to an editor.
  const handed = join(folder, "handed");
  await mkdir(handed, { recursive: true });
  const exporting = await open(stepUrl(id, "export"));
  await app.testhost.answerDialog("save", join(handed, "กาแฟ.mp4"));
  await exporting.page.getByRole("button", { name: "บันทึก MP4" }).click();
  await exporting.page.getByText(`บันทึกไว้ที่ ${join(handed, "กาแฟ.mp4")}`).waitFor();
  await app.testhost.answerDialog("save", join(handed, "กาแฟ.xml"));
  await exporting.page.getByRole("button", { name: "XML", exact: true }).click();
  await exporting.page
    .getByRole("status")
    .filter({ hasText: /^บันทึกแล้ว \+ ซับ/ })
    .waitFor({ timeout: WORK });
  await exporting.page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  assert.deepEqual(exporting.problems, []);
  await exporting.page.close();
  assert.deepEqual(await verdict(id), CURRENT, "after the exports");

  // The back end stops and starts again over the same folders.
  await app.restart();
  assert.deepEqual(await verdict(id), CURRENT, "after a restart");

  // The speech engine switched in the settings.
  const settings = await open(`${app.server.url}/?testhost=/#/settings`);
  const whisper = settings.page.getByRole("radio", { name: "Whisper ในเครื่อง" });
  await whisper.check();
  await waitFor(
    () => whisper.isChecked(),
    (checked) => checked,
  );
  await settings.page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  await settings.page.close();
  assert.deepEqual(await verdict(id), CURRENT, "after an engine switch");

  // A voice picked for the channel.
  const { channelId } = JSON.parse(
    await readFile(join(app.testhost.dataDir, "projects", id, "project.json"), "utf8"),
  ).data;
  const style = await open(
    `${app.server.url}/?testhost=/#/channel/${encodeURIComponent(channelId)}/style?section=sound&card=voice`,
  );
  await style.page.getByRole("radio", { name: "Alice" }).check();
  await style.page.getByText("เสียงเริ่มต้น: Alice").waitFor();
  await style.page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  await style.page.close();
  assert.deepEqual(await verdict(id), CURRENT, "after a voice choice");
  const keys = ({ settingsKey, finishKey, renderKey }) => ({ settingsKey, finishKey, renderKey });
  assert.deepEqual(keys(await storedRecord(id)), keys(rendered), "the render's keys as made");

  // What does change the file does call for a new render: the clip's own size of 720p.
  const sized = await renderStepSays(id);
  await sized.page.getByRole("button", { name: "ตั้งค่าไฟล์" }).click();
  await sized.page.locator(".st-file select").first().selectOption("720");
  await sized.page.getByText("ไฟล์วิดีโอ: 720×1280").waitFor();
  await sized.page.getByText("ต้องตัดใหม่").waitFor();
  await sized.page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  await sized.page.close();
  // The size chip, and the line under the player and under the decoration summary.
  assert.deepEqual(await verdict(id, "ไฟล์วิดีโอ: 720×1280"), { chip: 1, line: 2 });
});
