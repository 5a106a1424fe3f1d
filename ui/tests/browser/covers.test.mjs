// Covers through the real back end: a clip's cover set drawn on Debian's Chromium and saved with
// `cover_save` into a project of `zorvik-testhost`, then shown with `cover_reveal` (the desktop
// opener stands in as a script on the path that notes what it was asked to open).
import assert from "node:assert/strict";
import { chmod, mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build } from "vite";
import { startStaticServer } from "./static_server.mjs";
import { startTesthost } from "./testhost_process.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));

let folder;
let testhost;
let server;
let browser;
let projectDir;
let opened;

before(async () => {
  folder = await mkdtemp(join(tmpdir(), "zorvik-covers-"));
  const bin = join(folder, "bin");
  await mkdir(bin, { recursive: true });
  opened = join(folder, "opened.txt");
  await writeFile(join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  await chmod(join(bin, "xdg-open"), 0o755);
  testhost = await startTesthost(folder, [], {
    environment: { PATH: `${bin}:${process.env.PATH}` },
    prepare: async (dataDir) => {
      projectDir = join(dataDir, "projects", "p-covers");
      await mkdir(projectDir, { recursive: true });
    },
  });
  const outDir = join(folder, "covers");
  await build({ configFile: join(here, "covers", "vite.config.ts"), build: { outDir } });
  server = await startStaticServer(outDir, testhost.url);
  browser = await chromium.launch({
    executablePath: process.env.ZORVIK_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
  await testhost?.stop();
  if (folder) await rm(folder, { recursive: true, force: true });
});

async function open() {
  const page = await browser.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await page.goto(`${server.url}/?testhost=/`);
  await page.waitForSelector("body[data-ready=true]", { state: "attached" });
  return { page, problems };
}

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
    for (let i = 0; i < 50; i++) {
      const text = await readFile(opened, "utf8").catch(() => "");
      if (text) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal(
      (await readFile(opened, "utf8")).trim(),
      join(projectDir, "render", "clip-1", "cover"),
    );
  });
});
