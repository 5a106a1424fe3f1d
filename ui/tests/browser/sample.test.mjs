// The sample project's own files end to end: the page built with a sample manifest, in Debian's
// Chromium, against the real back end (`zorvik-testhost`), whose HTTPS downloads reach a fake of
// the maker's download host under its real name. A fresh installation gets the sample project;
// its pages fetch the finished render and the pictures named by the manifest, and the project
// folder ends up holding them, the render as the clip's 9:16 render and the picture imported.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { createHash } from "node:crypto";
import { readFile, stat, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { build, loadConfigFromFile } from "vite";
import { collectProblems, WORK } from "./harness/app.mjs";
import { fakeProvider, openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);
const here = fileURLToPath(new URL(".", import.meta.url));
const HOST = "download.zorvik.app";
const PROJECT = "sample-cafe-project";

let files;

async function makeFiles(folder) {
  const render = join(folder, "cafe-finished.mp4");
  await run("ffmpeg", [
    ...["-hide_banner", "-loglevel", "error", "-y"],
    ...["-f", "lavfi", "-i", "testsrc=size=360x640:rate=25:duration=1"],
    ...["-c:v", "libx264", "-pix_fmt", "yuv420p", render],
  ]);
  const picture = join(folder, "cafe-01.jpg");
  await run("ffmpeg", [
    ...["-hide_banner", "-loglevel", "error", "-y"],
    ...["-f", "lavfi", "-i", "color=c=0xB45309:size=270x480", "-frames:v", "1", picture],
  ]);
  const entry = async (path, name) => {
    const bytes = await readFile(path);
    return {
      bytes,
      entry: {
        url: `https://${HOST}/sample/${name}`,
        file: name,
        sha256: createHash("sha256").update(bytes).digest("hex"),
        bytes: bytes.length,
      },
    };
  };
  return {
    render: await entry(render, "cafe-finished.mp4"),
    picture: await entry(picture, "cafe-01.jpg"),
  };
}

const app = await openApp("sample", {
  usageAnswered: true,
  fakes: { provider: fakeProvider([HOST]) },
  page: async (folder) => {
    files = await makeFiles(folder);
    const manifest = join(folder, "sample-manifest.json");
    await writeFile(
      manifest,
      JSON.stringify({
        render: { ...files.render.entry, fps: 25 },
        footage: { "cafe-01.jpg": files.picture.entry },
      }),
    );
    // The manifest is a setting of the build: this page is built with it, by the page's own
    // configuration. The first chunk's size is the page's own build's to check (its chunk names,
    // and so its compressed size, differ by a few bytes from build to build).
    const distDir = join(folder, "ui");
    process.env.ZORVIK_SAMPLE_MANIFEST = manifest;
    try {
      const root = join(here, "..", "..");
      const { config } = await loadConfigFromFile(
        { command: "build", mode: "production" },
        join(root, "vite.config.ts"),
      );
      await build({
        ...config,
        configFile: false,
        root,
        logLevel: "warn",
        plugins: config.plugins
          .flat()
          .filter((plugin) => plugin?.name !== "zorvik-initial-chunk-budget"),
        build: { ...config.build, outDir: distDir },
      });
    } finally {
      delete process.env.ZORVIK_SAMPLE_MANIFEST;
    }
    return distDir;
  },
});
const {
  context,
  fakes: { provider },
} = app;

async function projectFile() {
  const file = join(app.testhost.dataDir, "projects", PROJECT, "project.json");
  return JSON.parse(await readFile(file, "utf8")).data;
}

test("the sample's render and picture are fetched, put in place, and a failure can be retried", async () => {
  let releaseRender;
  const renderHeld = new Promise((resolve) => (releaseRender = resolve));
  let picturesFail = true;
  provider.answerWith(async (request) => {
    if (request.url === "/sample/cafe-finished.mp4") {
      await renderHeld;
      return { status: 200, headers: { "content-type": "video/mp4" }, body: files.render.bytes };
    }
    if (request.url === "/sample/cafe-01.jpg") {
      return picturesFail
        ? { status: 503, body: "" }
        : { status: 200, headers: { "content-type": "image/jpeg" }, body: files.picture.bytes };
    }
    return { status: 404, body: "" };
  });

  // The sign-in welcome of a first start is not what this test is about.
  await context.addInitScript(() => localStorage.setItem("zorvik.signin.welcomeSeen.v1", "1"));
  const page = await context.newPage();
  const problems = collectProblems(page);
  // A fresh installation: the sample project is seeded, and its pages show the strip.
  await page.goto(`${app.server.url}/?testhost=/#/`);
  await page.waitForFunction(() => document.body.innerText.includes("ตัวอย่าง"));
  await page.goto(`${app.server.url}/?testhost=/#/project/${PROJECT}/footage`);
  const strip = page.locator(".sample-strip");
  await strip.getByText("กำลังโหลดตัวอย่าง").waitFor({ timeout: WORK });
  assert.match(await strip.innerText(), /0%/);
  releaseRender();

  // The picture's host fails: the strip says so and offers to try again.
  await page.getByText("โหลดไฟล์ตัวอย่างไม่ได้ · ตรวจอินเทอร์เน็ตแล้วลองอีกครั้ง").waitFor({
    timeout: WORK,
  });
  picturesFail = false;
  await page.getByRole("button", { name: "ลองอีกครั้ง" }).click();
  await strip.waitFor({ state: "detached", timeout: WORK });
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());

  const dir = join(app.testhost.dataDir, "projects", PROJECT);
  const saved = await projectFile();
  const clip = saved.clips.find((entry) => entry.id === "sample-cafe-clip");
  const render = clip.renders["9:16"];
  assert.equal(render.outPath, join(dir, "sample", "cafe-finished.mp4"));
  assert.equal(render.size, files.render.entry.bytes);
  assert.equal(render.codec, "h264");
  assert.equal(render.fps, 25);
  assert.ok((await stat(render.outPath)).isFile());

  const picture = saved.footage.find((item) => item.name === "cafe-01.jpg");
  assert.equal(picture.sourceState, "ok");
  assert.ok(picture.media.path.startsWith(dir), picture.media.path);
  assert.match(picture.media.hash, /^[0-9a-f]+$/);
  assert.ok((await stat(join(dir, "sample", "cafe-01.jpg"))).isFile());
  assert.ok((await stat(join(dir, "media", picture.media.hash, "source.json"))).isFile());
  // Its voice-over scene shows the imported picture; the pictures the manifest lacks wait.
  assert.equal(clip.voiceover.scenes[0].visual.path, picture.media.path);
  assert.equal(clip.voiceover.scenes[1].visual.path, "sample/cafe-02.jpg");

  // Every file in place: a later visit fetches nothing and shows no strip.
  const asked = provider.requests.length;
  await page.goto(`${app.server.url}/?testhost=/#/project/${PROJECT}/script`);
  await page.getByRole("heading", { name: "สคริปต์" }).first().waitFor();
  assert.equal(await page.locator(".sample-strip").count(), 0);
  assert.equal(provider.requests.length, asked);
  assert.deepEqual(problems, []);
  await page.close();
});

