// The export step end to end: the built page in Debian's Chromium against the real back end
// (`zorvik-testhost`). A project whose clip is cut from a real (ffmpeg-made) video with a stored
// transcript is handed to an editor as XML: the page builds the timeline, `export_nle` writes the
// project and its subtitles, and the file is well-formed for xmllint. A clip with a hook, a logo
// and a keyword pop-up goes to FCPXML, xmeml and a CapCut draft, and the written files are read
// for the hook's title and picture, the logo, the pop-up and the caption pictures. A translated dub is voiced
// (by a fake of ElevenLabs' speech API), mixed by the back end and rendered over the cut; the
// cover block bakes the cover still into the opening of a copy of the render. The native save
// dialog is the one piece answered by the test, as a user would.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, readdir, readFile, stat, writeFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { recordDialogs } from "./testhost_process.mjs";
import { createFootageProject, LONG_WORK, openPage, waitFor, WORK } from "./harness/app.mjs";
import { fakeProvider, openApp } from "./harness/fixture.mjs";
import { probeMedia } from "./harness/media.mjs";
import { saidTranscript, scenePlan, transcribedFootage } from "./harness/records.mjs";

const run = promisify(execFile);

const {
  folder,
  testhost,
  server: appServer,
  harnessServer,
  context,
  fakes: { voices },
} = await openApp("export", {
  fakes: { voices: fakeProvider(["api.elevenlabs.io"]) },
  host: { args: ["--test-dialogs"] },
  harness: true,
});

const open = (url) => openPage(context, url);

/** The project file in `projectDir` as stored, or undefined while it is not (yet) whole. */
const storedProject = (projectDir) =>
  readFile(join(projectDir, "project.json"), "utf8")
    .then(JSON.parse)
    .catch(() => undefined);

const HASH = "fedcba9876543210fedcba9876543210";
function clipRecord(render) {
  const plans = [
    scenePlan("s1", "HOOK", 0, [[0.2, 2.6]]),
    scenePlan("s2", "POINT", 2.4, [[2.8, 5.2]]),
  ];
  return {
    id: "clip-a",
    storyOptionId: "a",
    title: "ชิมกาแฟ: ร้าน/ใหม่",
    ratios: ["9:16", "1:1"],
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
    renders: {
      "9:16": {
        outPath: render,
        renderedAt: 1_765_000_000_000,
        durationSec: 4.8,
        width: 360,
        height: 640,
        fps: 30,
        size: 120_000,
        captions: null,
      },
    },
  };
}

