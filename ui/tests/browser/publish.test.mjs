// Direct posting in Debian's Chromium: the page built as a development build with posting on
// (`VITE_ZORVIK_DEV_POSTING=1`, and `zv.dev.posting` = "1" in the page's storage), answered by the
// page's own back end outside the app (test accounts, an upload that goes up in four status
// calls). The export step's section, the dialog's limits and the app-wide upload tracker.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build } from "vite";
import { startStaticServer } from "./static_server.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));

let folder;
let server;
let browser;

before(async () => {
  folder = await mkdtemp(join(tmpdir(), "zorvik-publish-"));
  const outDir = join(folder, "page");
  const previous = process.env.VITE_ZORVIK_DEV_POSTING;
  process.env.VITE_ZORVIK_DEV_POSTING = "1";
  try {
    await build({
      configFile: join(here, "..", "..", "vite.config.ts"),
      logLevel: "warn",
      build: { outDir, emptyOutDir: true },
    });
  } finally {
    if (previous === undefined) delete process.env.VITE_ZORVIK_DEV_POSTING;
    else process.env.VITE_ZORVIK_DEV_POSTING = previous;
  }
  server = await startStaticServer(outDir);
  browser = await chromium.launch({
    executablePath: process.env.ZORVIK_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (folder) await rm(folder, { recursive: true, force: true });
});

function clip(id, durationSec, posts = []) {
  const plan = {
    sceneId: `${id}-s1`,
    beat: "HOOK",
    ranges: [{ source: "f1", start: 0, end: 5 }],
    outStart: 0,
    outEnd: 5,
    highlights: [],
    brollSlots: [],
  };
  return {
    id,
    storyOptionId: id,
    title: `คลิป ${id}`,
    ratios: ["9:16"],
    scenes: [
      {
        id: plan.sceneId,
        kind: "HOOK",
        tone: "plain",
        start: "0:00",
        end: "0:05",
        text: "",
        status: "review",
        tags: [],
        framing: "face",
        options: { subtitles: true, broll: false, matte: false, zoom: false },
        chat: [],
      },
    ],
    board: {
      scenes: [{ id: plan.sceneId, beat: "HOOK", keepPhraseIds: [] }],
      plans: [plan],
      totalSec: 5,
      warnings: [],
    },
    renders: {
      "9:16": {
        outPath: `/renders/${id}.mp4`,
        renderedAt: 1_765_000_000_000,
        durationSec,
        width: 1080,
        height: 1920,
        fps: 30,
        size: 2_000_000,
        captions: null,
      },
    },
    posts,
  };
}

/** A new project made through the page, given clips, and the export step of one opened. */
async function exportStepOf(clips, clipId) {
  const context = await browser.newContext();
  const first = await context.newPage();
  await first.goto(`${server.url}/?posting=1#/`);
  await first.getByRole("button", { name: "โปรเจกต์ใหม่" }).click();
  await first.waitForURL(/#\/project\/[^/]+\/footage$/);
  const id = decodeURIComponent(new URL(first.url()).hash.split("/")[2]);
  await first.getByLabel("ชื่อโปรเจกต์").fill("โพสต์ตรง");
  await first.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  await first.close();

  // The documents are given their clips while no page of the app runs (an empty page of the same
  // origin), so nothing writes them back.
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  await page.route(`${server.url}/seed`, (route) =>
    route.fulfill({ contentType: "text/html", body: "<!doctype html><title>seed</title>" }),
  );
  await page.goto(`${server.url}/seed`);
  await page.evaluate(
    ([projectId, list]) => {
      const key = `zorvik.project.${projectId}`;
      const envelope = JSON.parse(localStorage.getItem(key));
      envelope.data.clips = list;
      envelope.data.footage = [
        {
          id: "f1",
          name: "a.mp4",
          duration: "0:05",
          note: "",
          beatTag: { text: "", tone: "plain" },
          transcriptStatus: "done",
          sourceState: "ok",
          media: {
            path: "/media/a.mp4",
            hash: "h1",
            width: 1080,
            height: 1920,
            durationSec: 5,
            hasAudio: true,
          },
        },
      ];
      localStorage.setItem(key, JSON.stringify(envelope));
      localStorage.setItem("zorvik.signin.welcomeSeen.v1", "1");
    },
    [id, clips],
  );
  await page.goto(`${server.url}/#/project/${encodeURIComponent(id)}/export?clip=${clipId}`);
  await page.getByRole("region", { name: "โพสต์ตรงจากแอป" }).waitFor();
  return { page, problems, close: () => context.close() };
}

test("publishing: connect TikTok, the account's length limit, branded content and private", async () => {
  const { page, problems, close } = await exportStepOf(
    [clip("long", 700), clip("short", 30)],
    "long",
  );
  const consent = page.getByRole("button", { name: "ไม่อนุญาต" });
  if (await consent.isVisible()) await consent.click();

  await page.getByRole("button", { name: "โพสต์ไป TikTok" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByText("ยังไม่ได้เชื่อมบัญชี TikTok").waitFor();
  await dialog.getByRole("button", { name: "เชื่อมบัญชี TikTok" }).click();
  // The test account of the page's own back end, kept with the channel and chosen.
  await dialog.getByRole("combobox", { name: "บัญชีที่จะโพสต์" }).waitFor();
  assert.match(
    await dialog.getByRole("combobox", { name: "บัญชีที่จะโพสต์" }).innerText(),
    /บัญชีทดสอบ TikTok \(@zorvik_test\)/,
  );
  await dialog.getByText("คลิปยาว 700 วิ เกินที่บัญชีนี้โพสต์ได้ (600 วิ)").waitFor({ timeout: 60_000 });
  assert.equal(await dialog.getByRole("button", { name: "โพสต์ไป TikTok" }).isDisabled(), true);
  await dialog.getByRole("button", { name: "ปิด" }).first().click();

  // A clip within the limit: "only me" and branded content exclude each other.
  await page.goto(page.url().replace("clip=long", "clip=short"));
  await page.getByRole("button", { name: "โพสต์ไป TikTok" }).click();
  const form = page.getByRole("dialog");
  const privacy = form.getByRole("combobox").nth(1);
  await privacy.locator('option[value="SELF_ONLY"]').waitFor({ state: "attached" });
  await privacy.selectOption("SELF_ONLY");
  await form.getByLabel("เปิดเผยคอนเทนต์เชิงพาณิชย์").check();
  const branded = form.getByLabel(/คอนเทนต์ที่มีผู้สนับสนุน \(Branded content\)/);
  await form
    .getByText('ตั้งเป็น "เฉพาะฉัน" อยู่ · Branded content ต้องให้คนอื่นดูได้', { exact: false })
    .waitFor();
  assert.equal(await branded.isDisabled(), true);
  await privacy.selectOption("PUBLIC_TO_EVERYONE");
  await branded.check();
  await form
    .getByText("Your photo/video will be labeled as 'Paid partnership'", { exact: false })
    .waitFor();
  const selfOnly = privacy.locator('option[value="SELF_ONLY"]');
  assert.equal(await selfOnly.innerText(), "เฉพาะฉัน — ใช้กับ Branded content ไม่ได้");
  assert.equal(await selfOnly.isDisabled(), true);

  // The post goes up: the record is kept with the clip and the tracker follows its job.
  await form.getByRole("button", { name: "โพสต์ไป TikTok" }).click();
  await form.getByText("กำลังอัปโหลดไป บัญชีทดสอบ TikTok…", { exact: false }).waitFor();
  await form
    .getByText("โพสต์แล้ว · TikTok อาจใช้เวลาประมวลผลสักครู่ก่อนขึ้นในโปรไฟล์")
    .waitFor({ timeout: 20_000 });
  await form.getByRole("button", { name: "ปิด", exact: true }).last().click();
  const entry = page.locator(".publish-section__post").first();
  assert.match(await entry.innerText(), /TikTok · บัญชีทดสอบ TikTok\s+โพสต์แล้ว/);
  assert.deepEqual(problems, []);
  await close();
});

test("publishing: a post whose upload job the back end no longer knows fails with what to do", async () => {
  const stranded = {
    id: "post-old",
    platform: "youtube",
    connectionId: "yt-0000000000000009",
    accountName: "ช่องเก่า",
    ratio: "9:16",
    title: "คลิปเก่า",
    privacy: "public",
    postedAt: 1_765_000_000_000,
    status: "uploading",
    jobId: "job-from-before-the-restart",
  };
  const { page, problems, close } = await exportStepOf([clip("old", 30, [stranded])], "old");
  const entry = page.locator(".publish-section__post").first();
  await entry.getByText("ไม่สำเร็จ", { exact: true }).waitFor({ timeout: 10_000 });
  await entry
    .getByText("อัปโหลดหยุดกลางทาง (ปิดแอประหว่างอัปโหลด) · กดโพสต์อีกครั้ง", { exact: true })
    .waitFor();
  assert.equal(await entry.getByRole("button", { name: "ลองอีกครั้ง" }).count(), 1);
  assert.deepEqual(problems, []);
  await close();
});
