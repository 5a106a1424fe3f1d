// The render step end to end: the built page in Debian's Chromium against the real back end
// (`zorvik-testhost`) and real ffmpeg. A clip cut from a generated source (no intro, outro,
// freeze, captions or music, each of which would add to the length) renders from its render
// step; the MP4's probed length and frame size match the board and the file settings, and a
// second render keeps the first as a version. Past five kept versions the oldest goes, its file
// deleted unless a dub still plays it. A speaker cut out in front of a b-roll is made by the
// back end's matting (a tiny model in place of the real one) before the render, which finds it.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { access, copyFile, mkdir, readdir } from "node:fs/promises";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { writeTinyOnnxModel } from "./tiny_onnx.mjs";
import {
  LONG_WORK,
  newFootageProject,
  openPage,
  projectFile as projectFileIn,
  waitFor,
} from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";
import { probeMedia } from "./harness/media.mjs";
import { scenePlan } from "./harness/records.mjs";

const run = promisify(execFile);

const {
  folder,
  server: appServer,
  harnessServer,
  context,
} = await openApp("render", {
  host: async (folder) => ({
    environment: { ZORVIK_MATTE_MODEL: await writeTinyOnnxModel(join(folder, "tiny-matte.onnx")) },
  }),
  harness: true,
});

const open = (url) => openPage(context, url, { consoleErrors: true });

const projectFile = (id) => projectFileIn(folder, id);

/** Waits for the text, failing at once with the error box's text when the render fails. */
async function renderedOrFailed(page, text) {
  const done = page.getByText(text);
  const failed = page.locator(".render-step__checklist [role=alert]");
  await done.or(failed).first().waitFor({ timeout: LONG_WORK });
  if (await failed.isVisible()) assert.fail(`render failed: ${await failed.innerText()}`);
}

const HASH = "fedcba9876543210fedcba9876543210";

function scene(id) {
  return {
    id,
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
  };
}

