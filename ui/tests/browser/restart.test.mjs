// A render the page no longer follows, through the real back end (`zorvik-testhost`) and real
// ffmpeg. Reloaded mid-render, the page finds the render the back end still runs, follows it
// and records its file, with no second render. With the back end killed mid-render and started
// again over the same folders, the render shows as interrupted, the clip is back on the version
// it had, the render's work folder is gone, and rendering again works.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { access, readdir } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import {
  LONG_WORK,
  newFootageProject,
  openPage,
  projectFile as projectFileIn,
  waitFor,
} from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);

/** The host and the servers in front of it; the kill test starts a second set over the folder. */
const app = await openApp("restart", { harness: true });
const { folder, context } = app;

const open = (url) => openPage(context, url, { consoleErrors: true });
const projectFile = (id) => projectFileIn(folder, id);
const HASH = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";

/** Waits for the text, failing at once with the error box's text when the render fails. */
async function renderedOrFailed(page, text) {
  const done = page.getByText(text);
  const failed = page.locator(".render-step__checklist [role=alert]");
  await done.or(failed).first().waitFor({ timeout: LONG_WORK });
  if (await failed.isVisible()) assert.fail(`render failed: ${await failed.innerText()}`);
}

/** The render work folders in the project that hold their owner marker. */
async function workFolders(projectDir) {
  try {
    const names = await readdir(join(projectDir, ".render"));
    const owned = [];
    for (const name of names) {
      try {
        await access(join(projectDir, ".render", name, "owner"));
        owned.push(name);
      } catch {
        // Made a moment ago, the marker not yet written.
      }
    }
    return owned;
  } catch {
    return [];
  }
}

/**
 * A project made through the page with one clip over a generated source long enough for its
 * render to be caught midway: its id and folder.
 */
async function projectWithClip(title, seconds) {
  const { id, saved, projectDir } = await newFootageProject(
    open,
    `${app.server.url}/?testhost=/#/`,
    folder,
    title,
    { clean: true },
  );
  const source = join(projectDir, "talk.mp4");
  await run("ffmpeg", [
    ...["-v", "error", "-f", "lavfi", "-i", `testsrc2=size=720x1280:rate=30:duration=${seconds}`],
    ...["-f", "lavfi", "-i", `sine=frequency=440:duration=${seconds}`],
    ...["-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"],
    ...["-shortest", source],
  ]);
  const length = seconds - 1;
  const plans = [
    {
      sceneId: "s1",
      beat: "POINT",
      ranges: [{ source: "f1", start: 0.5, end: 0.5 + length }],
      outStart: 0,
      outEnd: length,
      highlights: [],
      brollSlots: [],
    },
  ];
  const data = {
    ...saved.envelope.data,
    step: 5,
    lastFootageNo: 1,
    footage: [
      {
        id: "f1",
        name: "talk.mp4",
        duration: `0:${String(seconds).padStart(2, "0")}`,
        note: "",
        beatTag: { text: "", tone: "plain" },
        media: {
          path: source,
          hash: HASH,
          width: 720,
          height: 1280,
          durationSec: seconds,
          hasAudio: true,
          fps: 30,
        },
        transcriptStatus: "done",
        sourceState: "ok",
      },
    ],
    clips: [
      {
        id: "clip-1",
        storyOptionId: "o1",
        title,
        ratios: ["9:16"],
        export: { resolution: 720, fps: 30 },
        scenes: [
          {
            id: "s1",
            kind: "POINT",
            tone: "plain",
            start: "0:00",
            end: "0:00",
            text: "",
            status: "review",
            tags: [],
            framing: "face",
            options: { subtitles: false, broll: false, matte: false, zoom: false },
            chat: [],
          },
        ],
        board: {
          scenes: [{ id: "s1", beat: "POINT", keepPhraseIds: [] }],
          plans,
          totalSec: length,
          warnings: [],
        },
      },
    ],
  };
  await writeProject(id, data);
  return { id, projectDir, data };
}

/** Writes the project document through the back end's store, as a page that saved it would. */
async function writeProject(id, data) {
  const harness = await open(`${app.harnessServer.url}/?testhost=/`);
  await harness.page.waitForFunction(() => document.body.dataset.ready === "true");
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
}

/** The status tag of the project's tile on the home screen, once it reads `text`. */
async function tileSays(id, text) {
  const home = await open(`${app.server.url}/?testhost=/#/`);
  const tag = home.page.locator(`.home-tile[data-project="${id}"] .home-tile__tag`).last();
  await tag.getByText(text, { exact: true }).waitFor();
  assert.deepEqual(home.problems, []);
  await home.page.close();
}

/** Waits until the back end renders in the project and the page has kept the render's mark. */
async function renderUnderWay(id, projectDir) {
  const working = await waitFor(
    () => workFolders(projectDir),
    (names) => names.length === 1,
    { within: LONG_WORK },
  );
  assert.equal(working.length, 1, "no render work folder appeared");
  const marked = await waitFor(
    () => projectFile(id),
    (found) => found?.envelope?.data?.renderJobs?.[0]?.pending?.outPath,
    { within: LONG_WORK },
  );
  assert.ok(marked.envelope.data.renderJobs[0].pending, "the render's mark was not written");
}

