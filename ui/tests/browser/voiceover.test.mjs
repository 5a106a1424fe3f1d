// The voice-over road end to end: the built page in Debian's Chromium against the real back end
// (`zorvik-testhost`), whose speech calls go over real TLS to a fake of ElevenLabs under its real
// host name; the render is real ffmpeg. A voice-over clip (a scene with a picture, one that
// becomes a text card, a graphic card, a screen recording in a browser frame, and a freeze frame)
// gets its voice from the storyboard's main button, then renders from the render step; the MP4
// lasts as long as the board's timing of the voiced lines. A new script project goes from the
// script step's own button through the AI's plan (a fake of OpenAI's API, also under its real
// host name) and its voice, picked from the board's voice list, to a rendered short, moving on
// only with the page's own buttons. A
// written script leaves by "ทำเสียงพากย์ + ภาพ" while the model fails: the storyboard shows the
// failure in Thai with a retry, which reaches the scenes.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { access, readFile, readdir } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { openAiTextReply, startFakeProvider } from "./fake_provider.mjs";
import { LONG_WORK, openPage, startFootageProject } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";
import { probeMedia } from "./harness/media.mjs";

const run = promisify(execFile);
const VOICE_ID = "EXAVITQu4vr4xnSDxMaL";
const KEY = "sk_voiceover_test_0123";
const OPENAI_KEY = "sk-voiceover-plan-0123";

let speech;
// What the model answers; nothing until a test says.
let modelAnswer = () => ({ status: 404, body: "" });

const {
  testhost,
  server: appServer,
  harnessServer,
  context,
  fakes: { provider },
} = await openApp("voiceover", {
  usageAnswered: true,
  fakes: {
    provider: async (dir, folder) => {
      // What the fake says for every line: 1.6 s of tone as MP3.
      const mp3 = join(folder, "line.mp3");
      await run("ffmpeg", [
        ...["-v", "error", "-f", "lavfi", "-i", "sine=frequency=330:duration=1.6"],
        ...["-c:a", "libmp3lame", "-b:a", "64k", mp3],
      ]);
      speech = (await readFile(mp3)).toString("base64");
      const provider = await startFakeProvider(dir, ["api.elevenlabs.io", "api.openai.com"]);
      provider.answerWith((request) => {
        if (request.headers.host?.startsWith("api.openai.com")) return modelAnswer(request);
        if (request.headers["xi-api-key"] !== KEY) return { status: 401, body: "{}" };
        if (
          request.method === "POST" &&
          /^\/v1\/text-to-speech\/[^/]+\/with-timestamps/.test(request.url)
        ) {
          const chars = [...JSON.parse(request.body).text];
          const alignment = {
            characters: chars,
            character_start_times_seconds: chars.map((_, i) => (1.5 * i) / chars.length),
            character_end_times_seconds: chars.map((_, i) => (1.5 * (i + 1)) / chars.length),
          };
          return {
            status: 200,
            headers: { "Content-Type": "application/json" },
            body: JSON.stringify({
              audio_base64: speech,
              alignment,
              normalized_alignment: alignment,
            }),
          };
        }
        if (request.method === "GET" && request.url.startsWith("/v2/voices")) {
          const voice = {
            voice_id: VOICE_ID,
            name: "ผู้บรรยายทดสอบ",
            category: "premade",
            labels: { gender: "female", age: "young", accent: "thai" },
            preview_url: null,
            verified_languages: [{ language: "th", model_id: "eleven_v3", accent: "thai" }],
          };
          return {
            status: 200,
            headers: { "Content-Type": "application/json" },
            body: JSON.stringify({ voices: [voice], has_more: false, next_page_token: null }),
          };
        }
        if (request.url.startsWith("/v1/user")) {
          return { status: 200, body: JSON.stringify({ subscription: { tier: "free" } }) };
        }
        return { status: 404, body: "{}" };
      });
      return provider;
    },
  },
  harness: true,
});

async function open(url) {
  return openPage(context, url);
}

