// The one-click clip maker end to end: the built page in Debian's Chromium against the real back
// end (`zorvik-testhost`), whose speech engine is the fake whisper.cpp and whose model calls go
// over real TLS to a fake of OpenAI's API under its real host name; the render is real ffmpeg.
// A dropped clip goes from the footage step's card through transcription, the AI's stories and
// storyboard, b-roll, decoration and the render. The AI fails the storyboard once: the run stops
// there, keeps what the steps before it did, and goes on from that step when asked.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { access, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { openAiTextReply } from "./fake_provider.mjs";
import { beginFootageProject, collectProblems, LONG_WORK } from "./harness/app.mjs";
import { fakeProvider, openApp } from "./harness/fixture.mjs";
import { probeMedia } from "./harness/media.mjs";

const run = promisify(execFile);

const {
  folder,
  testhost,
  speech: engine,
  server: appServer,
  harnessServer,
  context,
  fakes: { provider },
} = await openApp("oneclick", {
  fakes: { provider: fakeProvider(["api.openai.com"]) },
  speech: "engine",
  host: { args: ["--test-emit"] },
  harness: true,
  // The usage question was answered on an earlier start: a modal dialog of this test would
  // otherwise cover it, and it them, at whatever moment it comes up.
  usageAnswered: true,
});

// Six short sentences, a second apart: what the fake engine hears in the clip.
const SENTENCES = [
  ["วันนี้", "พา", "ไป", "ร้าน", "กาแฟ"],
  ["ร้าน", "นี้", "คั่ว", "เมล็ด", "เอง"],
  ["เมนู", "เด่น", "คือ", "ลาเต้", "ยูซุ"],
  ["ราคา", "เริ่ม", "ที่", "หก", "สิบ"],
  ["ที่", "นั่ง", "เยอะ", "มี", "ปลั๊ก"],
  ["ผ่าน", "มา", "ลอง", "แวะ", "ชิม"],
];
const CLIP_SEC = 16;

/** whisper.cpp's full JSON for the sentences: one segment each, one token per word. */
function engineOutput() {
  const stamp = (ms) => {
    const s = Math.floor(ms / 1000);
    return `00:00:${String(s).padStart(2, "0")},${String(ms % 1000).padStart(3, "0")}`;
  };
  let at = 500;
  const transcription = SENTENCES.map((words) => {
    const from = at;
    const tokens = words.map((text) => {
      const token = { text: ` ${text}`, offsets: { from: at, to: at + 350 }, id: 1, p: 0.9 };
      at += 400;
      return token;
    });
    const segment = {
      timestamps: { from: stamp(from), to: stamp(at) },
      offsets: { from, to: at },
      text: words.join(""),
      tokens,
    };
    at += 1000;
    return segment;
  });
  return {
    systeminfo: "fake",
    model: { type: "large" },
    params: { model: "m", language: "th", translate: false },
    result: { language: "th" },
    transcription,
  };
}

const taskOf = (request) =>
  /## Task \(([^)]+)\)/.exec(JSON.parse(request.body).instructions ?? "")?.[1];

