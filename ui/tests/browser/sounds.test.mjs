// The sound pickers' back-end work in Debian's Chromium against the real `zorvik-testhost`: the
// creator's sound folder saved and scanned with its folder report (a missing folder said so), and
// a built-in sound and a local file made playable.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, stat, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { collectProblems } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);
const here = fileURLToPath(new URL(".", import.meta.url));

const { folder, server, browser } = await openApp("sounds", {
  page: { vite: join(here, "engines", "vite.config.ts") },
  browser: "plain",
});

test("a sound folder is scanned with its report, and sounds are made playable", async () => {
  const sfx = join(folder, "my sounds");
  await mkdir(sfx, { recursive: true });
  const wav = join(sfx, "ding 01.wav");
  await run("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "sine=frequency=880:duration=0.6", wav]);
  await writeFile(join(sfx, "notes.txt"), "not a sound");
  const gone = join(folder, "unplugged drive");

  const page = await browser.newPage();
  const problems = collectProblems(page);
  await page.goto(`${server.url}/?testhost=/`);
  await page.waitForSelector("body[data-ready=true]", { state: "attached" });
  const result = await page.evaluate(
    async ({ sfx, gone, wav }) => {
      const { bridge, sounds } = window.engines;
      await bridge.sfxLocalSet({ folders: [sfx, gone], overrides: {}, aiVoice: false });
      const report = await bridge.sfxLocalScanReport();
      const builtin = await sounds.soundUrl({ kind: "builtin", sound: "pop" });
      const local = await sounds.soundUrl({ kind: "file", path: wav });
      return { report, builtin, local };
    },
    { sfx, gone, wav },
  );
  assert.deepEqual(
    result.report.items.map((i) => [i.name, i.ext]),
    [["ding 01", "wav"]],
  );
  const byPath = Object.fromEntries(result.report.folders.map((f) => [f.path, f]));
  assert.equal(byPath[sfx]?.exists, true);
  assert.equal(byPath[sfx]?.count, 1);
  assert.equal(byPath[gone]?.exists, false);
  // Each is the address of a sound file the back end wrote or allowed: the test host serves it
  // through its asset scope, as the window's media server does.
  for (const url of [result.builtin, result.local]) {
    const { pathname } = new URL(url);
    assert.ok(pathname.startsWith("/asset/"), url);
    const path = decodeURIComponent(pathname.slice("/asset/".length));
    const served = await fetch(url);
    assert.equal(served.status, 200, path);
    assert.equal(Buffer.from(await served.arrayBuffer()).length, (await stat(path)).size, path);
    assert.ok((await stat(path)).size > 0, path);
  }
  assert.deepEqual(problems, []);
  await page.close();
});