test("export: an XML for Premiere and DaVinci with its subtitles beside it", async () => {
  const harness = await open(`${harnessServer.url}/?testhost=/`);
  await harness.page.waitForFunction(() => document.body.dataset.ready === "true");
  // A speech-service key lets the stored transcript be read back through the transcription command.
  await harness.page.evaluate(() => window.zorvikBridge.secretSet("key.elevenlabs", "el-export-1"));

  const { id, projectDir, data: stored } = await newProject();
  const video = join(projectDir, "talk.mp4");
  await run("ffmpeg", [
    ...["-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=360x640:rate=30:duration=6"],
    ...["-f", "lavfi", "-i", "sine=frequency=440:duration=6"],
    ...["-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", video],
  ]);
  // The render stands in as a cut of the same file: the export uses the source footage.
  const rendered = join(projectDir, "render", "clip-a_9x16.mp4");
  await mkdir(join(projectDir, "render"), { recursive: true });
  await run("ffmpeg", ["-v", "error", "-y", "-i", video, "-t", "4.8", "-c", "copy", rendered]);
  const mediaDir = join(projectDir, "media", HASH);
  await mkdir(mediaDir, { recursive: true });
  await writeFile(join(mediaDir, "transcript.json"), JSON.stringify(saidTranscript()));
  const data = {
    ...stored,
    lastFootageNo: 1,
    footage: [transcribedFootage(video, HASH)],
    clips: [clipRecord(rendered)],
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

  const out = join(folder, "handed", "ชิมกาแฟ.xml");
  await mkdir(join(folder, "handed"), { recursive: true });
  const { page, problems } = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/export?clip=clip-a`,
  );
  const asked = await recordDialogs(page);
  await testhost.answerDialog("save", out);
  // The 1:1 size is not rendered yet: its row offers no save, the editor files still work.
  await page.getByText("ยังไม่ได้ตัดต่อขนาดนี้").waitFor();
  assert.equal(await page.getByRole("button", { name: "บันทึก MP4" }).count(), 1);
  await page.getByRole("button", { name: "XML", exact: true }).click();
  // The export's own line, not the project bar's save indicator ("บันทึกแล้ว" alone).
  const result = page.getByRole("status").filter({ hasText: /^บันทึกแล้ว \+/ });
  await result.waitFor({ timeout: WORK });
  assert.match(
    await result.innerText(),
    /^บันทึกแล้ว \+ ซับ ชิมกาแฟ\.srt \+ ไฟล์ประกอบ ชิมกาแฟ_assets \(30 fps\): .*ชิมกาแฟ\.xml$/,
  );
  assert.deepEqual(asked, [
    {
      title: "บันทึก XML (Premiere / DaVinci)",
      defaultPath: "ชิมกาแฟ ร้าน ใหม่_9x16.xml",
      filters: [{ name: "XML (Premiere / DaVinci)", extensions: ["xml"] }],
    },
  ]);

  await run("xmllint", ["--noout", out]);
  const xml = await readFile(out, "utf8");
  assert.match(xml, /<xmeml/);
  assert.match(xml, /talk\.mp4/);
  const srt = await readFile(out.replace(/\.xml$/, ".srt"), "utf8");
  assert.match(srt, /^1\r?\n00:00:00,\d{3} --> /);
  assert.match(srt, /กาแฟ/);
  assert.ok((await stat(out)).size > 0);

  // The installation's first MP4 is greeted once; the next save only says where it went.
  const mp4 = join(folder, "handed", "ชิมกาแฟ.mp4");
  // Both saves below pick the same file.
  await testhost.answerDialog("save", mp4);
  await testhost.answerDialog("save", mp4);
  const MILESTONES = "zorvik.pref.onboarding.milestones.v1";
  const saveMp4 = page.getByRole("button", { name: "บันทึก MP4" });
  await saveMp4.click();
  const banner = page.getByRole("region", { name: "คลิปแรกเสร็จแล้ว" });
  await banner.getByText(`บันทึกไว้ที่ ${mp4}`).waitFor();
  const greeted = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), MILESTONES);
  assert.equal(typeof greeted.firstExport, "number");
  await banner.getByRole("button", { name: "ปิด" }).click();
  await saveMp4.click();
  await page.locator(".export-step__flash").getByText(`บันทึกแล้ว: ${mp4}`).waitFor();
  assert.equal(await banner.count(), 0);
  assert.deepEqual(
    await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), MILESTONES),
    greeted,
  );
  assert.equal((await stat(mp4)).size, (await stat(rendered)).size);

  // No CapCut on this machine: sending opens the folder chooser, and while it is open the page
  // names the folder to pick beside the button (a chooser may show no title of its own).
  const FOLDER = "เลือกโฟลเดอร์โปรเจกต์ของ CapCut (CapCut → ตั้งค่า → ตำแหน่งโปรเจกต์)";
  await testhost.answerDialog("open", null);
  let hold;
  const opened = new Promise((resolve) => (hold = resolve));
  await page.route(
    (url) => decodeURIComponent(url.pathname) === "/invoke/plugin:dialog|open",
    (route) => hold(route),
    { times: 1 },
  );
  await page.getByRole("button", { name: "ส่งไป CapCut" }).click();
  const chooser = await opened;
  const hint = page.getByRole("region", { name: "เอาคลิปไปใช้" }).getByRole("status");
  await hint.filter({ hasText: FOLDER }).waitFor();
  await chooser.fallback();
  await hint.filter({ hasText: FOLDER }).waitFor({ state: "detached" });
  assert.deepEqual(asked.at(-1), { title: FOLDER, directory: true });
  assert.deepEqual(problems, []);
  await page.close();
});

// What a new project needs before a test writes its clip: made through the page, then its
// document read back with its folder.
async function newProject() {
  const id = await createFootageProject(open, `${appServer.url}/?testhost=/#/`);
  const projectDir = join(testhost.dataDir, "projects", id);
  const saved = await waitFor(
    () => storedProject(projectDir),
    (found) => found?.data?.id === id,
  );
  return { id, projectDir, data: saved.data };
}

/** Runs `work(bridge)` in the harness page, which talks to the test host directly. */
async function withHarness(work, arg) {
  const harness = await open(`${harnessServer.url}/?testhost=/`);
  await harness.page.waitForFunction(() => document.body.dataset.ready === "true");
  const value = await harness.page.evaluate(work, arg);
  await harness.page.close();
  return value;
}

const writeProject = (id, data) =>
  withHarness(
    ([projectId, document]) =>
      window.zorvikBridge.invoke("store_write_project", {
        id: projectId,
        schemaVersion: 4,
        data: document,
      }),
    [id, data],
  );

async function readProject(projectDir, done) {
  return (
    await waitFor(
      () => storedProject(projectDir),
      (found) => done(found?.data),
    )
  ).data;
}

/** The storyboard's fingerprint as the page takes it: its ranges, measured and hashed. */
function fingerprint(plans) {
  const text = plans
    .flatMap((p) => p.ranges)
    .map((r) => `${r.source}:${r.start.toFixed(3)}-${r.end.toFixed(3)}`)
    .join("|");
  let h = 5381;
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 33) + text.charCodeAt(i)) >>> 0;
  return `${text.length.toString(36)}-${h.toString(36)}`;
}

