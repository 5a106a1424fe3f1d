// Covers through the real back end: a clip's cover set drawn on Debian's Chromium and saved with
// `cover_save` into a project of `zorvik-testhost`, then shown with `cover_reveal` (the desktop
// opener stands in as a script on the path that notes what it was asked to open).
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { chmod, mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { after, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { openPage, waitFor } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";
import { probeMedia } from "./harness/media.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const run = promisify(execFile);

let projectDir;
let opened;

const { server, browser } = await openApp("covers", {
  host: async (folder) => {
    const bin = join(folder, "bin");
    await mkdir(bin, { recursive: true });
    opened = join(folder, "opened.txt");
    await writeFile(join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
    await chmod(join(bin, "xdg-open"), 0o755);
    return {
      environment: { PATH: `${bin}:${process.env.PATH}` },
      prepare: async (dataDir) => {
        projectDir = join(dataDir, "projects", "p-covers");
        await mkdir(projectDir, { recursive: true });
      },
    };
  },
  page: { vite: join(here, "covers", "vite.config.ts") },
  browser: "plain",
});

const open = () => openPage(browser, `${server.url}/?testhost=/`, { ready: true });

describe("a clip's cover set", () => {
  test("is drawn for every size, saved in the project and revealed in its folder", async () => {
    const { page, problems } = await open();
    const result = await page.evaluate(async (dir) => {
      const { clients, saveCoverSet, renderCoverJpeg, gridPreview, templateFromPreset } =
        window.covers;
      // A busy picture, so the JPEG sizes are not trivial.
      const picture = document.createElement("canvas");
      picture.width = 1280;
      picture.height = 720;
      const ctx = picture.getContext("2d");
      for (let y = 0; y < 720; y += 8)
        for (let x = 0; x < 1280; x += 8) {
          ctx.fillStyle = `rgb(${(x * 7) % 255},${(y * 5) % 255},${(x + y) % 255})`;
          ctx.fillRect(x, y, 8, 8);
        }
      const set = await saveCoverSet({
        projectDir: dir,
        clipId: "clip-1",
        template: templateFromPreset("talk", "#E11D48"),
        lines: { line1: "ทีมใช้ AI", line2: "แต่ไม่คิดต่อ ทำยังไงดี?", accent: ["ทำยังไงดี"] },
        picture,
        channelName: "ช่องทดสอบ",
        render: renderCoverJpeg,
        grid: gridPreview,
      });
      await clients.coverReveal(dir, set.files["9x16"]);
      let refused = "";
      try {
        await clients.coverSave(dir, "../outside.jpg", "data:image/jpeg;base64,/9j/");
      } catch (error) {
        refused = error instanceof Error ? error.message : String(error);
      }
      return { set, refused };
    }, projectDir);
    assert.deepEqual(problems, []);
    const files = result.set.files;
    assert.deepEqual(Object.keys(files).sort(), ["16x9", "1x1", "4x5", "9x16", "grid"]);
    for (const [size, path] of Object.entries(files)) {
      assert.equal(path, join(projectDir, "render", "clip-1", "cover", `cover_${size}.jpg`));
      const bytes = await readFile(path);
      assert.deepEqual([...bytes.subarray(0, 3)], [0xff, 0xd8, 0xff], `${size} is a JPEG`);
    }
    const youtube = await readFile(files["16x9"]);
    assert.equal(result.set.youtubeBytes, youtube.length);
    assert.ok(youtube.length <= 2_000_000);
    assert.notEqual(result.refused, "", "a path out of the project is refused");
    // The opener runs as its own process: give it a moment to note its argument.
    await waitFor(
      () => readFile(opened, "utf8").catch(() => ""),
      (text) => text !== "",
    );
    assert.equal(
      (await readFile(opened, "utf8")).trim(),
      join(projectDir, "render", "clip-1", "cover"),
    );
  });
});

/** How many pixels of a picture file are within a few steps of `rgb` (decoded by ffmpeg). */
async function pixelsNear(path, rgb) {
  const { stdout } = await run(
    "ffmpeg",
    ["-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
    { encoding: "buffer", maxBuffer: 64 * 1024 * 1024 },
  );
  let n = 0;
  for (let i = 0; i < stdout.length; i += 3) {
    if ([0, 1, 2].every((c) => Math.abs(stdout[i + c] - rgb[c]) <= 12)) n++;
  }
  return n;
}

describe("a recoloured title template", () => {
  test("draws the slot's new colour into every saved cover", async () => {
    const { page, problems } = await open();
    const files = await page.evaluate(async (dir) => {
      const { saveCoverSet, renderCoverJpeg, gridPreview, templateFromPreset, recolourTemplate } =
        window.covers;
      const picture = document.createElement("canvas");
      picture.width = 1280;
      picture.height = 720;
      picture.getContext("2d").fillRect(0, 0, 1280, 720);
      const set = await saveCoverSet({
        projectDir: dir,
        clipId: "clip-3",
        template: recolourTemplate(templateFromPreset("split2"), "look.fx.line1.box", "#10B981"),
        lines: { line1: "ทีมใช้ AI", line2: "แต่ไม่คิดต่อ ทำยังไงดี?", accent: [] },
        picture,
        render: renderCoverJpeg,
        grid: gridPreview,
      });
      return set.files;
    }, projectDir);
    assert.deepEqual(problems, []);
    for (const size of ["9x16", "16x9", "4x5", "1x1"]) {
      // Line 1's box runs across the whole width of the cover.
      const green = await pixelsNear(files[size], [0x10, 0xb9, 0x81]);
      assert.ok(green > 20_000, `${size}: ${green} green pixels`);
    }
  });
});

describe("cover pictures in the page", () => {
  test("an uploaded 4000 × 3000 picture is kept at 900 × 675, and a thumbnail fits its store", async () => {
    const { page, problems } = await open();
    const result = await page.evaluate(async () => {
      const { readUpload, drawThumbnail, templateFromPreset } = window.covers;
      const big = document.createElement("canvas");
      big.width = 4000;
      big.height = 3000;
      const ctx = big.getContext("2d");
      ctx.fillStyle = "#E11D48";
      ctx.fillRect(0, 0, 4000, 3000);
      ctx.fillStyle = "#FFE600";
      ctx.fillRect(1000, 800, 2000, 1400);
      const blob = await new Promise((resolve) => big.toBlob(resolve, "image/png"));
      const stored = await readUpload(blob);
      const image = new Image();
      image.src = stored;
      await image.decode();
      const thumb = await drawThumbnail({
        template: templateFromPreset("news", "#2563EB"),
        lines: { line1: "ทีมใช้ AI", line2: "แต่ไม่คิดต่อ ทำยังไงดี?", accent: ["ทำยังไงดี"] },
        channelName: "ช่องทดสอบ",
      });
      const thumbImage = new Image();
      thumbImage.src = thumb;
      await thumbImage.decode();
      return {
        type: stored.slice(0, 15),
        size: [image.naturalWidth, image.naturalHeight],
        thumb: [
          thumb.slice(0, 15),
          thumb.length,
          thumbImage.naturalWidth,
          thumbImage.naturalHeight,
        ],
      };
    });
    assert.deepEqual(problems, []);
    assert.equal(result.type, "data:image/png;");
    assert.deepEqual(result.size, [900, 675]);
    assert.equal(result.thumb[0], "data:image/jpeg");
    assert.ok(result.thumb[1] <= 120_000, `thumbnail of ${result.thumb[1]} characters`);
    assert.deepEqual(result.thumb.slice(2), [270, 480]);
  });
});

describe("a render opening on its cover", () => {
  test("grabs frames of the render and bakes the cover into a copy of it", async () => {
    const clipDir = join(projectDir, "render", "clip-2");
    await mkdir(join(clipDir, "cover"), { recursive: true });
    const video = join(clipDir, "clip-2_9x16.mp4");
    await run("ffmpeg", [
      "-v",
      "error",
      "-f",
      "lavfi",
      "-i",
      "testsrc2=size=270x480:rate=30:duration=2",
      "-f",
      "lavfi",
      "-i",
      "sine=frequency=440:duration=2",
      "-c:v",
      "libx264",
      "-pix_fmt",
      "yuv420p",
      "-c:a",
      "aac",
      "-shortest",
      video,
    ]);
    const cover = join(clipDir, "cover", "cover_9x16.jpg");
    await run("ffmpeg", [
      "-v",
      "error",
      "-f",
      "lavfi",
      "-i",
      "color=c=red:size=270x480",
      "-frames:v",
      "1",
      cover,
    ]);
    const { page, problems } = await open();
    const result = await page.evaluate(
      async ({ dir, video, cover }) => {
        const { clients } = window.covers;
        const frames = await clients.coverFrames(
          [
            { path: video, t: 0.5 },
            { path: `${dir}/missing.mp4`, t: 0.5 },
          ],
          120,
        );
        const baked = await clients.coverBake({
          projectDir: dir,
          video,
          cover,
          seconds: 0.3,
          width: 270,
          height: 480,
          outRel: "render/clip-2/clip-2_9x16_cover.mp4",
        });
        return {
          frames: frames.map((f) => [f.t, (f.data ?? "").slice(0, 11), typeof f.error]),
          baked,
        };
      },
      { dir: projectDir, video, cover },
    );
    assert.deepEqual(problems, []);
    assert.deepEqual(result.frames[0], [0.5, "data:image/", "undefined"]);
    assert.equal(result.frames[1][0], 0.5);
    assert.equal(result.frames[1][2], "string", "a missing file answers with its error");
    assert.equal(result.baked.path, join(clipDir, "clip-2_9x16_cover.mp4"));
    const before = await probeMedia(video);
    const after = await probeMedia(result.baked.path);
    assert.deepEqual([after.width, after.height], [270, 480]);
    assert.ok(
      after.duration >= before.duration - 0.1,
      `${after.duration} s after ${before.duration} s`,
    );
    assert.equal(
      (await probeMedia(video)).duration,
      before.duration,
      "the render itself is unchanged",
    );
  });
});
