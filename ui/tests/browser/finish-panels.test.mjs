// The finish step's automatic colour on real footage: sample points spread over the clip's
// ranges, measured by `zorvik-testhost` with real ffmpeg, and turned into settings that brighten
// a dark picture and leave a bright one alone.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { join } from "node:path";
import { describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { collectProblems } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);
const here = fileURLToPath(new URL(".", import.meta.url));

const { folder, server, browser } = await openApp("finish", {
  page: { vite: join(here, "finish", "vite.config.ts") },
  browser: "plain",
});

async function makeClip(path, rgb) {
  await run("ffmpeg", [
    "-hide_banner", "-loglevel", "error", "-y",
    "-f", "lavfi", "-i", `color=c=${rgb}:size=180x320:rate=10:duration=4`,
    "-c:v", "libx264", "-pix_fmt", "yuv420p", path,
  ]); // prettier-ignore
}

describe("automatic colour", () => {
  test("brightens a dark clip and keeps a well-lit one near neutral", async () => {
    const dark = join(folder, "dark.mp4");
    const bright = join(folder, "bright.mp4");
    await makeClip(dark, "0x202428");
    await makeClip(bright, "0x8a7f70");
    const page = await browser.newPage();
    const problems = collectProblems(page);
    await page.goto(`${server.url}/?testhost=/`);
    await page.waitForSelector("body[data-ready=true]", { state: "attached" });
    const result = await page.evaluate(
      async ([darkPath, brightPath]) => {
        const { bridge, media, color } = window.finish;
        const projectDir = await bridge.storeProjectDir("finish-colour");
        const imported = await media.mediaImport(
          projectDir,
          [darkPath, brightPath],
          bridge.newJobId("import"),
        );
        const footage = imported.map((item, i) => {
          if (!item.ok) throw new Error(JSON.stringify(item.error));
          return {
            id: `f${i + 1}`,
            media: { path: item.media.path, hash: item.media.hash, durationSec: 4 },
          };
        });
        const clipOf = (source) => ({
          id: "c",
          storyOptionId: "o",
          title: "",
          ratios: ["9:16"],
          scenes: [],
          board: {
            scenes: [],
            plans: [
              { sceneId: "s1", ranges: [{ source, start: 0.5, end: 3.5 }], outStart: 0, outEnd: 3 },
            ],
            totalSec: 3,
            warnings: [],
          },
        });
        const project = { footage };
        const adjust = async (source) => {
          const points = color.colorSamplePoints(color.colorSampleRanges(project, clipOf(source)));
          const measured = await media.mediaColorSample(points);
          return { points, measured, settings: color.autoColor(measured, color.clipColor({})) };
        };
        return { dark: await adjust("f1"), bright: await adjust("f2") };
      },
      [dark, bright],
    );
    assert.equal(result.dark.points.length, 6);
    assert.ok(result.dark.measured.brightness < result.bright.measured.brightness);
    assert.ok(result.dark.settings.brightness >= 30, JSON.stringify(result.dark));
    assert.equal(result.dark.settings.preset, "auto");
    assert.ok(Math.abs(result.bright.settings.brightness) < result.dark.settings.brightness);
    assert.deepEqual(problems, []);
    await page.close();
  });
});
