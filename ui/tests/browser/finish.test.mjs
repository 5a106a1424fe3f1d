// The finish step end to end: the built page in Debian's Chromium against the real back end
// (`zorvik-testhost`). A project whose clip has a storyboard over a real imported file (no intro,
// outro or freeze frame, no b-roll) opens at the finish step; "ไปตัดต่อ" goes to the render step
// with a render of the clip running, and the real render writes the file the clip then records.
// A clip decorated with captions, a music bed, a cut sound, a transition, an imported look, a
// logo and a graphic card renders with all of them in its list, its drawn images in its render
// folder, at the board's length, and its record keeps the music.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { access, readdir, readFile, writeFile } from "node:fs/promises";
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
import { probeMedia } from "./harness/media.mjs";
import { saidTranscript, scenePlan } from "./harness/records.mjs";

const run = promisify(execFile);

const {
  folder,
  server: appServer,
  harnessServer,
  context,
} = await openApp("finish", { harness: true });

const open = (url) => openPage(context, url, { consoleErrors: true });

const projectFile = (id) => projectFileIn(folder, id);

/** Two scenes over one file: 0.5–2 s and 3–5 s, so 3.5 s in all. */
function boardedClip() {
  const plans = [scenePlan("s1", "HOOK", 0, [[0.5, 2]]), scenePlan("s2", "POINT", 1.5, [[3, 5]])];
  return {
    id: "c1",
    storyOptionId: "s",
    title: "ร้านกาแฟ",
    ratios: ["9:16"],
    scenes: plans.map((p) => ({
      id: p.sceneId,
      kind: p.beat,
      tone: "plain",
      start: "0:00",
      end: "0:00",
      text: "",
      status: "approved",
      tags: [],
      framing: "face",
      options: { subtitles: false, broll: false, matte: false, zoom: false },
      chat: [],
    })),
    board: { scenes: [], plans, totalSec: 3.5, warnings: [] },
    // The smallest output keeps the render short on a busy machine.
    export: { resolution: 720, quality: "small" },
  };
}

