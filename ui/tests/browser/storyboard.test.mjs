// The storyboard's clip tools end to end: the built page in Debian's Chromium against the real
// back end (`zorvik-testhost`). A clip whose board was never cut is recut from the tightness
// section, then two words of its second scene are lifted to open the clip; project.json holds
// the re-planned board with the cold open of exactly those words. A scene moved from the
// keyboard is then taken back from the undo notice.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import {
  newFootageProject,
  openPage,
  waitFor,
  projectFile as projectFileIn,
} from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const {
  folder,
  server: appServer,
  harnessServer,
  context,
} = await openApp("board", { harness: true, usageAnswered: true });

const open = (url) => openPage(context, url, { consoleErrors: true });

const projectFile = (id) => projectFileIn(folder, id);

const HASH = "fedcba9876543210fedcba9876543210";
const SENTENCES = [
  ["วันนี้", "มา", "ดู", "ร้าน", "กาแฟ"],
  ["ร้าน", "นี้", "คั่ว", "เอง", "ทุก", "เช้า"],
  ["ลอง", "แวะ", "มา", "ชิม", "นะ", "ครับ"],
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

const shown = (id, kind, text) => ({
  id,
  kind,
  tone: "blue",
  start: "0:00",
  end: "0:03",
  text,
  status: "review",
  tags: [],
  framing: "face",
  options: { subtitles: true, broll: false, matte: false, zoom: true },
  chat: [],
});

test("storyboard: a never-cut board is recut, then two words lifted to open the clip", async () => {
  // The stored transcript is read back through the transcription command, which wants the
  // speech service's key even when it answers from the project's cache.
  const harness = await open(`${harnessServer.url}/?testhost=/`);
  await harness.page.waitForFunction(() => document.body.dataset.ready === "true");
  await harness.page.evaluate(() =>
    window.zorvikBridge.secretSet("key.elevenlabs", "el-board-0123"),
  );

  const { id, saved, projectDir } = await newFootageProject(
    open,
    `${appServer.url}/?testhost=/#/`,
    folder,
    "ร้านกาแฟ",
    { clean: true },
  );
  const { words, duration } = transcriptWords();
  await mkdir(join(projectDir, "media", HASH), { recursive: true });
  await writeFile(
    join(projectDir, "media", HASH, "transcript.json"),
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
    step: 4,
    lastFootageNo: 1,
    footage: [
      {
        id: "f1",
        name: "talk.mp4",
        duration: "0:12",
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
        transcriptModel: "scribe_v2",
        sourceState: "ok",
        visual: { kind: "speech", speechSec: 7, words: 17 },
      },
    ],
    clips: [
      {
        id: "clip-a",
        storyOptionId: "a",
        title: "ร้านกาแฟคั่วเอง",
        ratios: ["9:16"],
        scenes: [
          shown("s1", "HOOK", "วันนี้มาดูร้านกาแฟ"),
          shown("s2", "POINT", "ร้านนี้คั่วเองทุกเช้า"),
          shown("s3", "CLOSER", "ลองแวะมาชิมนะครับ"),
        ],
        board: {
          scenes: [
            { id: "s1", beat: "HOOK", keepPhraseIds: ["f1#1"] },
            { id: "s2", beat: "POINT", keepPhraseIds: ["f1#2"] },
            { id: "s3", beat: "CLOSER", keepPhraseIds: ["f1#3"] },
          ],
          plans: [],
          totalSec: 0,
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

  const board = await open(
    `${appServer.url}/?testhost=/#/project/${encodeURIComponent(id)}/storyboard?clip=clip-a`,
  );
  const { page } = board;

  // Never cut: the tightness section offers to cut it with the current settings.
  const recut = page.getByRole("button", { name: /^ตัดใหม่ตามระดับ/ });
  await recut.waitFor();
  await recut.click();
  await recut.waitFor({ state: "detached" });

  // The second scene's lines: press "คั่ว" then "เอง", lift them to open the clip.
  await page.locator('[data-scene-id="s2"] .sb-scene__pick').click();
  const lines = page.getByRole("region", { name: "คำพูดในฉากนี้" });
  await lines.getByRole("button", { name: "คั่ว", exact: true }).click();
  await lines.getByRole("button", { name: "เอง", exact: true }).click();
  await lines.getByText("“คั่วเอง” · 0.8 วิ").waitFor();
  await lines.getByRole("button", { name: "ยกมาเปิดคลิป" }).click();
  // The opening is the selected scene now, its card marked as lifted from the scene that is
  // third once the opening comes first.
  await page.locator(".sb-scene.is-selected").getByText("ยกมาจากฉาก 3").waitFor();

  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const lifted = await waitFor(
    () => projectFile(id),
    (found) => found?.envelope?.data?.clips?.[0]?.board?.scenes?.[0]?.coldOpenOf === "s2",
  );
  const clip = lifted.envelope.data.clips[0];
  const cold = clip.board.scenes[0];
  assert.equal(cold.coldOpenOf, "s2");
  assert.deepEqual(cold.wordSpan, { sourceId: "f1", firstWord: 7, lastWord: 8 });
  assert.deepEqual(cold.keepPhraseIds, ["f1#2"]);
  assert.deepEqual(clip.board.scenes.map((scene) => scene.id).slice(1), ["s1", "s2", "s3"]);
  assert.equal(clip.topUp?.coldOpen, true);
  // Re-planned: the opening plays just the two words (0.75 s of speech, a little air around).
  const plan = clip.board.plans.find((entry) => entry.sceneId === cold.id);
  assert.ok(plan && plan.ranges.length > 0, JSON.stringify(clip.board.plans));
  const length = plan.outEnd - plan.outStart;
  assert.ok(length > 0.7 && length < 1.6, `cold open ${length} s`);
  assert.equal(clip.scenes.length, 4);

  // A scene moved with Alt+↓ on its menu button is one step the notice can take back.
  await page.locator('[data-scene-id="s1"] .sb-scene__pick').click();
  await page.locator('[data-scene-id="s1"] [data-scene-menu]').press("Alt+ArrowDown");
  const notice = page.getByRole("status").filter({ hasText: "ย้ายฉาก 2 ลงแล้ว" });
  await notice.waitFor();
  const order = async () =>
    page.locator(".sb-scene").evaluateAll((cards) => cards.map((c) => c.dataset.sceneId));
  assert.deepEqual((await order()).slice(1), ["s2", "s1", "s3"]);
  // The keyboard stays on the moved scene's menu button.
  const focusedScene = () =>
    page.evaluate(() =>
      document.activeElement?.closest("[data-scene-id]")?.getAttribute("data-scene-id"),
    );
  assert.equal(await waitFor(focusedScene, (scene) => scene === "s1"), "s1");
  await notice.getByRole("button", { name: "เลิกทำ" }).click();
  await page.waitForFunction(
    () =>
      [...document.querySelectorAll(".sb-scene")]
        .map((c) => c.dataset.sceneId)
        .slice(1)
        .join() === "s1,s2,s3",
  );
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const undone = await waitFor(
    () => projectFile(id),
    (found) =>
      found?.envelope?.data?.clips?.[0]?.scenes
        ?.map((scene) => scene.id)
        .slice(1)
        .join() === "s1,s2,s3",
  );
  assert.deepEqual(undone.envelope.data.clips[0].board.scenes.map((scene) => scene.id).slice(1), [
    "s1",
    "s2",
    "s3",
  ]);
  assert.deepEqual(board.problems, []);
  await page.close();
});