async function makeVideo(path, seconds, tone) {
  await run("ffmpeg", [
    ...[
      "-v",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      `testsrc2=size=360x640:rate=30:duration=${seconds}`,
    ],
    ...["-f", "lavfi", "-i", `sine=frequency=${tone}:duration=${seconds}`],
    ...["-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"],
    ...["-shortest", path],
  ]);
}

/** The mean loudness (dB) of a stretch of a file's sound. */
async function meanVolume(path, from, seconds) {
  const { stderr } = await run("ffmpeg", [
    ...["-v", "info", "-ss", String(from), "-t", String(seconds), "-i", path],
    ...["-vn", "-af", "volumedetect", "-f", "null", "-"],
  ]);
  const match = /mean_volume: (-?[\d.]+|-inf) dB/.exec(stderr);
  return match && match[1] !== "-inf" ? Number(match[1]) : -Infinity;
}

/** The average colour of one frame, as [r, g, b]. */
async function frameColour(path, at) {
  const { stdout } = await run(
    "ffmpeg",
    [
      ...["-v", "error", "-ss", String(at), "-i", path, "-frames:v", "1"],
      ...["-vf", "scale=1:1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
    ],
    { encoding: "buffer" },
  );
  return [...stdout.subarray(0, 3)];
}

function renderRecord(outPath, width, height, duration) {
  return {
    outPath,
    renderedAt: 1_765_000_000_000,
    durationSec: duration,
    width,
    height,
    fps: 30,
    size: 120_000,
    captions: 0,
  };
}

test("export: a dub is voiced, mixed by the back end and rendered over the cut", async () => {
  const { id, projectDir, data } = await newProject();
  await withHarness(async () => {
    const bridge = window.zorvikBridge;
    await bridge.secretSet("key.elevenlabs", "el-dub-0123");
    await bridge.aiSetMode("custom");
  });
  const video = join(projectDir, "talk.mp4");
  await makeVideo(video, 6, 440);
  // The voice says each line as a second and a fifth of an 880 Hz tone.
  const line = join(folder, "line.mp3");
  await run("ffmpeg", [
    ...["-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=880:duration=1.2"],
    ...["-c:a", "libmp3lame", "-b:a", "128k", line],
  ]);
  const spoken = (await readFile(line)).toString("base64");
  // The account's voices fill the dub panel's voice picker.
  const nok = {
    voice_id: "nokvoice0123456789ab",
    name: "Nok",
    category: "premade",
    labels: { gender: "female" },
    verified_languages: [{ language: "en", model_id: "eleven_v4" }],
  };
  voices.answerWith((request) =>
    /^\/v1\/text-to-speech\/[^/]+\/with-timestamps/.test(request.url)
      ? {
          status: 200,
          headers: { "content-type": "application/json" },
          body: JSON.stringify({ audio_base64: spoken, alignment: null }),
        }
      : request.url.startsWith("/v2/voices")
        ? {
            status: 200,
            headers: { "content-type": "application/json" },
            body: JSON.stringify({ voices: [nok], has_more: false, next_page_token: null }),
          }
        : { status: 404, body: "" },
  );

  const plans = [
    scenePlan("s1", "HOOK", 0, [[0.2, 2.6]]),
    scenePlan("s2", "POINT", 2.4, [[2.8, 5.2]]),
  ];
  const rendered = join(projectDir, "render", "clip-a", "clip-a_9x16.mp4");
  await mkdir(dirname(rendered), { recursive: true });
  await run("ffmpeg", ["-v", "error", "-y", "-i", video, "-t", "4.8", "-c", "copy", rendered]);
  const clip = {
    ...clipRecord(rendered),
    ratios: ["9:16"],
    export: { resolution: 720, fps: 30 },
    dubs: [
      {
        lang: "en",
        captions: "translated",
        originalGain: 0,
        basis: fingerprint(plans),
        segments: [
          {
            id: "s1",
            start: 0.3,
            end: 1.8,
            source: "วันนี้มาชิมกาแฟ",
            text: "Coffee tasting today",
            budget: 19,
          },
          {
            id: "s2",
            start: 3,
            end: 4.5,
            source: "ร้านใหม่กันครับ",
            text: "At a new shop",
            budget: 19,
          },
        ],
        voice: { provider: "elevenlabs", voiceId: "nokvoice0123456789ab", voiceName: "Nok" },
      },
    ],
  };
  await writeProject(id, {
    ...data,
    lastFootageNo: 1,
    footage: [transcribedFootage(video, HASH)],
    clips: [clip],
  });

  const { page, problems } = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/export?clip=clip-a`,
  );
  const panel = page.locator(".export-step__dub");
  await panel.getByText("แปลแล้ว 2 ท่อน").waitFor();
  await panel.getByText("เลือกแล้ว: Nok").waitFor();
  await panel.getByRole("button", { name: "พากย์ + ตัดต่อ (9:16)" }).click();
  const done = panel.getByRole("button", { name: "พากย์ + ตัดต่อใหม่ (9:16)" });
  const failed = panel.locator("[role=alert]");
  await done.or(failed).first().waitFor({ timeout: LONG_WORK });
  if (await failed.isVisible()) assert.fail(`dub render failed: ${await failed.innerText()}`);
  await panel.getByRole("button", { name: "อังกฤษ ✓" }).waitFor();
  await panel.getByRole("button", { name: "FCPXML" }).waitFor();

  // The dubbed MP4 is saved where the user picks, under a name that carries its language.
  const savedTo = join(folder, "handed", "dubbed.mp4");
  await mkdir(dirname(savedTo), { recursive: true });
  const asked = await recordDialogs(page);
  await testhost.answerDialog("save", savedTo);
  await panel.getByRole("button", { name: "บันทึก MP4" }).click();
  await page.locator(".export-step__flash").getByText(`บันทึกแล้ว: ${savedTo}`).waitFor();
  // The dialog opens where the last save of this page went, under a name with its language.
  assert.deepEqual(
    asked.map((options) => options.defaultPath),
    [join(dirname(savedTo), "ชิมกาแฟ ร้าน ใหม่_9x16_en.mp4")],
  );
  await panel.getByText(`บันทึกล่าสุด: ${savedTo}`).waitFor();

  // Each line went to the voice with its text, under the dub's voice.
  const said = voices.requests
    .filter((r) => r.url.startsWith("/v1/text-to-speech/"))
    .map((r) => [r.url.split("/")[3], JSON.parse(r.body).text]);
  assert.deepEqual(said, [
    ["nokvoice0123456789ab", "Coffee tasting today"],
    ["nokvoice0123456789ab", "At a new shop"],
  ]);
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const saved = await readProject(projectDir, (d) => d?.clips?.[0]?.dubs?.[0]?.renders?.["9:16"]);
  const [dub] = saved.clips[0].dubs;
  assert.match(dub.track.path, /render\/clip-a\/dub_en\.wav$/);
  assert.deepEqual(
    dub.track.placements.map((p) => [p.id, p.at]),
    [
      ["s1", 0.3],
      ["s2", 3],
    ],
  );
  const out = dub.renders["9:16"].outPath;
  assert.match(out, /render\/clip-a\/clip-a_9x16_en\.mp4$/);
  assert.equal(dub.renders["9:16"].captions > 0, true);
  // The main render stays as it was.
  assert.equal(saved.clips[0].renders["9:16"].outPath, rendered);

  assert.equal(dub.renders["9:16"].savedTo, savedTo);
  assert.equal((await stat(savedTo)).size, (await stat(out)).size);

  const facts = await probeMedia(out);
  assert.ok(Math.abs(facts.duration - 4.8) <= 0.05, `length ${facts.duration} s, board 4.8 s`);
  assert.deepEqual([facts.width, facts.height], [720, 1280]);
  assert.equal(facts.audio, true);
  // The dub replaced the speaker: its lines sound, the gap between them is silent.
  assert.ok((await meanVolume(out, 0.5, 0.8)) > -40, "the first dubbed line is heard");
  assert.ok((await meanVolume(out, 1.7, 1)) < -60, "the speaker is silent between the lines");
  // Its captions were drawn for the dub, apart from the clip's own.
  const drawn = await readdir(join(projectDir, "render", "clip-a-en", "captions", "720x1280"));
  assert.ok(drawn.some((name) => name.endsWith(".png")));
  assert.deepEqual(problems, []);
  await page.close();
});

test("export: the cover block bakes the cover still into the opening of a copy", async () => {
  const { id, projectDir, data } = await newProject();
  const rendered = join(projectDir, "render", "clip-a", "clip-a_9x16.mp4");
  await mkdir(join(projectDir, "render", "clip-a", "cover"), { recursive: true });
  await makeVideo(rendered, 2, 440);
  const cover = join(projectDir, "render", "clip-a", "cover", "cover_9x16.jpg");
  await run("ffmpeg", [
    ...["-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=1080x1920"],
    ...["-frames:v", "1", cover],
  ]);
  const clip = {
    ...clipRecord(rendered),
    ratios: ["9:16"],
    renders: { "9:16": renderRecord(rendered, 360, 640, 2) },
    cover: { line1: "กาแฟ", line2: "ร้านใหม่", files: { "9x16": cover } },
  };
  const video = join(projectDir, "talk.mp4");
  await makeVideo(video, 6, 440);
  await writeProject(id, { ...data, footage: [transcribedFootage(video, HASH)], clips: [clip] });

  const { page, problems } = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/export?clip=clip-a`,
  );
  const block = page.locator(".export-step__cover");
  await block.getByText("TikTok / Reels / Shorts 9:16").waitFor();
  await block.getByText("ใส่ภาพปกนิ่งเป็นเฟรมแรกของ MP4 (ไม่แนะนำ)").click();
  await block.getByText(/^ข้อความเปิดคลิปทำหน้าที่ปกอยู่แล้ว/).waitFor();
  await block.getByRole("button", { name: "ทำไฟล์" }).click();
  // The flash says how it went: the new file, or why not.
  const flash = page.locator(".export-step__flash");
  await flash.waitFor({ timeout: LONG_WORK });
  const text = await flash.innerText();
  const baked = join(projectDir, "render", "clip-a", "clip-a_9x16_cover.mp4");
  assert.equal(text, `ได้คลิปที่เฟรมแรกเป็นปกแล้ว: ${baked}`);

  const facts = await probeMedia(baked);
  assert.deepEqual([facts.width, facts.height], [360, 640]);
  assert.ok(Math.abs(facts.duration - 2) <= 0.1, `length ${facts.duration} s`);
  // The opening shows the cover (red); later frames are the clip again.
  const [r, g, b] = await frameColour(baked, 0.05);
  assert.ok(r > 200 && g < 60 && b < 60, `first frame ${[r, g, b]}`);
  const later = await frameColour(baked, 1);
  assert.ok(!(later[0] > 200 && later[1] < 60 && later[2] < 60), `frame at 1 s ${later}`);
  // The render itself is unchanged.
  assert.ok(Math.abs((await probeMedia(rendered)).duration - 2) <= 0.1);
  assert.deepEqual(problems, []);
  await page.close();
});

