// The preview players on real media elements in Debian's Chromium: cut ranges of one generated
// file play back to back; a jump the active element can run through plays on, a longer one swaps
// to the preloaded standby element, and the reported time never goes back while playing. And the
// storyboard's word editor, cutting and undoing through the project's history.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { join } from "node:path";
import { describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { build } from "vite";
import { collectProblems } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);
const here = fileURLToPath(new URL(".", import.meta.url));

const { server, browser } = await openApp("players", {
  host: false,
  page: async (folder) => {
    const outDir = join(folder, "players");
    await build({ configFile: join(here, "players", "vite.config.ts"), build: { outDir } });
    // Six seconds of a moving test picture with a tone, a key frame every 3 frames.
    await run("ffmpeg", [
      "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=6",
      "-f", "lavfi", "-i", "sine=frequency=440:duration=6",
      "-c:v", "libvpx", "-g", "3", "-b:v", "400k", "-c:a", "libvorbis", "-shortest",
      join(outDir, "clip.webm"),
    ]); // prettier-ignore
    return outDir;
  },
  browser: "plain",
  chromiumFlags: ["--autoplay-policy=no-user-gesture-required"],
});

/** Plays two ranges of the file `gap` seconds apart; answers the swaps and the times seen. */
async function playTwoRanges(gap) {
  const page = await browser.newPage();
  const problems = collectProblems(page);
  await page.goto(server.url);
  await page.waitForSelector("body[data-ready=true]", { state: "attached" });
  await page.evaluate(
    (ranges) => window.players.mount(ranges),
    [
      { start: 0.5, end: 2 },
      { start: 2 + gap, end: 3.5 },
    ],
  );
  await page.waitForFunction(() => document.querySelector("video")?.readyState >= 1);
  await page.getByRole("button", { name: "เล่นทั้งคลิป" }).click();
  const times = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const seen = [];
        const root = document.querySelector(".scene-player");
        const sample = () => {
          seen.push(Number(root.dataset.time));
          const stopped = document.querySelector(".scene-player button")?.textContent;
          if (stopped === "เล่นทั้งคลิป" && seen.length > 5) resolve(seen);
          else if (seen.length > 400) resolve(seen);
          else setTimeout(sample, 20);
        };
        setTimeout(sample, 20);
      }),
  );
  const swaps = Number(await page.locator(".scene-player").getAttribute("data-swaps"));
  await page.close();
  return { swaps, times, problems };
}

describe("two-element range player", () => {
  for (const [gap, swaps] of [
    [0.05, 0],
    [0.07, 1],
  ]) {
    test(`ranges of one file ${gap} s apart swap elements ${swaps} time(s)`, async () => {
      const played = await playTwoRanges(gap);
      assert.deepEqual(played.problems, []);
      assert.equal(played.swaps, swaps);
      const backwards = played.times.filter((t, i) => i > 0 && t < played.times[i - 1]);
      assert.deepEqual(backwards, [], `time went back: ${played.times.join(" ")}`);
      const total = 1.5 + (1.5 - gap);
      assert.ok(
        Math.abs(played.times.at(-1) - total) < 0.05,
        `ended at ${played.times.at(-1)}, not ${total}`,
      );
    });
  }
});

describe("voice-over player", () => {
  test("two video segments follow the clock: the second swaps in and time never goes back", async () => {
    const page = await browser.newPage();
    const problems = collectProblems(page);
    await page.goto(server.url);
    await page.waitForSelector("body[data-ready=true]", { state: "attached" });
    const video = (start, end) => ({
      kind: "video",
      path: "clip",
      ranges: [{ start, end }],
      sound: 0,
    });
    await page.evaluate((montage) => window.players.mountVoiceover(montage), {
      segments: [
        { sceneId: "a", index: 0, start: 0, end: 1.5, visual: video(0.5, 2) },
        { sceneId: "b", index: 1, start: 1.5, end: 3, visual: video(4, 5.5) },
      ],
      markers: [],
      total: 3,
    });
    await page.waitForFunction(() => document.querySelector("video")?.readyState >= 1);
    await page.getByRole("button", { name: "เล่นทั้งคลิป" }).click();
    const seen = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const out = [];
          const root = document.querySelector(".vo-player");
          const sample = () => {
            const shown = [...document.querySelectorAll("video")].find((v) => !v.hidden);
            out.push({ t: Number(root.dataset.time), at: shown ? shown.currentTime : -1 });
            const stopped = root.querySelector(".scene-player__controls button")?.textContent;
            if (stopped === "เล่นทั้งคลิป" && out.length > 5) resolve(out);
            else if (out.length > 400) resolve(out);
            else setTimeout(sample, 20);
          };
          setTimeout(sample, 20);
        }),
    );
    const swaps = Number(await page.locator(".vo-player").getAttribute("data-swaps"));
    await page.close();
    assert.deepEqual(problems, []);
    assert.equal(swaps, 1);
    const times = seen.map((s) => s.t);
    const backwards = times.filter((t, i) => i > 0 && t < times[i - 1]);
    assert.deepEqual(backwards, [], `time went back: ${times.join(" ")}`);
    assert.equal(times.at(-1), 3);
    // Inside the second segment the shown picture is the second range of the file.
    const second = seen.filter((s) => s.t > 2 && s.t < 2.8);
    assert.ok(
      second.length > 0 && second.every((s) => s.at >= 4 && s.at <= 5.6),
      JSON.stringify(second),
    );
  });
});

describe("word editor", () => {
  async function mountWords(sentences) {
    const page = await browser.newPage();
    const problems = collectProblems(page);
    await page.goto(server.url);
    await page.waitForSelector("body[data-ready=true]", { state: "attached" });
    await page.evaluate((s) => window.players.mountWords(s), sentences);
    await page.locator("button.te-word").first().waitFor();
    return { page, problems, word: (text) => page.locator("button.te-word", { hasText: text }) };
  }

  test("cuts the selected words as one step of the project's history, and undo restores them", async () => {
    const { page, problems, word } = await mountWords([
      ["สวัสดี", "ครับ", "วันนี้"],
      ["มา", "ดู", "ร้าน"],
    ]);
    await word("ครับ").click();
    await page.keyboard.press("Shift+ArrowRight");
    await page.keyboard.press("Delete");
    await page.getByRole("status").filter({ hasText: "ลบ “ครับวันนี้” แล้ว (0.8 วิ)" }).waitFor();
    assert.equal(await word("ครับ").getAttribute("data-cut"), "manual");
    assert.equal(await word("วันนี้").getAttribute("data-cut"), "manual");
    assert.equal(await word("สวัสดี").getAttribute("data-cut"), null);
    await page.getByRole("button", { name: "เลิกทำ" }).click();
    await page.waitForFunction(() => document.querySelectorAll("[data-cut]").length === 0);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("every word of a one-scene clip selected and Delete cuts nothing and warns", async () => {
    const { page, problems, word } = await mountWords([["สวัสดี", "ครับ", "วันนี้"]]);
    await word("สวัสดี").click();
    await word("วันนี้").click({ modifiers: ["Shift"] });
    assert.equal(await page.locator("button.te-word[aria-pressed=true]").count(), 3);
    await page.keyboard.press("Delete");
    await page
      .getByRole("status")
      .filter({ hasText: "ลบทุกคำในฉาก 1 ไม่ได้ · ถ้าไม่อยากได้ทั้งฉาก ให้ลบฉากที่รายการฉาก" })
      .waitFor();
    assert.equal(await page.locator("[data-cut]").count(), 0);
    assert.deepEqual(problems, []);
    await page.close();
  });
});
