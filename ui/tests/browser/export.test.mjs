// The export step end to end: the built page in Debian's Chromium against the real back end
// (`zorvik-testhost`). A project whose clip is cut from a real (ffmpeg-made) video with a stored
// transcript is handed to an editor as XML: the page builds the timeline, `export_nle` writes the
// project and its subtitles, and the file is well-formed for xmllint. The native save dialog is
// the one piece answered by the test, as a user would.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, mkdtemp, readFile, rm, stat, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { chromium } from "playwright-core";
import { build } from "vite";
import { startStaticServer } from "./static_server.mjs";
import { startTesthost } from "./testhost_process.mjs";

const run = promisify(execFile);
const here = fileURLToPath(new URL(".", import.meta.url));
const distDir = process.env.ZORVIK_UI_OUT_DIR ?? join(here, "..", "..", "..", "build", "ui");

let folder;
let testhost;
let appServer;
let harnessServer;
let context;

before(async () => {
  folder = await mkdtemp(join(tmpdir(), "zorvik-export-"));
  testhost = await startTesthost(folder);
  const harnessDir = join(folder, "harness");
  await build({
    configFile: false,
    logLevel: "warn",
    root: join(here, "harness"),
    build: { outDir: harnessDir, emptyOutDir: true },
  });
  appServer = await startStaticServer(distDir, testhost.url);
  harnessServer = await startStaticServer(harnessDir, testhost.url);
  context = await chromium.launchPersistentContext(join(folder, "profile"), {
    executablePath: process.env.ZORVIK_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--no-first-run",
      "--disable-sync",
    ],
  });
});

after(async () => {
  await context?.close();
  await appServer?.close();
  await harnessServer?.close();
  await testhost?.stop();
  if (folder) await rm(folder, { recursive: true, force: true });
});

async function open(url) {
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  await page.goto(url);
  return { page, problems };
}

async function waitFor(read, done) {
  for (let tries = 0; tries < 200; tries++) {
    const value = await read().catch(() => undefined);
    if (done(value)) return value;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return read();
}

const HASH = "fedcba9876543210fedcba9876543210";
const SAID = ["วันนี้", "มา", "ชิม", "กาแฟ", "ร้าน", "ใหม่", "กัน", "ครับ"];

function transcript() {
  const words = SAID.map((text, i) => ({
    text,
    start: 0.3 + i * 0.6,
    end: 0.3 + i * 0.6 + 0.5,
    type: "word",
    speaker: null,
  }));
  return { words, language: "th", duration: 6, text: SAID.join(""), model: "scribe_v2", chunks: 1 };
}

function planOf(sceneId, beat, start, end, outStart) {
  return {
    sceneId,
    beat,
    ranges: [{ source: "f1", start, end }],
    outStart,
    outEnd: outStart + (end - start),
    highlights: [],
    brollSlots: [],
  };
}

function clipRecord(render) {
  const plans = [planOf("s1", "HOOK", 0.2, 2.6, 0), planOf("s2", "POINT", 2.8, 5.2, 2.4)];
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

  const first = await open(`${appServer.url}/?testhost=/#/`);
  await first.page.getByRole("button", { name: "โปรเจกต์ใหม่" }).click();
  await first.page.waitForURL(/#\/project\/[^/]+\/footage$/);
  const id = decodeURIComponent(new URL(first.page.url()).hash.split("/")[2]);
  await first.page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  await first.page.close();

  const projectDir = join(testhost.dataDir, "projects", id);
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
  // The render stands in as a cut of the same file: the export uses the source footage.
  const rendered = join(projectDir, "render", "clip-a_9x16.mp4");
  await mkdir(join(projectDir, "render"), { recursive: true });
  await run("ffmpeg", ["-v", "error", "-y", "-i", video, "-t", "4.8", "-c", "copy", rendered]);
  const mediaDir = join(projectDir, "media", HASH);
  await mkdir(mediaDir, { recursive: true });
  await writeFile(join(mediaDir, "transcript.json"), JSON.stringify(transcript()));
  const data = {
    ...saved.data,
    lastFootageNo: 1,
    footage: [
      {
        id: "f1",
        name: "talk.mp4",
        duration: "0:06",
        note: "",
        beatTag: { text: "", tone: "plain" },
        media: {
          path: video,
          hash: HASH,
          width: 360,
          height: 640,
          durationSec: 6,
          fps: 30,
          hasAudio: true,
        },
        transcriptStatus: "done",
        transcriptModel: "scribe_v2",
        sourceState: "ok",
      },
    ],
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
  const asked = [];
  await page.route(
    (url) => decodeURIComponent(url.pathname) === "/invoke/plugin:dialog|save",
    async (route) => {
      asked.push(JSON.parse(route.request().postData() ?? "{}").options);
      await route.fulfill({
        contentType: "application/json",
        body: JSON.stringify({ ok: true, value: out }),
      });
    },
  );
  // The 1:1 size is not rendered yet: its row offers no save, the editor files still work.
  await page.getByText("ยังไม่ได้ตัดต่อขนาดนี้").waitFor();
  assert.equal(await page.getByRole("button", { name: "บันทึก MP4" }).count(), 1);
  await page.getByRole("button", { name: "XML", exact: true }).click();
  const result = page.getByRole("status").filter({ hasText: "บันทึกแล้ว" });
  await result.waitFor({ timeout: 30_000 });
  assert.match(await result.innerText(), /^บันทึกแล้ว \+ ซับ \.srt \(30 fps\): .*ชิมกาแฟ\.xml$/);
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
  assert.deepEqual(problems, []);
  await page.close();
});