test("export: a footage clip's editor files carry its hook, logo, pop-up and caption pictures", async () => {
  const { id, projectDir, data } = await newProject();
  const video = join(projectDir, "talk.mp4");
  await makeVideo(video, 6, 440);
  const rendered = join(projectDir, "render", "clip-a", "clip-a_9x16.mp4");
  await mkdir(join(projectDir, "render", "clip-a"), { recursive: true });
  await run("ffmpeg", ["-v", "error", "-y", "-i", video, "-t", "4.8", "-c", "copy", rendered]);
  const mediaDir = join(projectDir, "media", HASH);
  await mkdir(mediaDir, { recursive: true });
  await writeFile(join(mediaDir, "transcript.json"), JSON.stringify(saidTranscript()));
  const logo = join(folder, "logo.png");
  await run("ffmpeg", [
    ...["-v", "error", "-y", "-f", "lavfi", "-i", "color=c=blue:size=64x64", "-frames:v", "1"],
    logo,
  ]);
  // The page keeps a logo picked outside the shell as data, as the channel screen does.
  const logoSrc = `data:image/png;base64,${(await readFile(logo)).toString("base64")}`;
  await withHarness(
    async ([channelId, src]) => {
      const bridge = window.zorvikBridge;
      await bridge.secretSet("key.elevenlabs", "el-export-2");
      const stored = await bridge.invoke("store_read_channels", {});
      const channels = stored.data.channels.map((c) =>
        c.id !== channelId
          ? c
          : {
              ...c,
              style: {
                ...c.style,
                brand: { ...c.style.brand, logo: { src, corner: "tr", opacity: 100 } },
              },
            },
      );
      await bridge.invoke("store_write_channels", {
        schemaVersion: stored.schemaVersion,
        data: { ...stored.data, channels },
      });
    },
    [data.channelId, logoSrc],
  );
  const clip = {
    ...clipRecord(rendered),
    ratios: ["9:16"],
    renders: { "9:16": renderRecord(rendered, 360, 640, 4.8) },
    hookText: "กาแฟร้านลับ 3 นาที",
    keywords: [{ id: "k1", sceneId: "s2", offsetSec: 0.3, word: "ร้าน", text: "ร้านลับ" }],
  };
  await writeProject(id, { ...data, footage: [transcribedFootage(video, HASH)], clips: [clip] });

  const handed = join(folder, "handed-finish");
  await mkdir(handed, { recursive: true });
  const { page, problems } = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/export?clip=clip-a`,
  );
  const saveAs = async (button, file) => {
    await testhost.answerDialog("save", join(handed, file));
    await page.getByRole("button", { name: button, exact: true }).click();
    const result = page.getByRole("status").filter({ hasText: file });
    await result.waitFor({ timeout: WORK });
    assert.match(await result.innerText(), /^บันทึกแล้ว/);
    return readFile(join(handed, file), "utf8");
  };
  const isPng = async (path) =>
    assert.equal((await readFile(path)).subarray(1, 4).toString("latin1"), "PNG", path);
  const popups = join(projectDir, "render", "clip-a", "popups");
  const popupPath = new RegExp(
    `${popups.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}/[^"<]+/p00_\\d{3}\\.png`,
  );
  const assets = join(handed, "finish_assets");

  // Final Cut Pro: the hook as an editable title with its accent run, the logo and the pop-up
  // as pictures, and the hook's face installed beside the project.
  const fcpxml = await saveAs("FCPXML", "finish.fcpxml");
  assert.match(fcpxml, /<title [^>]*name="Hook: กาแฟร้านลับ 3 นาที"/);
  assert.match(fcpxml, /<text-style ref="hook">กาแฟร้านลับ <\/text-style>/);
  assert.match(fcpxml, /<text-style ref="hook-accent">3<\/text-style>/);
  assert.ok(fcpxml.includes(`src="file://${join(assets, "logo.png")}"`), "no logo asset");
  const popupInFcp = popupPath.exec(fcpxml)?.[0];
  assert.ok(popupInFcp, "no pop-up picture in the FCPXML");
  await isPng(join(assets, "logo.png"));
  await isPng(popupInFcp);
  assert.ok((await readdir(join(assets, "fonts"))).includes("Kanit-Bold.ttf"), "no hook font");

  // xmeml styles no text: the hook, the logo, the pop-up and every caption travel as pictures,
  // in a folder of their own beside the FCPXML's, which keeps its files.
  const logoBytes = await readFile(join(assets, "logo.png"));
  const xmeml = await saveAs("XML", "finish.xml");
  const xmlAssets = join(handed, "finish_assets (2)");
  const xmlAssetsUrl = `file://localhost${encodeURI(xmlAssets).replace(/[()]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`)}`;
  assert.match(
    await page.getByRole("status").filter({ hasText: "finish.xml" }).innerText(),
    /\+ ไฟล์ประกอบ finish_assets \(2\) /,
  );
  assert.deepEqual(await readFile(join(assets, "logo.png")), logoBytes);
  assert.ok(xmeml.includes(`${xmlAssetsUrl}/hook.png`), "no hook picture");
  assert.ok(xmeml.includes(`${xmlAssetsUrl}/logo.png`), "no logo picture");
  assert.match(xmeml, popupPath);
  const captions = [
    ...xmeml.matchAll(/<pathurl>file:\/\/localhost([^<]+\/captions\/\d{3}\.png)</g),
  ];
  assert.ok(captions.length >= 3, `caption pictures: ${captions.length}`);
  for (const [, path] of captions) await isPng(decodeURIComponent(path));
  await isPng(join(xmlAssets, "hook.png"));
  await run("xmllint", ["--noout", join(handed, "finish.fcpxml"), join(handed, "finish.xml")]);

  // CapCut: the hook as a text in the hook's face, the logo and the pop-up as pictures.
  const drafts = join(folder, "capcut-drafts");
  await mkdir(drafts, { recursive: true });
  await testhost.answerDialog("open", drafts);
  await page.getByRole("button", { name: "ส่งไป CapCut" }).click();
  await page.getByRole("status").filter({ hasText: "ส่งไป CapCut แล้ว" }).waitFor({ timeout: WORK });
  const [draftName] = await readdir(drafts);
  const draft = JSON.parse(await readFile(join(drafts, draftName, "draft_content.json"), "utf8"));
  const texts = draft.materials.texts.map((t) => JSON.parse(t.content));
  const hook = texts.find((t) => t.text === "กาแฟร้านลับ 3 นาที");
  assert.ok(hook, `texts: ${texts.map((t) => t.text).join(" | ")}`);
  assert.match(hook.styles[0].font.path, /Kanit-Bold\.ttf$/);
  const pictures = draft.materials.videos.filter((v) => v.type === "photo").map((v) => v.path);
  assert.ok(
    pictures.some((p) => p.endsWith("/logo.png")),
    `pictures: ${pictures}`,
  );
  assert.ok(
    pictures.some((p) => /p00_\d{3}\.png$/.test(p)),
    `pictures: ${pictures}`,
  );
  for (const path of pictures) await isPng(path);
  assert.deepEqual(problems, []);
  await page.close();
});
