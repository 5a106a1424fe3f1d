// The chat agent end to end: the built page in Chromium against the real back end, whose
// tool-calling turns (`llm_agent`) go over real TLS to a fake of Anthropic's Messages API under
// its real host name. The model changes a scene's words and asks to render with `confirm` true;
// the words change at once, the render waits for the user, who says no, and the model hears it.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { collectProblems } from "./harness/app.mjs";
import { fakeProvider, openApp } from "./harness/fixture.mjs";

const KEY = "sk-ant-agent-test-0123456789";

const frame = (event, data) => `event: ${event}\ndata: ${JSON.stringify(data)}\n\n`;

/** One streamed turn of the Messages API: some text, then the tool calls. */
function anthropicTurn(text, calls = []) {
  const frames = [
    frame("message_start", {
      type: "message_start",
      message: {
        id: "msg_agent",
        type: "message",
        role: "assistant",
        model: "claude-sonnet-5-5",
        content: [],
        stop_reason: null,
        usage: { input_tokens: 40, output_tokens: 1 },
      },
    }),
    frame("content_block_start", {
      type: "content_block_start",
      index: 0,
      content_block: { type: "text", text: "" },
    }),
    frame("content_block_delta", {
      type: "content_block_delta",
      index: 0,
      delta: { type: "text_delta", text },
    }),
    frame("content_block_stop", { type: "content_block_stop", index: 0 }),
  ];
  calls.forEach((call, i) => {
    const index = i + 1;
    frames.push(
      frame("content_block_start", {
        type: "content_block_start",
        index,
        content_block: { type: "tool_use", id: call.id, name: call.name, input: {} },
      }),
      frame("content_block_delta", {
        type: "content_block_delta",
        index,
        delta: { type: "input_json_delta", partial_json: JSON.stringify(call.input) },
      }),
      frame("content_block_stop", { type: "content_block_stop", index }),
    );
  });
  frames.push(
    frame("message_delta", {
      type: "message_delta",
      delta: { stop_reason: calls.length ? "tool_use" : "end_turn", stop_sequence: null },
      usage: { output_tokens: 20 },
    }),
    frame("message_stop", { type: "message_stop" }),
  );
  return { status: 200, headers: { "Content-Type": "text/event-stream" }, body: frames.join("") };
}

const {
  testhost,
  server: appServer,
  harnessServer,
  context,
  fakes: { provider },
} = await openApp("agent", {
  usageAnswered: true,
  fakes: { provider: fakeProvider(["api.anthropic.com"]) },
  harness: true,
});

const PROJECT = "p-agent";