test("render: a clip renders from its step to the board's length and the set frame size, and again into a version", async () => {
  const { id, saved, projectDir } = await newFootageProject(
    open,
    `${appServer.url}/?testhost=/#/`,
    folder,
    "ร้านกาแฟ",
    { clean: true },
  );

  // Six seconds of picture and tone, cut into two scenes of 1.7 s and 2.1 s.
  const source = join(projectDir, "talk.mp4");
  await run("ffmpeg", [
    "-v",
    "error",
    "-f",
    "lavfi",
    "-i",
    "testsrc2=size=360x640:rate=30:duration=6",
    "-f",
    "lavfi",
    "-i",
    "sine=frequency=440:duration=6",
    "-c:v",
    "libx264",
    "-preset",
    "ultrafast",
    "-pix_fmt",
    "yuv420p",
    "-c:a",
    "aac",
    "-shortest",
    source,
  ]);
  const plans = [
    scenePlan("s1", "POINT", 0, [[0.5, 2.2]]),
    scenePlan("s2", "POINT", 1.7, [
      [3, 4.2],
      [4.6, 5.5],
    ]),
  ];
  const totalSec = 1.7 + 1.2 + 0.9;
  const clip = {
    id: "clip-1",
    storyOptionId: "o1",
    title: "ร้านกาแฟคั่วเอง",
    ratios: ["9:16"],
    export: { resolution: 720, fps: 30 },
    scenes: plans.map((p) => scene(p.sceneId)),
    board: {
      scenes: plans.map((p) => ({ id: p.sceneId, beat: "POINT", keepPhraseIds: [] })),
      plans,
      totalSec,
      warnings: [],
    },
  };
  const data = {
    ...saved.envelope.data,
    step: 5,
    lastFootageNo: 1,
    footage: [
      {
        id: "f1",
        name: "talk.mp4",
        duration: "0:06",
        note: "",
        beatTag: { text: "", tone: "plain" },
        media: {
          path: source,
          hash: HASH,
          width: 360,
          height: 640,
          durationSec: 6,
          hasAudio: true,
          fps: 30,
        },
        transcriptStatus: "done",
        sourceState: "ok",
      },
    ],
    clips: [clip],
  };
  const harness = await open(`${harnessServer.url}/?testhost=/`);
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

  const step = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/render?clip=clip-1`,
  );
  const { page } = step;
  await page.getByText("ยังไม่ได้ตัดต่อขนาด 9:16").waitFor();
  // The clip's own file settings, not the channel's, decide the frame.
  await page.getByText(/^ไฟล์วิดีโอ: 720×1280 · 30 fps · /).waitFor();
  await page.getByText("ตั้งเฉพาะคลิปนี้").waitFor();
  // Before any render the checklist waits on its first phase.
  assert.equal(
    await page.locator('.render-step__checklist li[data-state="active"]').innerText(),
    "ใส่ซับไทยตามสไตล์ช่อง",
  );
  await page.getByRole("button", { name: "เริ่มตัดต่อ" }).click();
  await renderedOrFailed(page, "เวอร์ชัน 1 (ล่าสุด)");
  assert.equal(await page.locator('.render-step__checklist li[data-state="done"]').count(), 5);
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const rendered = await waitFor(
    () => projectFile(id),
    (found) => found?.envelope?.data?.clips?.[0]?.renders?.["9:16"]?.outPath,
  );
  const doc = rendered.envelope.data;
  assert.equal(doc.status.text, "พร้อมส่งออก");
  const record = doc.clips[0].renders["9:16"];
  const facts = await probeMedia(record.outPath);
  assert.ok(
    Math.abs(facts.duration - totalSec) <= 0.05,
    `length ${facts.duration} s, board ${totalSec} s`,
  );
  assert.deepEqual([facts.width, facts.height], [720, 1280]);
  assert.deepEqual([record.width, record.height], [720, 1280]);

  // Rendering again keeps the first file as version 1 and the new one as version 2.
  await page.getByRole("button", { name: "ตัดต่อใหม่", exact: true }).click();
  await renderedOrFailed(page, "เวอร์ชัน 2 (ล่าสุด)");
  await page.getByText("ตอนนี้ใช้เวอร์ชัน 2").waitFor();
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const again = await waitFor(
    () => projectFile(id),
    (found) => (found?.envelope?.data?.clips?.[0]?.versions ?? []).length === 1,
  );
  const [version] = again.envelope.data.clips[0].versions;
  assert.equal(version.n, 1);
  const keptPath = version.renders["9:16"].outPath;
  assert.match(keptPath, /\/render\/clip-1\/v1\/clip-1_9x16\.mp4$/);
  await access(keptPath);
  await access(again.envelope.data.clips[0].renders["9:16"].outPath);
  assert.deepEqual(step.problems, []);
  await page.close();
});

test("render: a sixth kept version drops the oldest, deleting its file unless a dub still uses it", async () => {
  const { id, saved, projectDir } = await newFootageProject(
    open,
    `${appServer.url}/?testhost=/#/`,
    folder,
    "เวอร์ชัน",
  );
  const source = join(projectDir, "talk.mp4");
  await run("ffmpeg", [
    ...["-v", "error", "-f", "lavfi", "-i", "testsrc2=size=360x640:rate=30:duration=3"],
    ...["-f", "lavfi", "-i", "sine=frequency=440:duration=3"],
    ...["-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"],
    ...["-shortest", source],
  ]);
  // Five kept versions and the live render (version 6), each its own file.
  const fileOf = (n) =>
    n === 6
      ? join(projectDir, "render", "clip-v", "clip-v_9x16.mp4")
      : join(projectDir, "render", "clip-v", `v${n}`, "clip-v_9x16.mp4");
  const record = (n) => ({
    outPath: fileOf(n),
    renderedAt: 1_765_000_000_000 + n,
    durationSec: 2,
    width: 360,
    height: 640,
    fps: 30,
    size: 1000,
    captions: 0,
  });
  for (let n = 1; n <= 6; n++) {
    await mkdir(dirname(fileOf(n)), { recursive: true });
    await copyFile(source, fileOf(n));
  }
  const plans = [scenePlan("s1", "POINT", 0, [[0.2, 2.2]])];
  const clip = {
    id: "clip-v",
    storyOptionId: "o1",
    title: "หลายเวอร์ชัน",
    ratios: ["9:16"],
    export: { resolution: 720, fps: 30 },
    scenes: [scene("s1")],
    board: {
      scenes: [{ id: "s1", beat: "POINT", keepPhraseIds: [] }],
      plans,
      totalSec: 2,
      warnings: [],
    },
    renders: { "9:16": record(6) },
    renderVersion: 6,
    versions: [1, 2, 3, 4, 5].map((n) => ({
      n,
      keptAt: 1_765_000_000_000 + n,
      renders: { "9:16": record(n) },
      settings: {},
    })),
    // The English dub still plays the file of version 1.
    dubs: [{ lang: "en", segments: [], renders: { "9:16": { outPath: fileOf(1) } } }],
  };
  const data = {
    ...saved.envelope.data,
    step: 6,
    lastFootageNo: 1,
    footage: [
      {
        id: "f1",
        name: "talk.mp4",
        duration: "0:03",
        note: "",
        beatTag: { text: "", tone: "plain" },
        media: {
          path: source,
          hash: HASH,
          width: 360,
          height: 640,
          durationSec: 3,
          hasAudio: true,
          fps: 30,
        },
        transcriptStatus: "done",
        sourceState: "ok",
      },
    ],
    clips: [clip],
  };
  const harness = await open(`${harnessServer.url}/?testhost=/`);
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

  const step = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/render?clip=clip-v`,
  );
  const { page } = step;
  const versionsOf = async (count) => {
    await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
    return (
      await waitFor(
        () => projectFile(id),
        (found) =>
          (found?.envelope?.data?.clips?.[0]?.versions ?? []).some((v) => v.n === count + 1),
      )
    ).envelope.data.clips[0].versions;
  };
  await page.getByText("เวอร์ชัน 6 (ล่าสุด)").waitFor();

  // Version 6 is kept: version 1 leaves the list, its file stays for the dub.
  await page.getByRole("button", { name: "ตัดต่อใหม่", exact: true }).click();
  await renderedOrFailed(page, "เวอร์ชัน 7 (ล่าสุด)");
  let kept = await versionsOf(5);
  assert.deepEqual(
    kept.map((v) => v.n),
    [2, 3, 4, 5, 6],
  );
  await access(fileOf(1));

  // Version 7 is kept: version 2 leaves, and nothing else uses its file.
  await page.getByRole("button", { name: "ตัดต่อใหม่", exact: true }).click();
  await renderedOrFailed(page, "เวอร์ชัน 8 (ล่าสุด)");
  kept = await versionsOf(6);
  assert.deepEqual(
    kept.map((v) => v.n),
    [3, 4, 5, 6, 7],
  );
  await waitFor(
    () =>
      access(fileOf(2)).then(
        () => "there",
        () => "gone",
      ),
    (state) => state === "gone",
  );
  await assert.rejects(access(fileOf(2)));
  await access(fileOf(3));
  await access(fileOf(1));
  assert.deepEqual(step.problems, []);
  await page.close();
});

test("render: a speaker cut out in front of a b-roll is made first, then found by the render and by the next one", async () => {
  const { id, saved, projectDir } = await newFootageProject(
    open,
    `${appServer.url}/?testhost=/#/`,
    folder,
    "ตัดคนออก",
  );
  const source = join(projectDir, "talk.mp4");
  await run("ffmpeg", [
    ...["-v", "error", "-f", "lavfi", "-i", "testsrc2=size=360x640:rate=30:duration=4"],
    ...["-f", "lavfi", "-i", "sine=frequency=440:duration=4"],
    ...["-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"],
    ...["-shortest", source],
  ]);
  await mkdir(join(projectDir, "broll"), { recursive: true });
  const picture = join(projectDir, "broll", "cup.mp4");
  await run("ffmpeg", [
    ...["-v", "error", "-f", "lavfi", "-i", "color=c=green:s=360x640:rate=30:duration=3"],
    ...["-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", picture],
  ]);
  const plans = [scenePlan("s1", "POINT", 0, [[0.5, 3.5]])];
  const clip = {
    id: "clip-m",
    storyOptionId: "o1",
    title: "คนพูดหน้าภาพ",
    ratios: ["9:16"],
    export: { resolution: 720, fps: 30 },
    scenes: [{ ...scene("s1"), options: { subtitles: false, broll: true, zoom: false } }],
    board: {
      scenes: [{ id: "s1", beat: "POINT", keepPhraseIds: [] }],
      plans,
      totalSec: 3,
      warnings: [],
    },
    broll: [
      {
        id: "b1",
        sceneId: "s1",
        keyword: "",
        query: "coffee",
        offsetSec: 0.5,
        durationSec: 1.5,
        zoom: 1.15,
        matte: true,
        asset: {
          kind: "stock",
          path: picture,
          relPath: "broll/cup.mp4",
          label: "cup",
          durationSec: 3,
        },
      },
    ],
  };
  const data = {
    ...saved.envelope.data,
    step: 5,
    lastFootageNo: 1,
    footage: [
      {
        id: "f1",
        name: "talk.mp4",
        duration: "0:04",
        note: "",
        beatTag: { text: "", tone: "plain" },
        media: {
          path: source,
          hash: HASH,
          width: 360,
          height: 640,
          durationSec: 4,
          hasAudio: true,
          fps: 30,
        },
        transcriptStatus: "done",
        sourceState: "ok",
      },
    ],
    clips: [clip],
  };
  const harness = await open(`${harnessServer.url}/?testhost=/`);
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

  const step = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/render?clip=clip-m`,
  );
  const { page } = step;
  const rows = page.locator(".render-step__checklist li");
  await page.getByText("ยังไม่ได้ตัดต่อขนาด 9:16").waitFor();
  await rows.filter({ hasText: "ตัดคนออกจากฉากหลัง (B-roll หลังคนพูด) · 1 จุด" }).waitFor();
  await page.getByRole("button", { name: "เริ่มตัดต่อ" }).click();
  await renderedOrFailed(page, "เวอร์ชัน 1 (ล่าสุด)");
  const summary = page.locator(".render-step__checklist [role=status]");
  assert.match(await summary.innerText(), /ตัดคนออกจากฉากหลัง 1 จุด · [\d.]+ วิ · CPU/);
  assert.equal(await page.locator('.render-step__checklist li[data-state="done"]').count(), 6);

  // One cut-out in the project: the render took the one the page had made.
  const matteFiles = async () =>
    (await readdir(join(projectDir, "matte"))).filter((f) => f.endsWith(".mov"));
  assert.equal((await matteFiles()).length, 1);
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const rendered = await waitFor(
    () => projectFile(id),
    (found) => found?.envelope?.data?.clips?.[0]?.renders?.["9:16"]?.outPath,
  );
  const facts = await probeMedia(rendered.envelope.data.clips[0].renders["9:16"].outPath);
  assert.ok(Math.abs(facts.duration - 3) <= 0.05, `length ${facts.duration} s, board 3 s`);

  // Rendering again finds the cut-out made before.
  await page.getByRole("button", { name: "ตัดต่อใหม่", exact: true }).click();
  await renderedOrFailed(page, "เวอร์ชัน 2 (ล่าสุด)");
  assert.match(await summary.innerText(), /ตัดคนออกจากฉากหลัง 1 จุด · ใช้ที่ตัดไว้แล้ว/);
  assert.equal((await matteFiles()).length, 1);
  assert.deepEqual(step.problems, []);
  await page.close();
});