const renderStep = (server, id) =>
  `${server.url}/?testhost=/#/project/${encodeURIComponent(id)}/render?clip=clip-1`;

test("restart: reloaded mid-render, the page follows the render the back end still runs and records its file", async () => {
  const { id, projectDir } = await projectWithClip("กาแฟรีโหลด", 20);
  const step = await open(renderStep(app.server, id));
  const { page } = step;
  const before = app.server.forwarded.length;
  await page.getByRole("button", { name: "เริ่มตัดต่อ" }).click();
  await renderUnderWay(id, projectDir);

  await page.reload();
  await renderedOrFailed(page, "เวอร์ชัน 1 (ล่าสุด)");
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const done = await waitFor(
    () => projectFile(id),
    (found) =>
      found?.envelope?.data?.clips?.[0]?.renders?.["9:16"]?.outPath &&
      !found.envelope.data.renderJobs,
  );
  const doc = done.envelope.data;
  assert.equal(doc.status.text, "พร้อมส่งออก");
  assert.equal(doc.renderJobs, undefined);
  const record = doc.clips[0].renders["9:16"];
  await access(record.outPath);
  assert.ok(record.durationSec > 18 && record.durationSec < 20, `length ${record.durationSec}`);
  assert.deepEqual([record.width, record.height], [720, 1280]);
  assert.ok(record.settingsKey && record.finishKey, "the record keeps its keys");
  // One render only: the page after the reload followed the first.
  const renders = app.server.forwarded
    .slice(before)
    .filter((call) => call.path === "/invoke/media_render");
  assert.equal(renders.length, 1);
  assert.deepEqual(step.problems, []);
  await page.close();
});

test("restart: a render the app was killed in shows as interrupted, back on the last version, and renders again", async () => {
  const { id, projectDir } = await projectWithClip("กาแฟปิดแอป", 20);
  const first = await open(renderStep(app.server, id));
  await first.page.getByRole("button", { name: "เริ่มตัดต่อ" }).click();
  await renderedOrFailed(first.page, "เวอร์ชัน 1 (ล่าสุด)");
  // The first render's record is saved before the second starts, as the app saves on its own.
  await first.page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  await first.page.getByRole("button", { name: "ตัดต่อใหม่", exact: true }).click();
  await renderUnderWay(id, projectDir);
  const [working] = await workFolders(projectDir);

  // The back end dies mid-render; a new one starts over the same folders.
  await app.testhost.kill();
  await first.page.close();
  await app.restart();

  // Before the project is opened, its tile already says the render did not finish.
  await tileSays(id, "ตัดต่อไม่เสร็จ เพราะปิดแอประหว่างทำ");

  const step = await open(renderStep(app.server, id));
  const { page } = step;
  const box = page.locator(".render-step__checklist [role=alert]");
  await box.getByText("ตัดต่อไม่เสร็จ เพราะปิดแอประหว่างทำ").waitFor();
  await page.getByText("เวอร์ชัน 1 (ล่าสุด)").waitFor();
  // The start-up sweep removed the dead render's work folder.
  const left = await waitFor(
    async () => {
      try {
        return await readdir(join(projectDir, ".render"));
      } catch {
        return [];
      }
    },
    (names) => !names.includes(working),
  );
  assert.ok(!left.includes(working), `work folder ${working} is still there`);
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const stored = await waitFor(
    () => projectFile(id),
    (found) => found?.envelope?.data?.status?.text === "ตัดต่อไม่เสร็จ เพราะปิดแอประหว่างทำ",
  );
  const clip = stored.envelope.data.clips[0];
  assert.equal(stored.envelope.data.renderJobs, undefined);
  assert.equal(clip.renderVersion, 1);
  assert.deepEqual(clip.versions, []);
  // The live render is the file the first render made, which is there.
  await access(clip.renders["9:16"].outPath);

  await box.getByRole("button", { name: "ลองใหม่" }).click();
  await renderedOrFailed(page, "เวอร์ชัน 2 (ล่าสุด)");
  await page.getByText("ตอนนี้ใช้เวอร์ชัน 2").waitFor();
  assert.deepEqual(step.problems, []);
  await page.close();
});

test("restart: the home tile shows a transcription no job runs any more as interrupted", async () => {
  const { id, data } = await projectWithClip("กาแฟถอดเสียง", 4);
  // As the app left it when it was killed mid-transcription: the item running under its job.
  await writeProject(id, {
    ...data,
    step: 2,
    status: { text: "กำลังถอดเสียง", tone: "cyan" },
    footage: data.footage.map((item) => ({
      ...item,
      transcriptStatus: "running",
      transcriptJob: "transcribe-gone",
      note: "กำลังถอดเสียง 40%",
    })),
  });
  await tileSays(id, "ถอดเสียงค้างไว้ เพราะปิดแอประหว่างทำ · เปิดโปรเจกต์เพื่อถอดต่อ");
});