test("the chat agent edits the open project with the tools and asks before a render", async () => {
  // A first start lays down the built-in channel.
  const first = await context.newPage();
  await first.goto(`${appServer.url}/?testhost=/#/`);
  await first.getByRole("button", { name: "มีฟุตเทจแล้ว" }).first().waitFor();
  await first.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  await first.close();

  const harness = await context.newPage();
  await harness.goto(`${harnessServer.url}/?testhost=/`);
  await harness.waitForFunction(() => document.body.dataset.ready === "true");
  const channels = await harness.evaluate(
    async ([key, id]) => {
      const bridge = window.zorvikBridge;
      await bridge.secretSet("key.anthropic", key);
      await bridge.aiSetMode("custom");
      await bridge.aiSetBrain("anthropic");
      return bridge.storeReadChannels();
    },
    [KEY, PROJECT],
  );
  const channelId = channels.data?.activeChannelId ?? channels.data?.channels?.[0]?.id;
  assert.ok(channelId, JSON.stringify(channels));
  const scenes = [
    { id: "p1", beat: "HOOK", text: "กาแฟคั่วเองทุกเช้า", highlights: [], query: "coffee" },
    { id: "p2", beat: "CLOSER", text: "แวะมาชิมกันนะ", highlights: [], query: "cup" },
  ];
  await harness.evaluate(
    ([id, data]) =>
      window.zorvikBridge.invoke("store_write_project", { id, schemaVersion: 4, data }),
    [
      PROJECT,
      {
        id: PROJECT,
        channelId,
        title: "กาแฟเช้า",
        step: 4,
        updated: "เมื่อสักครู่",
        status: { text: "ร่าง", tone: "plain" },
        startMode: "pasted-script",
        thumb: "draft",
        brief: {
          topic: "",
          note: "",
          lengthPreset: 30,
          customLengthSec: 30,
          ratio: "9:16",
          speaker: "ai-voice",
        },
        override: { speaker: "ai-voice" },
        templateId: "ai",
        beats: [],
        script: [],
        footage: [],
        storyOptions: [],
        clips: [
          {
            id: "clip-vo-1",
            storyOptionId: "voiceover",
            title: "กาแฟคั่วเอง",
            ratios: ["9:16"],
            scenes: [],
            voiceover: { scenes, gapSec: 0.25, tailSec: 0.6, warnings: [], createdAt: 1 },
          },
        ],
      },
    ],
  );
  await harness.close();

  const turns = [
    anthropicTurn("เปลี่ยนคำฉากสองแล้วจะตัดต่อให้", [
      {
        id: "toolu_1",
        name: "set_scene_text",
        input: { project_id: PROJECT, clip_id: "clip-vo-1", scene_id: "p2", text: "แวะมาชิมด้วยกัน" },
      },
      { id: "toolu_2", name: "render", input: { project_id: PROJECT, confirm: true } },
    ]),
    anthropicTurn("ได้ครับ ยังไม่ตัดต่อ เปลี่ยนคำฉากสองให้แล้ว"),
  ];
  provider.answerWith((request) => {
    if (request.method !== "POST" || request.url !== "/v1/messages") return { status: 404 };
    if (request.headers["x-api-key"] !== KEY) return { status: 401, body: "{}" };
    return turns.shift() ?? { status: 500, body: "{}" };
  });

  const page = await context.newPage();
  const problems = collectProblems(page);
  // The chat is switched on for this installation (signed out: the `local` account).
  await page.addInitScript(() => localStorage.setItem("zorvik.pref.proMode.local", "1"));
  await page.goto(`${appServer.url}/?testhost=/#/project/${PROJECT}/storyboard?clip=clip-vo-1`);

  await page.getByRole("heading", { name: "แชตกับ AI" }).waitFor();
  await page.getByRole("group", { name: "ฉากในคลิป" }).getByText("แวะมาชิมกันนะ").waitFor();
  const box = page.getByRole("textbox", { name: /พิมพ์สิ่งที่อยากให้ทำ/ });
  await box.fill("ฉากสองเปลี่ยนคำหน่อย แล้วตัดต่อ");
  await page.getByRole("button", { name: "ส่ง" }).waitFor();
  await page.waitForFunction(
    () => ![...document.querySelectorAll("button")].find((b) => b.textContent === "ส่ง")?.disabled,
  );
  await box.press("Enter");

  // The render the model asked for with confirm true still waits for the user.
  const approval = page.getByRole("group", { name: "ตัดต่อ" });
  await approval.getByText("ตัดต่อ · ไม่หักเครดิต").waitFor();
  await approval.getByRole("button", { name: "ไม่ใช่ตอนนี้" }).click();
  await page.getByText("ได้ครับ ยังไม่ตัดต่อ เปลี่ยนคำฉากสองให้แล้ว").waitFor();
  await page.getByText("ตัดต่อ · ไม่ได้อนุมัติ").waitFor();

  // The model got the tools and the open project, then the results of its calls.
  const sent = provider.requests
    .filter((r) => r.url === "/v1/messages")
    .map((r) => JSON.parse(r.body));
  assert.equal(sent.length, 2);
  assert.equal(sent[0].tools.length, 17);
  const system = JSON.stringify(sent[0].system);
  assert.match(system, /## Open project/);
  assert.match(system, /\[clip-vo-1\]/);
  const results = sent[1].messages.at(-1).content.filter((block) => block.type === "tool_result");
  assert.equal(results.length, 2);
  assert.match(JSON.stringify(results[1]), /The user did not approve this/);

  // The scene's words changed as one edit of the project, the conversation is kept with it.
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const file = join(testhost.dataDir, "projects", PROJECT, "project.json");
  const saved = JSON.parse(await readFile(file, "utf8")).data;
  assert.equal(saved.clips[0].voiceover.scenes[1].text, "แวะมาชิมด้วยกัน");
  assert.equal(saved.clips[0].renders, undefined);
  assert.deepEqual(
    saved.proChat.entries.map((entry) => entry.role),
    ["user", "assistant"],
  );
  assert.deepEqual(
    saved.proChat.entries[1].steps.map((step) => [step.tool, step.status]),
    [
      ["set_scene_text", "done"],
      ["render", "declined"],
    ],
  );
  assert.deepEqual(problems, []);
});
