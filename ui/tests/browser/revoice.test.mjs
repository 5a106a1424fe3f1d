// Changing a voice-over line by request on the render step, end to end: the built page in
// Debian's Chromium against the real back end (`zorvik-testhost`), whose model calls go over real
// TLS to a fake of OpenAI's API and whose speech calls to a fake of ElevenLabs, both under their
// real host names; the renders are real ffmpeg. The AI turns the request into a new text for one
// line; when ElevenLabs refuses it the line keeps its old text and the Thai error shows; when the
// creator cancels while ElevenLabs still holds its answer, the voice call is closed in the back
// end, no voice is kept and nothing renders, and the next render voices the changed line before
// it renders; and when it speaks, the clip has the new text, the new voice and a new render. A
// voicing the page is reloaded in is followed by the next page, ElevenLabs asked only once.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { access, readdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { openAiTextReply, startFakeProvider } from "./fake_provider.mjs";
import { LONG_WORK, openPage, startFootageProject } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);
const VOICE_ID = "EXAVITQu4vr4xnSDxMaL";
const KEY = "sk_revoice_test_0123";
const OLD_LINE = "แวะมาชิมกันนะครับ";
const NEW_LINE = "มาชิมได้ทุกวันเลยนะ";

let speech;
/** Whether ElevenLabs speaks the new line (it always speaks the others). */
let speaksNewLine = false;
/** While set, ElevenLabs holds its answer to the new line: told on arrival, answered on release. */
let holdNewLine = null;
/** While set, ElevenLabs holds its answer to `text` the same way. */
let heldLine = null;
const HELD_LINE = "กาแฟหอมกรุ่นทุกเช้า";

/** ElevenLabs' answer with timestamps: 1.6 s of tone as MP3 and an even alignment. */
async function elevenLabs(request) {
  if (request.headers["xi-api-key"] !== KEY) return { status: 401, body: "{}" };
  if (
    request.method === "POST" &&
    /^\/v1\/text-to-speech\/[^/]+\/with-timestamps/.test(request.url)
  ) {
    const text = JSON.parse(request.body).text;
    if (heldLine && text === heldLine.text) {
      heldLine.arrived();
      await heldLine.released;
    }
    if (text === NEW_LINE && holdNewLine) {
      holdNewLine.arrived();
      await holdNewLine.released;
    }
    if (text === NEW_LINE && !speaksNewLine) {
      return {
        status: 400,
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ detail: { status: "invalid_text", message: "Text is invalid" } }),
      };
    }
    const chars = [...text];
    const alignment = {
      characters: chars,
      character_start_times_seconds: chars.map((_, i) => (1.5 * i) / chars.length),
      character_end_times_seconds: chars.map((_, i) => (1.5 * (i + 1)) / chars.length),
    };
    return {
      status: 200,
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ audio_base64: speech, alignment, normalized_alignment: alignment }),
    };
  }
  if (request.url.startsWith("/v1/user")) {
    return { status: 200, body: JSON.stringify({ subscription: { tier: "free" } }) };
  }
  return { status: 404, body: "{}" };
}

