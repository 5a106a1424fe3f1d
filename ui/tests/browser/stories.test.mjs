// The story step end to end: the built page in Debian's Chromium against the real back end
// (`zorvik-testhost`), whose model calls go over real TLS to a fake of OpenAI's API under its
// real host name. The page reads a transcribed clip's stored transcript, sends the footage
// summary and the `stories` task through the real `llm_*` commands, and shows the fake's
// concepts; the options reach project.json.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { openAiTextReply } from "./fake_provider.mjs";
import {
  newFootageProject,
  openPage,
  waitFor,
  projectFile as projectFileIn,
} from "./harness/app.mjs";
import { fakeProvider, openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);

const {
  folder,
  server: appServer,
  harnessServer,
  context,
  fakes: { provider },
} = await openApp("stories", {
  fakes: { provider: fakeProvider(["api.openai.com"]) },
  harness: true,
  usageAnswered: true,
});

const open = (url) => openPage(context, url, { consoleErrors: true });

const projectFile = (id) => projectFileIn(folder, id);

const HASH = "0123456789abcdef0123456789abcdef";
const SENTENCES = [
  ["วันนี้", "จะ", "พา", "ไป", "ดู", "ร้าน", "กาแฟ", "เปิด", "ใหม่", "ครับ"],
  ["ร้าน", "นี้", "คั่ว", "เมล็ด", "เอง", "ทุก", "เช้า", "ครับ"],
  ["เมนู", "เด่น", "คือ", "ลาเต้", "ส้ม", "ยูซุ", "ครับ"],
  ["ถ้า", "ผ่าน", "มา", "แถว", "นี้", "ลอง", "แวะ", "ชิม", "นะ", "ครับ"],
  ["ราคา", "กาแฟ", "เริ่ม", "ที่", "หก", "สิบ", "บาท", "เอง", "ครับ"],
  ["ที่", "นั่ง", "เยอะ", "มี", "ปลั๊ก", "ให้", "ทำงาน", "ได้", "ครับ"],
  ["เปิด", "ทุก", "วัน", "เจ็ด", "โมง", "เช้า", "ถึง", "หก", "โมง", "เย็น"],
  ["ใคร", "ชอบ", "กาแฟ", "คั่ว", "อ่อน", "ต้อง", "มา", "ลอง", "ครับ"],
];

/** Words said back to back, a pause of one second between sentences. */
function transcriptWords() {
  const words = [];
  let t = 0.5;
  for (const sentence of SENTENCES) {
    for (const text of sentence) {
      words.push({ text, start: t, end: t + 0.35, type: "word", speaker: null });
      t += 0.4;
    }
    t += 1;
  }
  return { words, duration: Math.ceil(t + 1) };
}

/**
 * The fake's concepts, as many as the request wants (three, two with a creator's request): built
 * from the phrase ids the request carries, as a model would.
 */
