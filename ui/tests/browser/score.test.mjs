// The clip score through the real back end (`zorvik-testhost`) and real ffmpeg, with the model
// calls going over real TLS to a fake of OpenAI's API that takes pictures: a clip renders from
// its step, "ให้ AI ให้คะแนนคลิปนี้" grabs three frames of the render, keeps them as JPEG files
// of the project and sends them as pictures of the request, and the score is shown with the
// note that the AI looked at them. A second score replaces the first one's pictures.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { readdir, readFile, stat } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { openAiTextReply } from "./fake_provider.mjs";
import {
  LONG_WORK,
  newFootageProject,
  openPage,
  projectFile as projectFileIn,
  waitFor,
  WORK,
} from "./harness/app.mjs";
import { fakeProvider, openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);

const {
  folder,
  server: appServer,
  harnessServer,
  context,
  fakes: { provider },
} = await openApp("score", {
  fakes: { provider: fakeProvider(["api.openai.com"]) },
  harness: true,
});

const open = (url) => openPage(context, url, { consoleErrors: true });

const HASH = "00112233445566778899aabbccddeeff";

function scene(id, text) {
  return {
    id,
    kind: "POINT",
    tone: "plain",
    start: "0:00",
    end: "0:00",
    text,
    status: "review",
    tags: [],
    framing: "face",
    options: { subtitles: false, broll: false, matte: false, zoom: false },
    chat: [],
  };
}

/** A mark as the model gives it: the score, a timestamp as evidence, a reason. */
const mark = (score, reason) => ({ score, evidence: ["0:01"], reason });

const REVIEW = {
  problems: [],
  stop: mark(7, "เปิดด้วยภาพร้านทันที"),
  content: mark(6, "เล่าเรื่องเดียวชัดเจน"),
  engage: mark(6, "ชวนให้แวะร้าน"),
  production: { ...mark(8, "ภาพคมชัด ไม่มีลายน้ำ"), watermark: false },
  risks: [],
  summary: "คลิปสั้นกระชับ เปิดเรื่องได้ดี",
};

/** The pictures of a Responses API request: the `input_image` parts of its messages. */
function picturesOf(body) {
  return (body.input ?? []).flatMap((message) =>
    Array.isArray(message.content)
      ? message.content.filter((part) => part.type === "input_image")
      : [],
  );
}

test("score: the render's frames go to the AI as pictures from the project's files, and the score shows it saw them", async () => {
  const harness = await open(`${harnessServer.url}/?testhost=/`);
  await harness.page.waitForFunction(() => document.body.dataset.ready === "true");
  await harness.page.evaluate(async () => {
    const bridge = window.zorvikBridge;
    await bridge.secretSet("key.openai", "sk-score-0123");
    await bridge.aiSetBrain("openai");
    await bridge.aiSetMode("custom");
  });

  const { id, saved, projectDir } = await newFootageProject(
    open,
    `${appServer.url}/?testhost=/#/`,
    folder,
    "ร้านกาแฟ",
  );

  const source = join(projectDir, "talk.mp4");
  await run("ffmpeg", [
    ...["-v", "error", "-f", "lavfi", "-i", "testsrc2=size=360x640:rate=30:duration=4"],
    ...["-f", "lavfi", "-i", "sine=frequency=440:duration=4"],
    ...["-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"],
    ...["-shortest", source],
  ]);
  const plans = [
    {
      sceneId: "s1",
      beat: "POINT",
      ranges: [{ source: "f1", start: 0.5, end: 3.5 }],
      outStart: 0,
      outEnd: 3,
      highlights: [],
      brollSlots: [],
    },
  ];
  const data = {
    ...saved.envelope.data,
    step: 5,
    lastFootageNo: 1,
    footage: [
      {
        id: "f1",
        name: "talk.mp4",
        duration: "0:04",
        note: "",
        beatTag: { text: "", tone: "plain" },
        media: {
          path: source,
          hash: HASH,
          width: 360,
          height: 640,
          durationSec: 4,
          hasAudio: true,
          fps: 30,
        },
        transcriptStatus: "done",
        sourceState: "ok",
      },
    ],
    clips: [
      {
        id: "clip-1",
        storyOptionId: "o1",
        title: "ร้านกาแฟคั่วเอง",
        ratios: ["9:16"],
        export: { resolution: 720, fps: 30 },
        scenes: [scene("s1", "ร้านนี้คั่วเมล็ดเองทุกเช้า")],
        board: {
          scenes: [{ id: "s1", beat: "POINT", keepPhraseIds: [] }],
          plans,
          totalSec: 3,
          warnings: [],
        },
      },
    ],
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

  provider.answerWith((request) => {
    if (request.url !== "/v1/responses") return { status: 404, body: "" };
    const body = JSON.parse(request.body);
    return openAiTextReply(JSON.stringify(REVIEW), { stream: body.stream === true });
  });

  const step = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/render?clip=clip-1`,
  );
  const { page } = step;
  await page.getByRole("button", { name: "เริ่มตัดต่อ" }).click();
  const failed = page.locator(".render-step__checklist [role=alert]");
  await page.getByText("เวอร์ชัน 1 (ล่าสุด)").or(failed).first().waitFor({ timeout: LONG_WORK });
  if (await failed.isVisible()) assert.fail(`render failed: ${await failed.innerText()}`);

  const score = page.getByRole("region", { name: "พร้อมลง TikTok / Reels หรือยัง?" });
  const scoreOnce = async () => {
    const before = provider.requests.length;
    await score.getByRole("button", { name: /^ให้(?: AI ให้)?คะแนน/ }).click();
    const saw = score.getByText("AI ดูภาพจากคลิป 3 ภาพด้วย");
    const error = score.getByRole("alert");
    await saw.or(error).first().waitFor({ timeout: WORK });
    if (await error.isVisible()) assert.fail(`score failed: ${await error.innerText()}`);
    const asked = provider.requests
      .slice(before)
      .filter((r) => r.url === "/v1/responses" && r.body.includes("Pictures attached:"));
    assert.equal(asked.length, 1, "one score request");
    return picturesOf(JSON.parse(asked[0].body));
  };

  const pictures = await scoreOnce();
  // The three moments, each a JPEG the back end read from the project's files.
  assert.equal(pictures.length, 3);
  for (const picture of pictures) {
    assert.match(picture.image_url, /^data:image\/jpeg;base64,\/9j\//);
  }
  const reviewDir = join(projectDir, "render", "review");
  const files = (await readdir(reviewDir)).sort();
  assert.deepEqual(files, ["clip-1-1.jpg", "clip-1-2.jpg", "clip-1-3.jpg"]);
  const sent = Buffer.from(pictures[0].image_url.split(",")[1], "base64");
  assert.deepEqual(sent, await readFile(join(reviewDir, "clip-1-1.jpg")));
  // The score itself: the band and the overall mark.
  await score.getByText("/10", { exact: false }).first().waitFor();
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const stored = await waitFor(
    () => projectFileIn(folder, id),
    (found) => found?.envelope?.data?.clips?.[0]?.postReview?.frames === 3,
  );
  assert.equal(stored.envelope.data.clips[0].postReview.frames, 3);

  // Scoring again writes the pictures over the same names.
  const firstWritten = (await stat(join(reviewDir, "clip-1-1.jpg"))).mtimeMs;
  const again = await scoreOnce();
  assert.equal(again.length, 3);
  assert.deepEqual((await readdir(reviewDir)).sort(), files);
  assert.ok((await stat(join(reviewDir, "clip-1-1.jpg"))).mtimeMs >= firstWritten);
  assert.deepEqual(step.problems, []);
  await page.close();
});
