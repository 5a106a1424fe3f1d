// Reference clips in Debian's Chromium against the real back end through `zorvik-testhost`: a
// link is downloaded by the link import's stand-in downloader (tests/linkimport/fake_yt_dlp.sh,
// here handing over a clip made with ffmpeg) into the reference folder and analysed with real
// ffmpeg; the same link again keeps one entry and analyses it again; a re-analysis that fails
// keeps the earlier result and shows why.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { chmod, readdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { collectProblems, WORK } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);
const fakeDownloader = fileURLToPath(
  new URL("../../../tests/linkimport/fake_yt_dlp.sh", import.meta.url),
);

const { testhost, server, context } = await openApp("references", {
  host: async (folder) => {
    // Two shots over a tone: something for the cut and sound measures to find.
    const clip = join(folder, "made.mp4");
    await run("ffmpeg", [
      ...["-hide_banner", "-loglevel", "error", "-y"],
      ...["-f", "lavfi", "-i", "color=c=0xC83232:s=160x284:r=25:d=2"],
      ...["-f", "lavfi", "-i", "color=c=0x3264C8:s=160x284:r=25:d=2"],
      ...["-f", "lavfi", "-i", "sine=frequency=300:duration=4"],
      ...["-filter_complex", "[0:v][1:v]concat=n=2:v=1:a=0[v]", "-map", "[v]", "-map", "2:a"],
      ...["-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", clip],
    ]);
    const info = join(folder, "info.json");
    await writeFile(
      info,
      JSON.stringify({
        id: "ref7",
        title: "ร้านกาแฟตัวอย่าง",
        extractor_key: "TikTok",
        webpage_url: "https://www.tiktok.com/@shop/video/7",
        requested_formats: [{ format_id: "137" }],
      }),
    );
    // The stand-in writes placeholder bytes; the clip made above takes their place before the
    // downloader names its file.
    const downloader = join(folder, "yt-dlp");
    await writeFile(
      downloader,
      [
        "#!/bin/bash",
        "set -o pipefail",
        // The last line may come without a line break (the info pass prints the JSON as it is).
        '"$REFERENCE_FAKE_TOOL" "$@" | while IFS= read -r line || [ -n "$line" ]; do',
        '  case "$line" in "ZVFILE "*) cp "$REFERENCE_CLIP" "${line#ZVFILE }" ;; esac',
        "  printf '%s\\n' \"$line\"",
        "done",
        "",
      ].join("\n"),
    );
    await chmod(downloader, 0o755);
    return {
      environment: {
        ZORVIK_YTDLP: downloader,
        REFERENCE_FAKE_TOOL: fakeDownloader,
        REFERENCE_CLIP: clip,
        FAKE_YTDLP_INFO: info,
      },
    };
  },
  // A creator who has answered the usage question (a modal that comes up at any moment) on an
  // earlier start.
  usageAnswered: true,
});

async function savedReferences(page, channelId) {
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const saved = JSON.parse(await readFile(join(testhost.dataDir, "channels.json"), "utf8"));
  return saved.data.channels.find((c) => c.id === channelId).style.references;
}

const analysed = (page) =>
  page.waitForResponse((response) => response.url().endsWith("/invoke/reference_analyze"));