/** The phrase ids the request carries, as the model reads them. */
const phraseIds = (body) => [...new Set([...body.matchAll(/\[(v\d+#\d+) /g)].map((m) => m[1]))];

/** As many concepts as the request asks for, from the phrase ids it carries. */
function concepts(body) {
  const ids = phraseIds(body);
  const wanted = Number(/Concepts wanted: (?:one per point, at most )?(\d+)/.exec(body)?.[1] ?? 3);
  const concept = (id, title, kind, phrases) => ({
    id,
    kind,
    title,
    shortTitle: title.slice(0, 12),
    beats: [{ label: "HOOK", kind: "hook", phraseIds: phrases, note: "เปิดด้วยร้าน" }],
    gaps: [],
  });
  return {
    topics: ["ร้านกาแฟ"],
    concepts: [
      concept("c1", "ร้านกาแฟคั่วเอง", "ตามสคริปต์", ids),
      concept("c2", "ลาเต้ยูซุ", "สั้นกระชับ", ids.slice(0, 2)),
      concept("c3", "เช้าที่ร้านกาแฟ", "เล่าเรื่อง", ids.slice(1)),
    ].slice(0, wanted),
  };
}

function board(body) {
  const ids = phraseIds(body);
  return {
    scenes: [
      { id: "s1", beat: "HOOK", keepPhraseIds: ids.slice(0, 2), onScreenText: "ร้านลับ" },
      { id: "s2", beat: "เนื้อหา", keepPhraseIds: ids.slice(2, 4) },
    ],
    coldOpenPhraseIds: [],
  };
}

/** The fake's answers; the storyboard fails while `boardFails` holds. */
let boardFails = true;
function answer(request) {
  if (request.url !== "/v1/responses") return { status: 404, body: "" };
  const stream = JSON.parse(request.body).stream === true;
  const reply = (value) => openAiTextReply(JSON.stringify(value), { stream });
  switch (taskOf(request)) {
    case "footage":
      return reply({
        clips: [{ sourceId: "v1", summary: "พาชมร้านกาแฟ", bestTakePhraseIds: [], issues: [] }],
      });
    case "stories":
      return reply(concepts(request.body));
    case "storyboard":
      if (boardFails) {
        return {
          status: 400,
          headers: { "content-type": "application/json" },
          body: JSON.stringify({
            error: { message: "The model is overloaded", type: "invalid_request_error" },
          }),
        };
      }
      return reply(board(request.body));
    default:
      return { status: 404, body: "" };
  }
}

const tasksAsked = () =>
  provider.requests.filter((request) => request.url === "/v1/responses").map(taskOf);

test("one click: a dropped clip becomes a rendered clip; a failed storyboard resumes there", async () => {
  const harness = await context.newPage();
  await harness.goto(`${harnessServer.url}/?testhost=/`);
  await harness.waitForFunction(() => document.body.dataset.ready === "true");
  await harness.evaluate(async () => {
    const bridge = window.zorvikBridge;
    await bridge.secretSet("key.openai", "sk-oneclick-0123");
    await bridge.aiSetBrain("openai");
    await bridge.aiSetMode("custom");
    await bridge.invoke("stt_set_engine", { engine: "whisper" });
  });
  await harness.close();
  await writeFile(join(engine.engineDir, "output.json"), JSON.stringify(engineOutput()));
  provider.answerWith(answer);

  const clip = join(folder, "talk.mp4");
  await run("ffmpeg", [
    ...["-hide_banner", "-loglevel", "error", "-y"],
    ...["-f", "lavfi", "-i", `testsrc2=size=360x640:rate=30:duration=${CLIP_SEC}`],
    ...["-f", "lavfi", "-i", `sine=frequency=440:duration=${CLIP_SEC}`],
    ...["-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"],
    ...["-shortest", clip],
  ]);

  const page = await context.newPage();
  const problems = collectProblems(page);
  await page.goto(`${appServer.url}/?testhost=/#/`);
  const id = await beginFootageProject(page);
  await page.getByText("ลากไฟล์มาวางตรงนี้").waitFor();
  await testhost.emit("zorvik://drag-drop", { paths: [clip], position: { x: 10, y: 10 } });

  // The card shows once the clip is imported; its dialog plans the run with the channel's settings.
  const card = page.getByRole("region", { name: "Rorov Magic" });
  await card.getByRole("button", { name: "Rorov Magic ✨ ทำคลิปให้เลย" }).click();
  const dialog = page.getByRole("dialog", { name: "Rorov Magic ✨ ทำคลิปให้เลย" });
  await dialog.getByText("API Key · OpenAI").waitFor();
  await dialog.getByText(/^ใช้โควต้าประมาณ /).waitFor();
  await dialog.getByText(/^ตามค่าของช่อง .* · ความกระชับ "กระชับ" · ขนาด 9:16 · /).waitFor();
  assert.deepEqual(await dialog.locator(".magic-dialog__steps li").allInnerTexts(), [
    "ถอดเสียง",
    "เลือกเรื่อง",
    "Storyboard",
    "B-roll",
    "ตกแต่ง",
    "ตัดต่อ 9:16",
  ]);
  await dialog.getByRole("button", { name: "เริ่มเลย" }).click();

  // The first attempt stops at the storyboard with the AI's failure and what came before it.
  const panel = page.locator(".magic-panel");
  const alert = panel.getByRole("alert");
  await alert.waitFor({ timeout: LONG_WORK });
  assert.match(await alert.innerText(), /ทำ Storyboard ไม่สำเร็จ/);
  await panel.getByText("Rorov Magic · หยุดที่ขั้นนี้").waitFor();
  const notes = await panel.locator(".magic-panel__note").allInnerTexts();
  assert.equal(notes[0], "ถอดเสียง 1 คลิป");
  // A short talk gets two proposals; the other one stays to switch to.
  assert.equal(notes[1], 'เลือกเรื่องอันดับ 1: "ร้านกาแฟคั่วเอง" (มีอีก 1 เรื่องให้เปลี่ยน)');
  await card.getByText("ติดที่ขั้น Storyboard · ที่ทำไว้ยังอยู่").waitFor();
  const askedBefore = tasksAsked();
  assert.deepEqual(
    askedBefore.filter((task) => task === "footage" || task === "stories"),
    ["footage", "stories"],
  );

  // Going on from the storyboard asks for no stories again and ends on the clip's render step.
  boardFails = false;
  await panel.getByRole("button", { name: "ทำต่อจากขั้นนี้" }).click();
  await page.waitForURL(/#\/project\/[^/]+\/render\?clip=/, { timeout: LONG_WORK });
  const asked = tasksAsked().slice(askedBefore.length);
  assert.ok(asked.includes("storyboard"), asked.join(", "));
  assert.ok(!asked.includes("stories") && !asked.includes("footage"), asked.join(", "));

  const summary = page.getByRole("region", { name: "Rorov Magic ทำอะไรให้บ้าง" });
  await summary.waitFor();
  const summaryText = await summary.innerText();
  assert.match(summaryText, /ถอดเสียง 1 คลิป/);
  assert.match(summaryText, /เลือกเรื่องอันดับ 1: "ร้านกาแฟคั่วเอง"/);
  assert.match(summaryText, /ใช้ค่าของช่อง: /);

  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const file = join(testhost.dataDir, "projects", id, "project.json");
  const saved = JSON.parse(await readFile(file, "utf8")).data;
  const magic = saved.magic;
  assert.deepEqual(Object.keys(magic.notes).sort(), [
    "decorate",
    "media",
    "render",
    "stories",
    "storyboard",
    "transcribe",
  ]);
  assert.equal(magic.notes.transcribe, "ถอดเสียง 1 คลิป");
  assert.match(magic.notes.render, /^ตัดต่อแล้ว 9:16 · ยาว /);
  const made = saved.clips.find((entry) => entry.id === magic.clipId);
  assert.ok(made?.board, "the clip has no board");
  const record = made.renders["9:16"];
  await access(record.outPath);
  const length = (await probeMedia(record.outPath)).duration;
  assert.ok(
    Math.abs(length - record.durationSec) <= 0.05,
    `${length} s vs ${record.durationSec} s`,
  );
  assert.deepEqual(problems, []);
  await page.close();
});