const projectFile = (id) => join(testhost.dataDir, "projects", id, "project.json");

async function readProject(id) {
  try {
    return JSON.parse(await readFile(projectFile(id), "utf8")).data;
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
    const failed = page.locator("[role=alert]");
    if (await failed.count()) {
      const text = (await failed.allInnerTexts()).join(" | ");
      if (!/หาภาพ|ภาพ/.test(text)) assert.fail(`${what}: ${text}`);
    }
    await page.waitForTimeout(100);
  }
  assert.fail(`${what}: not saved`);
}

/** The board's timing of voiced lines, as the voice-over edit list lays them out. */
function boardLength(board) {
  let at = 0;
  board.scenes.forEach((scene, i) => {
    const lead = i === 0 ? 0.15 : 0;
    const after = i === board.scenes.length - 1 ? board.tailSec : board.gapSec;
    at = Math.max(at + lead + scene.voice.durationSec + after, at + 1.2);
  });
  return at;
}

test("voice-over: a clip is voiced from its storyboard and renders to the board's length", async () => {
  const harness = await context.newPage();
  await harness.goto(`${harnessServer.url}/?testhost=/`);
  await harness.waitForFunction(() => document.body.dataset.ready === "true");
  await harness.evaluate(async (key) => {
    await window.zorvikBridge.secretSet("key.elevenlabs", key);
    await window.zorvikBridge.aiSetMode("custom");
  }, KEY);

  const { first, id } = await startFootageProject(open, `${appServer.url}/?testhost=/#/`);
  await first.page.getByLabel("ชื่อโปรเจกต์").fill("กาแฟเช้า");
  const created = await savedWhen(first.page, id, (d) => d.title === "กาแฟเช้า", "new project");
  await first.page.close();

  const projectDir = join(testhost.dataDir, "projects", id);
  const photo = join(projectDir, "photo.png");
  await run("ffmpeg", [
    ...["-v", "error", "-f", "lavfi", "-i", "testsrc2=size=720x1280:rate=1:duration=1"],
    ...["-frames:v", "1", photo],
  ]);
  // A screen recording as the recorder lays it out: the page inside the desktop frame.
  const recording = join(projectDir, "recording.mp4");
  await run("ffmpeg", [
    ...["-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=4"],
    ...["-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", recording],
  ]);
  const clip = {
    id: "clip-vo-1",
    storyOptionId: "voiceover",
    title: "กาแฟคั่วเอง",
    ratios: ["9:16"],
    export: { resolution: 720, fps: 30 },
    // A freeze frame with its callout over the photo scene.
    finish: { freeze: true },
    freezes: [{ id: "fz1", sceneId: "p2", offsetSec: 0.4, durationSec: 0.8, text: "ดูตรงนี้" }],
    scenes: [],
    voiceover: {
      scenes: [
        {
          id: "p1",
          beat: "HOOK",
          kind: "hook",
          text: "กาแฟคั่วเองทุกเช้า",
          highlights: [],
          query: "coffee roasting",
        },
        {
          id: "p2",
          beat: "CLOSER",
          kind: "closer",
          text: "แวะมาชิมกันนะครับ",
          highlights: [],
          query: "coffee cup",
          visual: {
            kind: "image",
            source: "image",
            label: "photo.png",
            path: photo,
            width: 720,
            height: 1280,
          },
        },
        {
          id: "p3",
          beat: "POINT",
          kind: "point",
          text: "ยอดขายโตสามสิบเปอร์เซ็นต์",
          highlights: [],
          query: "",
          visual: {
            kind: "card",
            source: "card",
            label: "การ์ดตัวเลขเด่น",
            key: "card-p3",
            spec: {
              template: "stat",
              value: 30,
              suffix: "%",
              // Wider than the frame at the card's size: the render wraps it.
              label: "ยอดขายกาแฟคั่วหอมเข้มถึงใจโตขึ้นทุกเดือนตลอดทั้งปีที่ผ่านมา",
              durationSec: 3,
            },
            durationSec: 3,
          },
        },
        {
          id: "p4",
          beat: "DEMO",
          kind: "point",
          text: "กดสั่งซื้อได้เลย",
          highlights: [],
          query: "",
          visual: {
            kind: "video",
            source: "screen",
            label: "อัดหน้าจอ shop.example · ขั้นที่ 1",
            path: recording,
            width: 1920,
            height: 1080,
            durationSec: 4,
            startSec: 0,
            focus: { x: 0.5, y: 0.5 },
            screen: { x: 192, y: 76, w: 1536, h: 864 },
            data: { url: "https://shop.example/", step: 0, action: "click" },
          },
        },
      ],
      screenFrame: "browser",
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

  const board = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/storyboard?clip=clip-vo-1`,
  );
  const { page } = board;
  await page.getByRole("heading", { name: "Storyboard เสียงพากย์ · กาแฟคั่วเอง" }).waitFor();
  await page.getByText(/^4 ฉาก · ~/).waitFor();
  const main = page.getByRole("button", { name: /^ทำส่วนที่ขาด \(5\)$/ });
  await main.waitFor();
  await assert.doesNotReject(() =>
    page.waitForFunction(() => {
      const b = [...document.querySelectorAll("button")].find((x) =>
        x.textContent?.startsWith("ทำส่วนที่ขาด"),
      );
      return b && !b.disabled;
    }),
  );
  await main.click();
  const voiced = await savedWhen(
    page,
    id,
    (d) => d.clips[0]?.voiceover?.scenes?.every((s) => s.voice?.path),
    "voicing",
  );
  const lines = voiced.clips[0].voiceover.scenes;
  for (const scene of lines) {
    await access(scene.voice.path);
    assert.ok(
      scene.voice.durationSec > 1.4 && scene.voice.durationSec < 1.8,
      `${scene.voice.durationSec}`,
    );
    assert.equal(scene.voice.provider, "elevenlabs");
    assert.match(scene.voice.key, new RegExp(`^elevenlabs:${VOICE_ID}:[0-9a-f]{8}$`));
  }
  const spoken = provider.requests.filter((r) => r.url.includes("/with-timestamps"));
  assert.deepEqual(
    spoken.map((r) => JSON.parse(r.body).text),
    ["กาแฟคั่วเองทุกเช้า", "แวะมาชิมกันนะครับ", "ยอดขายโตสามสิบเปอร์เซ็นต์", "กดสั่งซื้อได้เลย"],
  );
  // Nothing changed: the lines are not voiced again, and the picture of scene 2 stays.
  assert.equal(voiced.clips[0].voiceover.scenes[1].visual.path, photo);
  const previewed = await previewDrawsRenderCards(page);
  await page.close();

  const step = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/render?clip=clip-vo-1`,
  );
  await step.page.getByRole("button", { name: "เริ่มตัดต่อ" }).click();
  const rendered = await savedWhen(
    step.page,
    id,
    (d) => d.clips[0]?.renders?.["9:16"]?.outPath,
    "render",
  );
  assert.equal(rendered.status.text, "พร้อมส่งออก");
  const record = rendered.clips[0].renders["9:16"];
  await access(record.outPath);
  // Scene 1 had no picture: its text card was drawn into the project, the very image the preview
  // showed; so was the recording's browser frame.
  const rendered_ = (...parts) => readFile(join(projectDir, "render", "clip-vo-1", ...parts));
  assert.ok(dataBytes(previewed.textCard).equals(await rendered_("vo", "720x1280", "card_p1.png")));
  assert.ok(dataBytes(previewed.device).equals(await rendered_("frames", "720x1280", "p4.png")));
  // The card scene plays the card's own video, and the recording sits in a browser frame.
  const cardVideos = (await readdir(join(projectDir, "cards"))).filter((f) =>
    /^stat-.+\.mp4$/.test(f),
  );
  assert.equal(cardVideos.length, 1, `${cardVideos}`);
  assert.ok((await probeMedia(join(projectDir, "cards", cardVideos[0]))).duration >= 2.9);
  await access(join(projectDir, "render", "clip-vo-1", "frames", "720x1280", "p4.png"));
  assert.match(step.page.url(), /render/);
  const summary = await step.page.getByText(/ใส่กรอบจออัด 1 ฉาก/).first();
  await summary.waitFor();
  assert.match(await summary.innerText(), /การ์ดกราฟิก 1 ใบ/);
  assert.match(await summary.innerText(), /ภาพหยุด 1 จุด/);
  const expected = boardLength(rendered.clips[0].voiceover) + (record.introSec ?? 0);
  const length = (await probeMedia(record.outPath)).duration;
  assert.ok(Math.abs(length - expected) <= 0.1, `length ${length} s, board ${expected} s`);
  assert.ok(record.captions > 0, "the narration got captions");
  assert.deepEqual([record.width, record.height], [720, 1280]);
  assert.deepEqual([...board.problems, ...step.problems], []);
  await step.page.close();
});

/**
 * The board's preview shows the card scene, the scene without a picture and the screen recording
 * as the render draws them: the card on its canvas (half the preview's frame), the text card and
 * the device frame as the render's own images (answered, to be held against the render's files),
 * and no text of the page's own that could run past the frame's edge.
 */
async function previewDrawsRenderCards(page) {
  const player = page.locator(".vo-player");
  const scene = (n) => player.getByRole("button", { name: new RegExp(`^ไปที่ฉาก ฉาก ${n} `) });
  await scene(3).click();
  const card = player.locator("canvas.vo-player__card");
  await card.and(page.locator(":not([hidden])")).waitFor();
  const shown = await page.evaluate(() => {
    const frame = document.querySelector(".vo-player .scene-player__frame").getBoundingClientRect();
    const canvas = document.querySelector(".vo-player__card");
    const box = canvas.getBoundingClientRect();
    const inside =
      box.left >= frame.left - 1 &&
      box.right <= frame.right + 1 &&
      box.top >= frame.top - 1 &&
      box.bottom <= frame.bottom + 1;
    return {
      size: [canvas.width, canvas.height],
      inside,
      css: document.querySelectorAll(".vo-player__text").length,
    };
  });
  assert.deepEqual(shown, { size: [270, 480], inside: true, css: 0 });

  await scene(1).click();
  const still = player.locator('img.vo-player__image[src^="data:image/png"]:not([hidden])');
  await still.waitFor();
  assert.equal(await player.locator(".vo-player__text").count(), 0);
  assert.equal(await card.isHidden(), true);
  const textCard = await still.getAttribute("src");

  await scene(4).click();
  const device = player.locator('img.vo-player__device[src^="data:image/png"]:not([hidden])');
  await device.waitFor();
  assert.equal(await player.locator("canvas.vo-player__device").isHidden(), true);
  return { textCard, device: await device.getAttribute("src") };
}

/** A data URL's bytes. */
const dataBytes = (url) => Buffer.from(url.slice(url.indexOf(",") + 1), "base64");

const taskOf = (request) =>
  /## Task \(([^)]+)\)/.exec(JSON.parse(request.body).instructions ?? "")?.[1];

/** Every text of a request's input, one after another. */
function inputText(value) {
  if (typeof value === "string") return value;
  if (Array.isArray(value)) return value.map(inputText).join("\n");
  if (value && typeof value === "object") return Object.values(value).map(inputText).join("\n");
  return "";
}

/** The voice-over lines step as a model would do it: each beat's words as one stock line. */
function narrationLines(request) {
  const text = inputText(JSON.parse(request.body).input);
  const beats = [...text.matchAll(/^- "([^"]+)" · [^·]+ · [^·]+ · (.+)$/gmu)];
  return {
    lines: beats.map(([, beatId, words]) => ({
      beatId,
      text: words.trim(),
      query: "coffee shop morning",
      visual: "stock",
      highlights: [],
    })),
  };
}

/**
 * A new "เริ่มจากสคริปต์" project made from the home screen, its brief (and so its title) set and
 * its length left to the AI on the script step; the model and voice keys are stored as the
 * settings screen would.
 */
async function newScriptProject(brief) {
  const harness = await context.newPage();
  await harness.goto(`${harnessServer.url}/?testhost=/`);
  await harness.waitForFunction(() => document.body.dataset.ready === "true");
  await harness.evaluate(
    async ([voiceKey, modelKey]) => {
      const bridge = window.zorvikBridge;
      await bridge.secretSet("key.elevenlabs", voiceKey);
      await bridge.secretSet("key.openai", modelKey);
      await bridge.aiSetBrain("openai");
      await bridge.aiSetMode("custom");
    },
    [KEY, OPENAI_KEY],
  );
  await harness.close();

  const first = await open(`${appServer.url}/?testhost=/#/`);
  await first.page.getByRole("button", { name: "เริ่มจากสคริปต์" }).click();
  await first.page
    .getByRole("dialog", { name: "โปรเจกต์ใหม่" })
    .getByRole("button", { name: "สร้าง" })
    .click();
  await first.page.waitForURL(/#\/project\/[^/]+\/script$/);
  const id = decodeURIComponent(new URL(first.page.url()).hash.split("/")[2]);
  // The title follows the clip's brief while it is still the new project's.
  await first.page.getByLabel("โจทย์ของคลิป").fill(brief);
  // Two short lines aim at no length: the AI picks it.
  await first.page.getByRole("radio", { name: "ให้ AI เลือก", exact: true }).click();
  const created = await savedWhen(
    first.page,
    id,
    (d) => d.title === brief && d.override?.lengthSec === "auto",
    "new project",
  );
  assert.equal(created.startMode, "voiceover");
  return { id, ...first };
}

const SCRIPT = ["กาแฟคั่วเองทุกเช้าที่ร้านเล็ก ๆ", "แวะมาชิมกันนะครับ"];

test("voice-over: a new script project goes from the script step's button to a rendered short", async () => {
  modelAnswer = (request) => {
    if (request.url !== "/v1/responses" || taskOf(request) !== "voiceover") {
      return { status: 404, body: "" };
    }
    const stream = JSON.parse(request.body).stream === true;
    return openAiTextReply(JSON.stringify(narrationLines(request)), { stream });
  };
  const script = await newScriptProject("กาแฟคั่วเอง");
  const { id, page } = script;
  await page.getByLabel("วิธีได้บท").selectOption({ label: "วางบทของฉัน" });
  await page.getByRole("textbox", { name: "บทของฉัน" }).fill(SCRIPT.join("\n\n"));
  await page.getByRole("button", { name: "ทำ Storyboard", exact: true }).click();
  await page.waitForURL(/#\/project\/[^/]+\/storyboard\?clip=/);
  await page.getByRole("heading", { name: "Storyboard เสียงพากย์ · กาแฟคั่วเอง" }).waitFor();
  await page.getByText(/^2 ฉาก · ~/).waitFor();
  // The road passed the footage and story steps by: the list does not tick them.
  const stepLink = (name) => page.locator("a.step-link", { hasText: name });
  assert.match((await stepLink("สคริปต์").getAttribute("class")) ?? "", /is-done/);
  assert.doesNotMatch((await stepLink("ฟุตเทจ").getAttribute("class")) ?? "", /is-done/);
  assert.doesNotMatch((await stepLink("เลือกเรื่อง").getAttribute("class")) ?? "", /is-done/);
  const planned = provider.requests.filter((r) => r.url === "/v1/responses");
  assert.equal(planned.map(taskOf)[0], "voiceover");
  assert.equal(planned[0].headers.authorization, `Bearer ${OPENAI_KEY}`);

  // The channel has no voice yet: the board's banner leads to the voice list to pick one.
  await page.getByText("AI ยังสร้างเสียงพากย์ไม่ได้จนกว่าจะเลือกเสียงให้ช่องนี้", { exact: false }).waitFor();
  await page.getByRole("button", { name: "เลือกเสียงพากย์", exact: true }).click();
  const voices = page.getByRole("dialog", { name: "เลือกเสียงพากย์ของช่องนี้" });
  await voices.getByRole("radio", { name: "ผู้บรรยายทดสอบ" }).check();
  await voices.getByRole("button", { name: "ใช้เสียงนี้", exact: true }).click();
  await voices.waitFor({ state: "detached" });

  // Nothing voiced and no pictures yet: the board's main button makes both.
  const main = page.getByRole("button", { name: "สร้างเสียง + หาภาพ", exact: true });
  await main.waitFor();
  await page.waitForFunction(
    () =>
      [...document.querySelectorAll("button")].find((x) => x.textContent === "สร้างเสียง + หาภาพ")
        ?.disabled === false,
  );
  await main.click();
  const voiced = await savedWhen(
    page,
    id,
    (d) => {
      const scenes = d.clips[0]?.voiceover?.scenes ?? [];
      return scenes.length === 2 && scenes.every((s) => s.voice?.path);
    },
    "voicing",
  );
  const clip = voiced.clips[0];
  assert.deepEqual(
    clip.voiceover.scenes.map((s) => s.text),
    SCRIPT,
  );
  const spoken = provider.requests
    .filter((r) => r.url.includes("/with-timestamps"))
    .map((r) => JSON.parse(r.body).text);
  assert.deepEqual(spoken.slice(-2), SCRIPT);
  // In the voice picked from the board's list.
  const voicedWith = provider.requests
    .filter((r) => r.url.includes("/with-timestamps"))
    .slice(-2)
    .map((r) => r.url.split("/")[3]);
  assert.deepEqual(voicedWith, [VOICE_ID, VOICE_ID]);

  // From here on the page's own buttons lead: the board's next step, then the finish step's render.
  const next = page.getByRole("button", { name: "ถัดไป: ตกแต่ง", exact: true });
  await next.click();
  await page.waitForURL(
    new RegExp(`#/project/[^/]+/finish\\?clip=${encodeURIComponent(clip.id)}$`),
  );
  await page.getByRole("heading", { name: "ตกแต่ง · กาแฟคั่วเอง" }).waitFor();
  const toRender = page.getByRole("button", { name: "ไปตัดต่อ", exact: true }).first();
  await page.waitForFunction(
    () =>
      [...document.querySelectorAll("button")].find((x) => x.textContent === "ไปตัดต่อ")?.disabled ===
      false,
  );
  await toRender.click();
  await page.waitForURL(new RegExp(`#/project/[^/]+/render\\?clip=${encodeURIComponent(clip.id)}`));
  const rendered = await savedWhen(
    page,
    id,
    (d) => Object.values(d.clips[0]?.renders ?? {}).some((r) => r?.outPath),
    "render",
  );
  assert.equal(rendered.status.text, "พร้อมส่งออก");
  const record = Object.values(rendered.clips[0].renders).find((r) => r?.outPath);
  await access(record.outPath);
  const expected = boardLength(rendered.clips[0].voiceover) + (record.introSec ?? 0);
  const length = (await probeMedia(record.outPath)).duration;
  assert.ok(Math.abs(length - expected) <= 0.1, `length ${length} s, board ${expected} s`);
  assert.ok(record.captions > 0, "the narration got captions");
  // The render step's own way on: the export step of this clip.
  await page.getByRole("button", { name: "เสร็จแล้ว ไปส่งออก" }).first().click();
  await page.waitForURL(new RegExp(`#/project/[^/]+/export\\?clip=${encodeURIComponent(clip.id)}`));
  assert.deepEqual(script.problems, []);
  await page.close();
});

const WRITTEN = ["ขนมปังอบใหม่ทุกเช้า", "มาก่อนแปดโมงได้ราคาพิเศษ"];

test("voice-over: a written script's leave button shows a failed plan in Thai, and its retry reaches the scenes", async () => {
  // The model first fails as OpenAI's API does when it breaks; the retry gets the lines.
  let failing = true;
  modelAnswer = (request) => {
    if (request.url !== "/v1/responses" || taskOf(request) !== "voiceover") {
      return { status: 404, body: "" };
    }
    if (failing) {
      return {
        status: 500,
        headers: { "content-type": "application/json" },
        body: JSON.stringify({
          error: {
            message: "The server had an error while processing your request.",
            type: "server_error",
            param: null,
            code: null,
          },
        }),
      };
    }
    const stream = JSON.parse(request.body).stream === true;
    return openAiTextReply(JSON.stringify(narrationLines(request)), { stream });
  };
  const asked = () =>
    provider.requests.filter((r) => r.url === "/v1/responses" && taskOf(r) === "voiceover").length;
  const before = asked();
  const script = await newScriptProject("ขนมปังอบใหม่");
  const { id, page } = script;
  // The AI writes unless told otherwise; the creator types the sections themselves.
  const leave = page.getByRole("button", { name: "ทำเสียงพากย์ + ภาพ", exact: true });
  await leave.waitFor();
  assert.equal(await leave.isDisabled(), true, "nothing written yet");
  const sections = page.locator("article.script-card textarea");
  for (const [i, text] of WRITTEN.entries()) await sections.nth(i).fill(text);
  await savedWhen(
    page,
    id,
    (d) => WRITTEN.every((text, i) => d.script[i]?.text === text),
    "written script",
  );
  await leave.click();
  await page.waitForURL(/#\/project\/[^/]+\/storyboard\?clip=/);
  await page.getByRole("heading", { name: "Storyboard เสียงพากย์ · ขนมปังอบใหม่" }).waitFor();

  // The failure shows once, in Thai, with the way to try again.
  // Error boxes only: once there are scenes, the voice banner (a channel with no voice) is one too.
  const failed = page.locator(".error-box[role=alert]");
  await failed.first().waitFor();
  assert.equal(await failed.count(), 1, (await failed.allInnerTexts()).join(" | "));
  const message = await failed.locator(".error-box__message").innerText();
  assert.match(message, /[\u0E00-\u0E7F]/u, message);
  assert.doesNotMatch(message, /server had an error/);
  assert.ok(asked() > before, "the plan asked the model");
  const retry = failed.getByRole("button", { name: "ลองใหม่", exact: true });
  // Tried again while the model still fails: the failed job goes, and the new failure shows once
  // (the board's own start of the plan leaves it to the job).
  const once = asked();
  await retry.click();
  await failed.first().waitFor();
  assert.ok(asked() > once, "the retry asked the model again");
  assert.equal(await failed.count(), 1, (await failed.allInnerTexts()).join(" | "));
  assert.equal(await failed.locator(".error-box__message").innerText(), message);
  failing = false;
  await retry.click();
  await page.getByText(/^2 ฉาก · ~/).waitFor();
  await page.getByText('แบ่งเป็นฉากแล้ว ตรวจข้อความ แล้วกด "สร้างเสียง + หาภาพ"').waitFor();
  // The failed job went with the retry: nothing is left to dismiss.
  assert.equal(await failed.count(), 0, (await failed.allInnerTexts()).join(" | "));
  const planned = await savedWhen(
    page,
    id,
    (d) => (d.clips[0]?.voiceover?.scenes ?? []).length === 2,
    "plan",
  );
  assert.deepEqual(
    planned.clips[0].voiceover.scenes.map((s) => s.text),
    WRITTEN,
  );

  // A new cut of the script that fails shows once too, and the scenes stay.
  failing = true;
  await page.getByRole("button", { name: "เพิ่มเติม", exact: true }).click();
  await page.getByRole("menuitem", { name: "แบ่งฉากใหม่จากสคริปต์" }).click();
  await failed.first().waitFor();
  assert.equal(await failed.count(), 1, (await failed.allInnerTexts()).join(" | "));
  await page.getByText(/^2 ฉาก · ~/).waitFor();
  assert.deepEqual(script.problems, []);
  await page.close();
});