test("a link is kept once, analysed again when added again, and a failed re-analysis keeps the result", async () => {
  const page = await context.newPage();
  const problems = collectProblems(page);
  await page.goto(`${server.url}/?testhost=/#/`);
  const link = page.locator('a[href^="#/channel/"][href$="/style"]').first();
  await link.waitFor();
  const channelId = decodeURIComponent((await link.getAttribute("href")).split("/")[2]);
  await page.evaluate(
    (id) => (location.hash = `#/channel/${encodeURIComponent(id)}/style?section=general`),
    channelId,
  );
  await page.getByRole("button", { name: "คลิปที่ชอบ" }).click();
  const dialog = page.getByRole("dialog", { name: "เลียนแบบจากคลิปที่ชอบ" });
  const entries = dialog.locator(".ref-entry");
  const result = dialog.getByRole("region", { name: "ผลวิเคราะห์ ร้านกาแฟตัวอย่าง [ref7].mp4" });
  const field = dialog.getByRole("textbox", { name: "ลิงก์คลิป" });

  await field.fill("ลิงก์ร้าน");
  await dialog.getByRole("button", { name: "ดาวน์โหลดและวิเคราะห์" }).click();
  await dialog.getByText("วางลิงก์ที่ขึ้นต้นด้วย https:// เช่นลิงก์ TikTok, YouTube หรือ Instagram").waitFor();
  assert.equal(await entries.count(), 0);

  await field.fill("https://www.tiktok.com/@shop/video/7");
  await field.press("Enter");
  await dialog.getByText("เก็บลิงก์ไว้แล้ว", { exact: false }).waitFor();
  await result.waitFor({ timeout: WORK });
  await entries.getByText("ร้านกาแฟตัวอย่าง", { exact: true }).waitFor();
  await result.getByText("1 จุด", { exact: false }).waitFor();
  const clips = join(testhost.dataDir, "reference-clips", "footage");
  const downloaded = (await readdir(clips)).filter((name) => name.endsWith(".mp4"));
  assert.deepEqual(downloaded, ["ร้านกาแฟตัวอย่าง [ref7].mp4"]);

  // The same link again, with blanks around it: one entry, analysed once more.
  const again = analysed(page);
  await field.fill("  https://www.tiktok.com/@shop/video/7 ");
  await field.press("Enter");
  await dialog.getByText("คลิปนี้อยู่ในรายการแล้ว ไม่ได้เพิ่มซ้ำ").waitFor();
  assert.equal((await again).ok(), true);
  await entries.getByText("วิเคราะห์แล้ว · ยังไม่ได้ใช้กับช่อง").waitFor();
  assert.equal(await entries.count(), 1);
  const first = await savedReferences(page, channelId);
  assert.equal(first.length, 1);
  assert.ok(first[0].analysis);
  assert.equal(
    server.forwarded.filter((call) => call.path === "/invoke/link_import_fetch").length,
    1,
  );

  // The clip breaks: analysing it again fails, the earlier result stays beside the error.
  await writeFile(join(clips, downloaded[0]), "not a video any more");
  const broken = analysed(page);
  await entries.getByRole("button", { name: "วิเคราะห์ใหม่" }).click();
  assert.equal((await broken).ok(), true);
  const error = entries.getByRole("alert");
  await error.waitFor();
  assert.ok(await result.isVisible());
  await entries.getByText("วิเคราะห์แล้ว · ยังไม่ได้ใช้กับช่อง").waitFor();
  const [stored] = await savedReferences(page, channelId);
  assert.equal(stored.status, "analyzed");
  assert.deepEqual(stored.analysis, first[0].analysis);
  assert.equal(stored.error, await error.innerText());
  assert.notEqual(stored.error, "");
  assert.deepEqual(problems, []);
  await page.close();
});

test("outside the app a link is kept and the analysis says it needs the app", async () => {
  const page = await context.newPage();
  const problems = collectProblems(page);
  await page.goto(`${server.url}/#/`);
  const link = page.locator('a[href^="#/channel/"][href$="/style"]').first();
  await link.waitFor();
  await page.evaluate(
    (href) => (location.hash = `${href.split("?")[0]}?section=general`),
    await link.getAttribute("href"),
  );
  await page.getByRole("button", { name: "คลิปที่ชอบ" }).click();
  const dialog = page.getByRole("dialog", { name: "เลียนแบบจากคลิปที่ชอบ" });
  await dialog.getByRole("textbox", { name: "ลิงก์คลิป" }).fill("https://www.youtube.com/shorts/x1");
  await dialog.getByRole("button", { name: "ดาวน์โหลดและวิเคราะห์" }).click();
  const entry = dialog.locator(".ref-entry");
  await entry
    .getByRole("alert")
    .getByText("วิเคราะห์คลิปได้เฉพาะในแอปบนเครื่อง (ต้องใช้ ffmpeg ในเครื่อง)")
    .waitFor();
  await entry.getByText("youtube.com", { exact: true }).waitFor();
  await entry.getByText("ลิงก์ — ยังไม่ได้ดาวน์โหลด", { exact: false }).waitFor();
  assert.deepEqual(problems, []);
  await page.close();
});