function conceptsFor(body) {
  const ids = [...new Set([...body.matchAll(/\[(f1#\d+) /g)].map((match) => match[1]))];
  const wanted = Number(/Concepts wanted: (?:one per point, at most )?(\d+)/.exec(body)?.[1] ?? 3);
  const asked = wanted === 2;
  const concept = (id, title, kind, phraseIds) => ({
    id,
    kind,
    title,
    shortTitle: title.slice(0, 12),
    beats: [{ label: "HOOK", kind: "hook", phraseIds, note: "เปิดด้วยร้านใหม่" }],
    gaps: [],
  });
  const all = asked
    ? [
        concept("d1", "ร้านกาแฟฮา ๆ ที่คั่วเอง", "สนุก", ids),
        concept("d2", "ยูซุลาเต้แบบขำ ๆ", "สนุก", ids.slice(0, 2)),
      ]
    : [
        concept("c1", "ร้านกาแฟลับที่คั่วเองทุกเช้า", "ตามสคริปต์", ids),
        concept("c2", "ลาเต้ส้มยูซุที่ต้องลอง", "สั้นกระชับ", ids.slice(0, 2)),
        concept("c3", "เช้านี้ที่ร้านกาแฟ", "เล่าเรื่อง", ids.slice(1)),
      ];
  return { topics: ["ร้านกาแฟเปิดใหม่"], concepts: all.slice(0, wanted) };
}

test("stories: three options, two more on request; two stories in three sizes become two clips", async () => {
  // The AI source: the user's own OpenAI key; a speech-service key lets the stored transcript
  // be read back through the transcription command.
  const harness = await open(`${harnessServer.url}/?testhost=/`);
  await harness.page.waitForFunction(() => document.body.dataset.ready === "true");
  await harness.page.evaluate(async () => {
    const bridge = window.zorvikBridge;
    await bridge.secretSet("key.openai", "sk-stories-0123");
    await bridge.secretSet("key.elevenlabs", "el-stories-0123");
    await bridge.aiSetBrain("openai");
    await bridge.aiSetMode("custom");
  });

  // A project made through the page, then given a transcribed clip.
  const { id, saved, projectDir } = await newFootageProject(
    open,
    `${appServer.url}/?testhost=/#/`,
    folder,
    "ร้านกาแฟเปิดใหม่",
    { clean: true },
  );
  const { words, duration } = transcriptWords();
  // A real clip behind the footage item: the story cards' shot tiles show its frames.
  await run("ffmpeg", [
    ...["-v", "error", "-y", "-f", "lavfi"],
    ...["-i", `testsrc2=size=180x320:rate=5:duration=${duration}`],
    ...["-c:v", "libx264", "-pix_fmt", "yuv420p", join(projectDir, "talk.mp4")],
  ]);
  const sourceDir = join(projectDir, "media", HASH);
  await mkdir(sourceDir, { recursive: true });
  await writeFile(
    join(sourceDir, "transcript.json"),
    JSON.stringify({
      words,
      language: "th",
      duration,
      text: SENTENCES.map((s) => s.join("")).join(" "),
      model: "scribe_v2",
      chunks: 1,
    }),
  );
  const data = {
    ...saved.envelope.data,
    lastFootageNo: 1,
    footage: [
      {
        id: "f1",
        name: "talk.mp4",
        duration: "0:25",
        note: "",
        beatTag: { text: "", tone: "plain" },
        media: {
          path: join(projectDir, "talk.mp4"),
          hash: HASH,
          width: 1080,
          height: 1920,
          durationSec: duration,
          hasAudio: true,
        },
        transcriptStatus: "done",
        sourceState: "ok",
        visual: { kind: "speech", speechSec: 20, words: 35 },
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
    const text = request.body.includes("## Task (stories)")
      ? JSON.stringify(conceptsFor(request.body))
      : JSON.stringify({
          clips: [
            { sourceId: "f1", summary: "พาชมร้านกาแฟเปิดใหม่", bestTakePhraseIds: [], issues: [] },
          ],
        });
    return openAiTextReply(text, { stream: body.stream === true });
  });

  const story = await open(`${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/story`);
  const before = appServer.forwarded.length;
  await story.page.getByRole("button", { name: "ให้ AI เสนอเรื่อง" }).click();
  await story.page.getByRole("heading", { name: "ร้านกาแฟลับที่คั่วเองทุกเช้า" }).waitFor();
  await story.page.getByRole("heading", { name: "ลาเต้ส้มยูซุที่ต้องลอง" }).waitFor();
  await story.page.getByRole("heading", { name: "เช้านี้ที่ร้านกาแฟ" }).waitFor();
  assert.equal(
    await story.page.getByRole("status").filter({ hasText: "AI เสนอ 3 เรื่อง" }).count(),
    1,
  );
  assert.equal(
    await story.page.getByRole("checkbox", { name: "เลือกเรื่อง ร้านกาแฟลับที่คั่วเองทุกเช้า" }).isChecked(),
    true,
  );

  // Each shot tile shows a frame of the clip at its time, drawn by the back end: the tiles of
  // all three cards ask in one request.
  await story.page.waitForFunction(() => {
    const tiles = [...document.querySelectorAll(".story-shot:not(.story-shot--more)")];
    return (
      tiles.length > 0 && tiles.every((tile) => tile.style.backgroundImage.includes("data:image/"))
    );
  });
  const frameCalls = appServer.forwarded
    .slice(before)
    .filter((call) => call.path === "/invoke/cover_frames");
  assert.equal(frameCalls.length, 1, JSON.stringify(frameCalls.map((call) => call.path)));

  // The page asked the back end, which asked the provider: the summary, then the stories.
  const calls = appServer.forwarded.slice(before).map((call) => call.path);
  assert.ok(calls.includes("/invoke/media_transcribe"), calls.join(", "));
  // Streamed, as the page asks when it can cancel.
  assert.equal(calls.filter((path) => path === "/invoke/llm_stream").length, 2, calls.join(", "));
  const tasks = provider.requests
    .filter((request) => request.url === "/v1/responses")
    .map((request) => /## Task \(([^)]+)\)/.exec(JSON.parse(request.body).instructions)?.[1]);
  assert.deepEqual(tasks, ["footage", "stories"]);
  const storiesRequest = JSON.parse(provider.requests.at(-1).body);
  assert.equal(provider.requests.at(-1).headers.authorization, "Bearer sk-stories-0123");
  assert.match(JSON.stringify(storiesRequest.input), /\[f1#1 000\.50-/);

  // The options reach the project file.
  await story.page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const after = await waitFor(
    () => projectFile(id),
    (found) => (found?.envelope?.data?.storyOptions ?? []).length === 3,
  );
  assert.deepEqual(
    after.envelope.data.storyOptions.map((option) => [option.title, option.selected]),
    [
      ["ร้านกาแฟลับที่คั่วเองทุกเช้า", true],
      ["ลาเต้ส้มยูซุที่ต้องลอง", false],
      ["เช้านี้ที่ร้านกาแฟ", false],
    ],
  );
  assert.equal(after.envelope.data.footage[0].summary, "พาชมร้านกาแฟเปิดใหม่");
  assert.match(
    JSON.stringify(storiesRequest.input),
    /Concepts wanted: (one per point, at most )?3/,
  );

  // A request asks for two more, added unselected beside the first three.
  await story.page.getByLabel("อยากได้แบบอื่น เช่น ขอเวอร์ชันตลก ๆ").fill("ขอเวอร์ชันตลก ๆ");
  await story.page.getByRole("button", { name: "เสนอใหม่ตามที่ขอ" }).click();
  await story.page.getByRole("heading", { name: "ยูซุลาเต้แบบขำ ๆ" }).waitFor();
  assert.equal(await story.page.locator(".story-option").count(), 5);
  assert.match(
    JSON.stringify(JSON.parse(provider.requests.at(-1).body).input),
    /Concepts wanted: (one per point, at most )?2/,
  );

  // Two stories, one at 9:16 and one at 9:16 + 1:1: three outputs.
  const second = "ลาเต้ส้มยูซุที่ต้องลอง";
  await story.page.getByRole("checkbox", { name: `เลือกเรื่อง ${second}` }).check();
  await story.page.getByRole("button", { name: `ขนาด 1:1 ของ ${second}` }).click();
  await story.page.getByText("เลือก 2 เรื่อง × ขนาด = 3 คลิป").waitFor();
  // On the creator's own key the footer prices the two storyboards from the stored transcript.
  await story.page
    .locator(".story-step__footer .cost-line")
    .getByText(/^ใช้โควต้าประมาณ (< ฿0\.01|฿\d+\.\d\d) \(≈ [\d,]+ โทเคน\)$/)
    .waitFor();
  await story.page.getByRole("button", { name: "สร้าง Storyboard" }).click();
  await story.page.waitForURL(/#\/project\/[^/]+\/storyboard/);
  await story.page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const built = await waitFor(
    () => projectFile(id),
    (found) => (found?.envelope?.data?.clips ?? []).length === 2,
  );
  const options = built.envelope.data.storyOptions;
  const idOf = (title) => options.find((option) => option.title === title).id;
  assert.deepEqual(
    built.envelope.data.clips.map((clip) => [clip.id, clip.ratios]),
    [
      [`clip-${idOf("ร้านกาแฟลับที่คั่วเองทุกเช้า")}`, ["9:16"]],
      [`clip-${idOf(second)}`, ["9:16", "1:1"]],
    ],
  );
  assert.deepEqual(story.problems, []);
  await story.page.close();
});
