// Direct posting in Debian's Chromium against the real back end (`zorvik-testhost
// --social-live`): the page built as a development build with posting on
// (`VITE_ZORVIK_DEV_POSTING=1`, and `zv.dev.posting` = "1" from the address), TikTok's sign-in,
// creator info, upload and publish status answered by the social fake under TikTok's host names
// over TLS. The export step's section, the dialog's limits and the app-wide upload tracker.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { startFakeTikTok } from "./fake_social.mjs";
import { answerUsageQuestion, skipOnboarding } from "./first_start.mjs";
import {
  collectProblems,
  newFootageProject,
  openPage,
  projectFile as projectFileIn,
  waitFor,
  WORK,
} from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));

const {
  folder,
  server: appServer,
  harnessServer,
  browser,
  fakes: { tiktok },
} = await openApp("publish", {
  fakes: { tiktok: (dir) => startFakeTikTok(dir) },
  host: { args: ["--social-live"] },
  page: async (folder) => {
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
    return outDir;
  },
  harness: true,
  browser: "plain",
});

const projectFile = (id) => projectFileIn(folder, id);

function clip(id, durationSec, outPath, posts = []) {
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
        outPath,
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

/**
 * A new project made through the page, given clips whose renders are files in its folder (the
 * back end posts only files below the projects), and the export step of one clip opened.
 */
async function exportStepOf(clipsOf, clipId) {
  const context = await browser.newContext();
  await skipOnboarding(context);
  await answerUsageQuestion(context);
  const { id, saved, projectDir } = await newFootageProject(
    (url) => openPage(context, url),
    `${appServer.url}/?testhost=/&posting=1#/`,
    folder,
    "โพสต์ตรง",
  );
  const renderPath = async (name) => {
    const path = join(projectDir, "render", name, `${name}_9x16.mp4`);
    await mkdir(dirname(path), { recursive: true });
    await writeFile(path, Buffer.alloc(64 * 1024, 7));
    return path;
  };
  const data = {
    ...saved.envelope.data,
    clips: await clipsOf(renderPath),
    footage: [
      {
        id: "f1",
        name: "a.mp4",
        duration: "0:05",
        note: "",
        beatTag: { text: "", tone: "plain" },
        transcriptStatus: "done",
        sourceState: "ok",
        media: {
          path: join(projectDir, "a.mp4"),
          hash: "h1",
          width: 1080,
          height: 1920,
          durationSec: 5,
          hasAudio: true,
        },
      },
    ],
  };
  const harness = await context.newPage();
  await harness.goto(`${harnessServer.url}/?testhost=/`);
  await harness.waitForFunction(() => document.body.dataset.ready === "true");
  await harness.evaluate(
    ([projectId, document]) =>
      window.zorvikBridge.invoke("store_write_project", {
        id: projectId,
        schemaVersion: 4,
        data: document,
      }),
    [id, data],
  );
  await harness.close();

  const page = await context.newPage();
  const problems = collectProblems(page);
  await page.goto(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/export?clip=${clipId}`,
  );
  await page.getByRole("region", { name: "โพสต์ตรงจากแอป" }).waitFor();
  return { id, page, problems, close: () => context.close() };
}

test("publishing: connect TikTok, the account's length limit, branded content and private", async () => {
  const { id, page, problems, close } = await exportStepOf(
    async (file) => [clip("long", 700, await file("long")), clip("short", 30, await file("short"))],
    "long",
  );
  await page.getByRole("button", { name: "โพสต์ไป TikTok" }).click();
  const dialog = page.getByRole("dialog");
  await dialog.getByText("ยังไม่ได้เชื่อมบัญชี TikTok", { exact: false }).waitFor();
  await dialog.getByRole("button", { name: "เชื่อมบัญชี TikTok" }).click();
  // The back end's sign-in through TikTok's consent page: the account is kept with the channel
  // and chosen, and its creator info says how long a post may be (600 s).
  const accounts = dialog.getByRole("combobox", { name: "บัญชีที่จะโพสต์" });
  await accounts.waitFor({ timeout: WORK });
  assert.match(await accounts.innerText(), /ครีเอเตอร์ทดสอบ \(@zorvik\.creator\)/);
  await dialog.getByText("คลิปยาว 700 วิ เกินที่บัญชีนี้โพสต์ได้ (600 วิ)").waitFor({ timeout: WORK });
  assert.equal(await dialog.getByRole("button", { name: "โพสต์ไป TikTok" }).isDisabled(), true);
  await dialog.getByRole("button", { name: "ปิด" }).first().click();

  // A clip within the limit: "only me" and branded content exclude each other.
  await page.goto(page.url().replace("clip=long", "clip=short"));
  await page.getByRole("button", { name: "โพสต์ไป TikTok" }).click();
  const form = page.getByRole("dialog");
  const privacy = form.getByRole("combobox", { name: "ใครดูได้" });
  await privacy.locator('option[value="SELF_ONLY"]').waitFor({ state: "attached" });
  // A field's name sits above its control and its count on a line of its own below it.
  const caption = form.locator("label.field").filter({ hasText: "แคปชัน" });
  const [name, box, count] = await Promise.all([
    caption.locator(".field__label").boundingBox(),
    caption.locator("textarea").boundingBox(),
    caption.locator(".field__input ~ span").boundingBox(),
  ]);
  assert.ok(name.y + name.height <= box.y, JSON.stringify({ name, box }));
  assert.ok(box.y + box.height <= count.y, JSON.stringify({ box, count }));
  const [privacyName, privacyBox] = await Promise.all([
    form.getByText("ใครดูได้", { exact: true }).boundingBox(),
    privacy.boundingBox(),
  ]);
  assert.ok(privacyName.y + privacyName.height <= privacyBox.y);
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

  // The post goes up to TikTok: the record is kept with the clip and the tracker follows its job
  // until TikTok has published it.
  await form.getByRole("button", { name: "โพสต์ไป TikTok" }).click();
  await form
    .getByText("โพสต์แล้ว · TikTok อาจใช้เวลาประมวลผลสักครู่ก่อนขึ้นในโปรไฟล์")
    .waitFor({ timeout: WORK });
  await form.getByRole("button", { name: "ปิด", exact: true }).last().click();
  const entry = page.locator(".publish-section__post").first();
  assert.match(await entry.innerText(), /TikTok · ครีเอเตอร์ทดสอบ\s+โพสต์แล้ว/);
  const init = tiktok.requests.find((r) => r.url.startsWith("/v2/post/publish/video/init/"));
  const sent = JSON.parse(init.body);
  assert.equal(sent.post_info.privacy_level, "PUBLIC_TO_EVERYONE");
  assert.equal(sent.post_info.brand_content_toggle, true);
  assert.equal(sent.source_info.video_size, 64 * 1024);
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const stored = await waitFor(
    () => projectFile(id),
    (found) => found?.envelope?.data?.clips?.[1]?.posts?.[0]?.status === "published",
  );
  const [post] = stored.envelope.data.clips[1].posts;
  assert.equal(post.url, "https://www.tiktok.com/@zorvik.creator/video/7300000000000000002");
  assert.equal(post.jobId, undefined);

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
  const { page, problems, close } = await exportStepOf(
    async (file) => [clip("old", 30, await file("old"), [stranded])],
    "old",
  );
  const entry = page.locator(".publish-section__post").first();
  await entry.getByText("ไม่สำเร็จ", { exact: true }).waitFor({ timeout: WORK });
  await entry
    .getByText("อัปโหลดหยุดกลางทาง (ปิดแอประหว่างอัปโหลด) · กดโพสต์อีกครั้ง", { exact: true })
    .waitFor();
  assert.equal(await entry.getByRole("button", { name: "ลองอีกครั้ง" }).count(), 1);
  assert.deepEqual(problems, []);
  await close();
});