/** OpenAI's answer to the revision task: a new text for the closing line. */
function openAi(request) {
  if (request.url !== "/v1/responses") return { status: 404, body: "" };
  const body = JSON.parse(request.body);
  if (!/## Task \(clip-revise/.test(body.instructions ?? "")) return { status: 404, body: "" };
  const plan = {
    ops: [{ op: "editVoLine", sceneId: "p2", text: NEW_LINE }],
    reply: "แก้บทพากย์ฉากสุดท้ายให้ครับ",
  };
  return openAiTextReply(JSON.stringify(plan), { stream: body.stream === true });
}

const {
  testhost,
  server: appServer,
  harnessServer,
  context,
  fakes: { provider },
} = await openApp("revoice", {
  usageAnswered: true,
  fakes: {
    provider: async (dir, folder) => {
      const mp3 = join(folder, "line.mp3");
      await run("ffmpeg", [
        ...["-v", "error", "-f", "lavfi", "-i", "sine=frequency=330:duration=1.6"],
        ...["-c:a", "libmp3lame", "-b:a", "64k", mp3],
      ]);
      speech = (await readFile(mp3)).toString("base64");
      const provider = await startFakeProvider(dir, ["api.elevenlabs.io", "api.openai.com"]);
      provider.answerWith((request) =>
        request.headers.host?.startsWith("api.openai.com") ? openAi(request) : elevenLabs(request),
      );
      return provider;
    },
  },
  harness: true,
});

async function open(url) {
  return openPage(context, url);
}

async function readProject(id) {
  try {
    const file = join(testhost.dataDir, "projects", id, "project.json");
    return JSON.parse(await readFile(file, "utf8")).data;
  } catch {
    return null;
  }
}

/** Polls the saved project until `done` holds (each poll a file read, never a fixed wait). */
async function savedWhen(page, id, done, what) {
  const until = performance.now() + LONG_WORK;
  while (performance.now() < until) {
    await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
    const data = await readProject(id);
    if (data && done(data)) return data;
    await page.waitForTimeout(100);
  }
  assert.fail(`${what}: not saved`);
}

const spokenTexts = () =>
  provider.requests
    .filter((r) => r.url.includes("/with-timestamps"))
    .map((r) => JSON.parse(r.body).text);

test("re-voicing a line from the render step: a refused voice keeps the old text, a cancel stops the voice call, a spoken one renders again", async () => {
  const harness = await context.newPage();
  await harness.goto(`${harnessServer.url}/?testhost=/`);
  await harness.waitForFunction(() => document.body.dataset.ready === "true");
  await harness.evaluate(async (key) => {
    const bridge = window.zorvikBridge;
    await bridge.secretSet("key.elevenlabs", key);
    await bridge.secretSet("key.openai", "sk-revoice-0123");
    await bridge.aiSetBrain("openai");
    await bridge.aiSetMode("custom");
  }, KEY);

  const { first, id } = await startFootageProject(open, `${appServer.url}/?testhost=/#/`);
  await first.page.getByLabel("ชื่อโปรเจกต์").fill("กาแฟเช้า");
  const created = await savedWhen(first.page, id, (d) => d.title === "กาแฟเช้า", "new project");
  await first.page.close();

  const photo = join(testhost.dataDir, "projects", id, "photo.png");
  await run("ffmpeg", [
    ...["-v", "error", "-f", "lavfi", "-i", "testsrc2=size=720x1280:rate=1:duration=1"],
    ...["-frames:v", "1", photo],
  ]);
  const picture = { kind: "image", source: "image", label: "photo.png", path: photo };
  const scene = (id, beat, text) => ({
    id,
    beat,
    kind: beat.toLowerCase(),
    text,
    highlights: [],
    query: "coffee",
    visual: { ...picture, width: 720, height: 1280 },
  });
  const clip = {
    id: "clip-vo-1",
    storyOptionId: "voiceover",
    title: "กาแฟคั่วเอง",
    ratios: ["9:16"],
    export: { resolution: 720, fps: 30 },
    scenes: [],
    voiceover: {
      scenes: [scene("p1", "HOOK", "กาแฟคั่วเองทุกเช้า"), scene("p2", "CLOSER", OLD_LINE)],
      gapSec: 0.25,
      tailSec: 0.6,
      warnings: [],
      createdAt: 1,
    },
  };
  await harness.evaluate(
    ([projectId, document]) =>
      window.zorvikBridge.invoke("store_write_project", {
        id: projectId,
        schemaVersion: 4,
        data: document,
      }),
    [
      id,
      {
        ...created,
        step: 4,
        startMode: "voiceover",
        override: { ...created.override, speaker: "ai-voice", voiceId: VOICE_ID },
        clips: [clip],
      },
    ],
  );
  await harness.close();

  // Voiced from the storyboard, then rendered once.
  const board = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/storyboard?clip=clip-vo-1`,
  );
  const main = board.page.getByRole("button", { name: /^ทำส่วนที่ขาด \(\d+\)$/ });
  await board.page.waitForFunction(() =>
    [...document.querySelectorAll("button")].some(
      (b) => b.textContent?.startsWith("ทำส่วนที่ขาด") && !b.disabled,
    ),
  );
  await main.click();
  const voiced = await savedWhen(
    board.page,
    id,
    (d) => d.clips[0]?.voiceover?.scenes?.every((s) => s.voice?.path),
    "voicing",
  );
  const oldVoice = voiced.clips[0].voiceover.scenes[1].voice;
  await board.page.close();

  const step = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/render?clip=clip-vo-1`,
  );
  const { page } = step;
  await page.getByRole("button", { name: "เริ่มตัดต่อ" }).click();
  const rendered = await savedWhen(
    page,
    id,
    (d) => d.clips[0]?.renders?.["9:16"]?.outPath,
    "first render",
  );
  const firstRender = rendered.clips[0].renders["9:16"];

  // The request, planned by the AI.
  const box = page.getByRole("textbox", { name: "อยากแก้อะไรในคลิปนี้?" });
  await box.fill("ประโยคปิดท้ายชวนให้มาชิมทุกวัน");
  await page.getByRole("button", { name: "แก้ไข", exact: true }).click();
  await page.getByText("คุณขอ: “ประโยคปิดท้ายชวนให้มาชิมทุกวัน”").waitFor();
  await page.getByText("AI: แก้บทพากย์ฉากสุดท้ายให้ครับ").waitFor();
  const apply = page.getByRole("button", { name: "ตกลง ตัดต่อใหม่" });

  // ElevenLabs refuses the new line: the Thai error shows, the line keeps its text and voice.
  await apply.click();
  await page.getByText("สร้างเสียงพากย์ใหม่ไม่สำเร็จ").first().waitFor();
  assert.ok(spokenTexts().includes(NEW_LINE), "the new line went to ElevenLabs");
  const refused = await savedWhen(
    page,
    id,
    (d) => (d.clips[0].versions ?? []).length === 1,
    "refused voicing",
  );
  const kept = refused.clips[0].voiceover.scenes[1];
  assert.equal(kept.text, OLD_LINE);
  assert.deepEqual(kept.voice, oldVoice);
  assert.equal(refused.clips[0].renders?.["9:16"], undefined, "nothing rendered after the failure");

  // Cancelled while ElevenLabs holds its answer: the back end drops the call, no voice is kept,
  // nothing renders, and the changed line keeps the text it was given, waiting for its voice.
  speaksNewLine = true;
  let arrived;
  const asked = new Promise((resolve) => (arrived = resolve));
  let release;
  holdNewLine = { arrived, released: new Promise((resolve) => (release = resolve)) };
  const voiceFolder = join(testhost.dataDir, "projects", id, "voice");
  const voicesBefore = (await readdir(voiceFolder)).sort();
  await apply.click();
  await asked;
  await page
    .locator(".render-step__revise-ask")
    .first()
    .getByRole("button", { name: "ยกเลิก", exact: true })
    .click();
  await page.locator(".render-step__flash").getByText("ยกเลิกแล้ว").waitFor();
  const cancelled = await savedWhen(
    page,
    id,
    (d) => d.clips[0].voiceover.scenes[1].text === NEW_LINE,
    "cancelled voicing",
  );
  holdNewLine = null;
  release();
  assert.deepEqual(cancelled.clips[0].voiceover.scenes[1].voice, oldVoice);
  assert.equal(
    cancelled.clips[0].renders?.["9:16"],
    undefined,
    "nothing rendered after the cancel",
  );
  // The back end closed the held request: the answer sent after the cancel is kept nowhere.
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  assert.deepEqual((await readdir(voiceFolder)).sort(), voicesBefore);
  assert.equal(
    (await readProject(id)).clips[0].voiceover.scenes[1].voice.key,
    oldVoice.key,
    "no voice stored after the cancel",
  );

  // A render after the stopped re-voice voices the changed line first: the old voice never
  // plays under the new text.
  const spokenBefore = spokenTexts().length;
  await page.getByRole("button", { name: "เริ่มตัดต่อ" }).click();
  const revoiced = await savedWhen(
    page,
    id,
    (d) => d.clips[0].renders?.["9:16"]?.outPath,
    "render after the stopped re-voice",
  );
  const renderedLine = revoiced.clips[0].voiceover.scenes[1];
  assert.equal(renderedLine.text, NEW_LINE);
  assert.notEqual(renderedLine.voice.key, oldVoice.key);
  assert.deepEqual(spokenTexts().slice(spokenBefore), [NEW_LINE]);
  await access(renderedLine.voice.path);

  // Asked again, the change keeps that render as a version and renders once more.
  await apply.click();
  const redone = await savedWhen(
    page,
    id,
    (d) =>
      (d.clips[0].versions ?? []).length === 2 &&
      d.clips[0].renders?.["9:16"]?.outPath &&
      d.clips[0].voiceover.scenes[1].text === NEW_LINE,
    "re-voiced render",
  );
  const line = redone.clips[0].voiceover.scenes[1];
  assert.notEqual(line.voice.key, oldVoice.key);
  await access(line.voice.path);
  assert.equal(redone.clips[0].voiceover.scenes[0].text, "กาแฟคั่วเองทุกเช้า");
  const again = redone.clips[0].renders["9:16"];
  assert.ok(again.renderedAt > firstRender.renderedAt, "a new render");
  await access(again.outPath);
  // The first render stays as the kept version, its file moved beside the new one.
  const [version] = redone.clips[0].versions;
  await access(version.renders["9:16"].outPath);
  assert.deepEqual(version.changedAfter, [
    `แก้บทพากย์ฉาก 2 (CLOSER) เป็น “${NEW_LINE}” (สร้างเสียงพากย์บรรทัดนี้ใหม่)`,
  ]);
  assert.deepEqual(step.problems, []);
  await page.close();

  // A voicing the page was reloaded in is followed by the next page: ElevenLabs is asked once,
  // and the line is stored from the back end's voice cache when the call ends.
  const edit = await context.newPage();
  await edit.goto(`${harnessServer.url}/?testhost=/`);
  await edit.waitForFunction(() => document.body.dataset.ready === "true");
  const current = await readProject(id);
  const [hook, ...rest] = current.clips[0].voiceover.scenes;
  const changed = {
    ...current,
    clips: [
      {
        ...current.clips[0],
        voiceover: {
          ...current.clips[0].voiceover,
          scenes: [{ ...hook, text: HELD_LINE }, ...rest],
        },
      },
    ],
  };
  await edit.evaluate(
    ([projectId, document]) =>
      window.zorvikBridge.invoke("store_write_project", {
        id: projectId,
        schemaVersion: 4,
        data: document,
      }),
    [id, changed],
  );
  await edit.close();
  let heldArrived;
  const heldAsked = new Promise((resolve) => (heldArrived = resolve));
  let heldRelease;
  heldLine = {
    text: HELD_LINE,
    arrived: heldArrived,
    released: new Promise((resolve) => (heldRelease = resolve)),
  };
  const board2 = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/storyboard?clip=clip-vo-1`,
  );
  await board2.page.getByRole("button", { name: "สร้างเสียงใหม่" }).first().click();
  await heldAsked;
  await board2.page.reload();
  // The new page shows the voicing the back end still runs.
  await board2.page.locator(".vo-board__jobs").getByText("สร้างเสียงพากย์").first().waitFor();
  heldLine = null;
  heldRelease();
  const followed = await savedWhen(
    board2.page,
    id,
    (d) => d.clips[0].voiceover.scenes[0].voice?.key !== hook.voice.key,
    "followed voicing",
  );
  const voicedHook = followed.clips[0].voiceover.scenes[0];
  assert.equal(voicedHook.text, HELD_LINE);
  await access(voicedHook.voice.path);
  assert.equal(spokenTexts().filter((text) => text === HELD_LINE).length, 1);
  assert.equal(followed.voiceJobs, undefined);
  assert.deepEqual(board2.problems, []);
  await board2.page.close();
});