// After the test above: the sample's files are in place, and the app starts again.
test("after a restart the sample's storyboard draws the pictures it downloaded", async () => {
  await app.restart();
  const page = await context.newPage();
  const problems = collectProblems(page);
  // The tour's stop on the storyboard, the first page this start of the app draws.
  await page.goto(`${app.server.url}/?testhost=/#/project/${PROJECT}/storyboard`);

  const saved = await projectFile();
  const picture = saved.footage.find((item) => item.name === "cafe-01.jpg").media.path;
  // The local file an image shows, or null for the page's own pictures (and one with no source).
  const assetFile = (src) => {
    if (!src) return null;
    const url = new URL(src);
    return url.pathname.startsWith("/asset/")
      ? decodeURIComponent(url.pathname.slice("/asset/".length))
      : null;
  };
  await page.waitForFunction(
    () => {
      const images = [...document.querySelectorAll("main img")];
      return (
        images.some((image) => image.src.includes("cafe-01.jpg")) &&
        images.every((image) => image.complete)
      );
    },
    null,
    { timeout: WORK },
  );
  const images = await page.evaluate(() =>
    [...document.querySelectorAll("main img")].map((image) => ({
      src: image.src,
      width: image.naturalWidth,
    })),
  );
  assert.ok(
    images.some((image) => assetFile(image.src) === picture),
    JSON.stringify(images),
  );
  // Every picture whose file is there is drawn; only the ones the manifest lacks are missing.
  const broken = [];
  for (const image of images) {
    const file = assetFile(image.src);
    const there =
      file !== null &&
      (await stat(file).then(
        () => true,
        () => false,
      ));
    if (there && image.width === 0) broken.push(file);
  }
  assert.deepEqual(broken, []);
  assert.deepEqual(problems, []);
  await page.close();
});