test("finish: ไปตัดต่อ opens the render step with the clip's render running, which writes its file", async () => {
  const video = join(folder, "talk.mp4");
  await run("ffmpeg", [
    "-hide_banner", "-loglevel", "error", "-y",
    "-f", "lavfi", "-i", "testsrc2=size=360x640:rate=30:duration=6",
    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=6",
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", video,
  ]); // prettier-ignore

  // A project made through the page.
  const { id, saved } = await newFootageProject(
    open,
    `${appServer.url}/?testhost=/#/`,
    folder,
    "ร้านกาแฟเปิดใหม่",
    { clean: true },
  );

  // The file imported into it, and a storyboarded clip over that file.
  const harness = await open(`${harnessServer.url}/?testhost=/`);
  await harness.page.waitForFunction(() => document.body.dataset.ready === "true");
  await harness.page.evaluate(
    async ([projectId, document, videoPath, clip]) => {
      const bridge = window.zorvikBridge;
      const projectDir = await bridge.storeProjectDir(projectId);
      const [imported] = await bridge.mediaImport(
        projectDir,
        [videoPath],
        bridge.newJobId("import"),
      );
      if (!imported.ok) throw new Error(JSON.stringify(imported.error));
      const footage = [
        {
          id: "f1",
          name: "talk.mp4",
          duration: "0:06",
          note: "",
          beatTag: { text: "", tone: "plain" },
          transcriptStatus: "paused",
          sourceState: "ok",
          media: {
            ...imported.media.info,
            path: imported.media.path,
            hash: imported.media.hash,
            durationSec: 6,
            hasAudio: true,
          },
        },
      ];
      await bridge.invoke("store_write_project", {
        id: projectId,
        schemaVersion: 4,
        data: { ...document, step: 5, lastFootageNo: 1, footage, clips: [clip] },
      });
    },
    [id, saved.envelope.data, video, boardedClip()],
  );
  await harness.page.close();

  const finish = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/finish`,
  );
  await finish.page.getByRole("heading", { name: "ตกแต่ง · ร้านกาแฟ" }).waitFor();
  const before = appServer.forwarded.length;
  await finish.page.getByRole("button", { name: "ไปตัดต่อ" }).first().click();
  // Nothing to check first (no b-roll slots): straight to the render step of this clip.
  await finish.page.waitForURL(/#\/project\/[^/]+\/render\?clip=c1$/);
  assert.equal(await finish.page.getByRole("dialog", { name: "ก่อนเริ่มตัดต่อ" }).count(), 0);

  // The render job runs on the real back end and ends in the clip's record of its ratio.
  const rendered = await waitFor(
    async () => {
      await finish.page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
      return projectFile(id);
    },
    (found) => !!found?.envelope?.data?.clips?.[0]?.renders?.["9:16"],
    { within: LONG_WORK, every: 100 },
  );
  const calls = appServer.forwarded.slice(before).map((call) => call.path);
  assert.equal(calls.filter((path) => path === "/invoke/media_render").length, 1, calls.join(", "));
  const record = rendered?.envelope?.data?.clips?.[0]?.renders?.["9:16"];
  assert.ok(record, "the clip has no render record");
  assert.match(record.outPath, /render[\\/]c1[\\/]c1_9x16\.mp4$/);
  assert.equal(rendered.envelope.data.status.text, "พร้อมส่งออก");
  // The file is as long as the board (nothing adds to it) and has the output's frame: 720 on
  // the short side of 9:16.
  const probed = await probeMedia(record.outPath);
  const seconds = probed.duration;
  assert.ok(Math.abs(seconds - 3.5) <= 0.05, `rendered ${seconds} s, not 3.5 s`);
  assert.deepEqual([probed.width, probed.height], [720, 1280]);
  assert.deepEqual([record.width, record.height], [720, 1280]);
  assert.deepEqual(finish.problems, []);
  await finish.page.close();
});

/** Words over both scenes of the board (source times). */
const transcript = () =>
  saidTranscript({ starts: [0.6, 1.0, 1.4, 3.1, 3.5, 3.9, 4.3, 4.6], wordSec: 0.35 });

test("finish: a decorated clip (captions, music, a sound, a transition, a look, a logo, a card) renders with all of it", async () => {
  const video = join(folder, "talk2.mp4");
  const bed = join(folder, "bed.m4a");
  const logo = join(folder, "logo.png");
  const cube = join(folder, "warm.cube");
  await run("ffmpeg", [
    "-hide_banner", "-loglevel", "error", "-y",
    "-f", "lavfi", "-i", "testsrc2=size=360x640:rate=30:duration=6",
    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=6",
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", video,
  ]); // prettier-ignore
  await run("ffmpeg", [
    "-hide_banner", "-loglevel", "error", "-y",
    "-f", "lavfi", "-i", "sine=frequency=220:sample_rate=48000:duration=10", "-c:a", "aac", bed,
  ]); // prettier-ignore
  await run("ffmpeg", [
    "-hide_banner", "-loglevel", "error", "-y",
    "-f", "lavfi", "-i", "color=c=0xE11D48:size=64x64", "-frames:v", "1", logo,
  ]); // prettier-ignore
  // A two-point warming look: red lifted, blue lowered.
  const corners = [];
  for (let b = 0; b < 2; b++)
    for (let g = 0; g < 2; g++)
      for (let r = 0; r < 2; r++) corners.push(`${r ? 1 : 0.1} ${g} ${b ? 0.8 : 0}`);
  await writeFile(cube, `TITLE "warm"\nLUT_3D_SIZE 2\n${corners.join("\n")}\n`);

  const { id, saved } = await newFootageProject(
    open,
    `${appServer.url}/?testhost=/#/`,
    folder,
    "กาแฟแต่งครบ",
  );

  const clip = boardedClip();
  clip.id = "c2";
  clip.title = "กาแฟแต่งครบ";
  for (const s of clip.scenes) s.options.subtitles = true;
  // The lively style puts a transition on the cut; the whoosh (a click by default) plays there.
  clip.finish = { transitions: "energetic" };
  clip.color = { brightness: 10, contrast: 0, saturation: 0, temperature: 0, sharpness: 0 };
  // A title card over the second scene, encoded through the card stream.
  clip.cards = [
    {
      id: "card-1",
      sceneId: "s2",
      offsetSec: 0.5,
      spec: { template: "title", title: "กาแฟคั่วเอง", durationSec: 1.5, tone: "auto" },
    },
  ];

  const harness = await open(`${harnessServer.url}/?testhost=/`);
  await harness.page.waitForFunction(() => document.body.dataset.ready === "true");
  const projectDir = await harness.page.evaluate(
    async ([projectId, document, videoPath, clipRecord, files]) => {
      const bridge = window.zorvikBridge;
      // A speech-service key lets the stored transcript be read back.
      await bridge.secretSet("key.elevenlabs", "el-finish-1");
      const projectDir = await bridge.storeProjectDir(projectId);
      const [imported] = await bridge.mediaImport(
        projectDir,
        [videoPath],
        bridge.newJobId("import"),
      );
      if (!imported.ok) throw new Error(JSON.stringify(imported.error));
      const look = await bridge.invoke("color_lut_import", { path: files.cube });
      const stored = await bridge.invoke("store_read_channels", {});
      const channels = stored.data.channels.map((c) =>
        c.id !== document.channelId
          ? c
          : {
              ...c,
              style: {
                ...c.style,
                brand: { ...c.style.brand, logo: { src: files.logo, corner: "br", opacity: 100 } },
              },
              audio: {
                musicEnabled: true,
                musicVolume: 20,
                customTracks: [
                  {
                    id: "trk-bed",
                    path: files.bed,
                    file: "bed.m4a",
                    durationSec: 10,
                    credit: { title: "Bed", line: 'เพลง: "Bed" · ทดสอบ' },
                  },
                ],
              },
              luts: [{ id: look.id, name: look.name, path: look.path, preview: look.preview }],
            },
      );
      await bridge.invoke("store_write_channels", {
        schemaVersion: stored.schemaVersion,
        data: { ...stored.data, channels },
      });
      const footage = [
        {
          id: "f1",
          name: "talk2.mp4",
          duration: "0:06",
          note: "",
          beatTag: { text: "", tone: "plain" },
          transcriptStatus: "done",
          transcriptModel: "scribe_v2",
          sourceState: "ok",
          media: {
            ...imported.media.info,
            path: imported.media.path,
            hash: imported.media.hash,
            durationSec: 6,
            hasAudio: true,
          },
        },
      ];
      await bridge.invoke("store_write_project", {
        id: projectId,
        schemaVersion: 4,
        data: {
          ...document,
          step: 5,
          lastFootageNo: 1,
          footage,
          clips: [{ ...clipRecord, color: { ...clipRecord.color, look: `lut:${look.id}` } }],
        },
      });
      return { projectDir, hash: imported.media.hash, lut: look.path };
    },
    [
      id,
      saved.envelope.data,
      video,
      clip,
      // The page loads the logo as the channel keeps a picked one outside the shell: as data.
      { bed, cube, logo: `data:image/png;base64,${(await readFile(logo)).toString("base64")}` },
    ],
  );
  await harness.page.close();
  // The transcript the import would have made, where the transcription command reads it back.
  await writeFile(
    join(projectDir.projectDir, "media", projectDir.hash, "transcript.json"),
    JSON.stringify(transcript()),
  );

  const finish = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/finish`,
  );
  await finish.page.getByRole("heading", { name: "ตกแต่ง · กาแฟแต่งครบ" }).waitFor();
  const before = appServer.forwarded.length;
  await finish.page.getByRole("button", { name: "ไปตัดต่อ" }).first().click();
  await finish.page.waitForURL(/#\/project\/[^/]+\/render\?clip=c2$/);
  const failed = finish.page.locator(".render-step__checklist [role=alert]");
  const rendered = await waitFor(
    async () => {
      if (await failed.isVisible()) assert.fail(`render failed: ${await failed.innerText()}`);
      await finish.page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
      return projectFile(id);
    },
    (found) => !!found?.envelope?.data?.clips?.[0]?.renders?.["9:16"],
    { within: LONG_WORK, every: 100 },
  );
  const record = rendered?.envelope?.data?.clips?.[0]?.renders?.["9:16"];
  assert.ok(record, "the clip has no render record");

  // What the page asked the back end to render: the cut with every decoration of the finish.
  const call = appServer.forwarded.slice(before).find((c) => c.path === "/invoke/media_render");
  const { edl } = JSON.parse(call.body);
  const kinds = new Set(edl.overlays.map((o) => o.kind));
  for (const kind of ["caption", "hook", "logo"]) assert.ok(kinds.has(kind), `no ${kind} overlay`);
  const card = edl.overlays.find((o) => o.kind === "broll");
  assert.deepEqual([card?.startInOutput, card?.duration], [2, 1.5]);
  await access(card.file);
  assert.equal(edl.music.file, bed);
  assert.deepEqual(
    edl.transitions.map((t) => [t.at, t.strength]),
    [[1.5, "strong"]],
  );
  assert.ok(
    edl.sfx.some((s) => s.at.includes(1.5)),
    `no sound at the cut: ${JSON.stringify(edl.sfx)}`,
  );
  assert.deepEqual(edl.output.color, { brightness: 10, lutFile: projectDir.lut });

  // The captions were drawn into the clip's render folder.
  const captionDir = join(projectDir.projectDir, "render", "c2", "captions", "720x1280");
  const drawn = await readdir(captionDir);
  assert.ok(drawn.includes("000.png"), drawn.join(", "));
  for (const o of edl.overlays.filter((o) => o.kind !== "broll"))
    await access(join(projectDir.projectDir, o.file));

  // The file: as long as the board (nothing here adds to it) at the output's frame.
  const probed = await probeMedia(record.outPath);
  const seconds = probed.duration;
  assert.ok(Math.abs(seconds - 3.5) <= 0.05, `rendered ${seconds} s, not 3.5 s`);
  assert.deepEqual([probed.width, probed.height], [720, 1280]);

  // The record keeps the music it was made with and its credit, and the caption count.
  assert.deepEqual(record.music, { path: bed, file: "bed.m4a" });
  assert.equal(record.musicCredit, 'เพลง: "Bed" · ทดสอบ');
  assert.ok(record.captions > 0);
  // The job's line counts the captions; the logo was read (no fallback to the initials).
  const line = finish.page.getByText(/^ซับ \d+ บรรทัด · /);
  await line.waitFor();
  assert.doesNotMatch(await line.innerText(), /โลโก้/);

  // Back at the finish step, choosing no music says the file was made with the bed.
  await finish.page.goto(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/finish?clip=c2&section=music`,
  );
  await finish.page.getByLabel("ไม่ใส่เพลง").check();
  await finish.page.getByText('ไฟล์ที่ตัดแล้วใช้เพลง "bed" · มีผลเมื่อตัดต่อใหม่').waitFor();
  assert.deepEqual(finish.problems, []);
  await finish.page.close();
});
