// The page's MCP tools in Chromium against the real back end (`zorvik-testhost --test-emit`):
// the test sends `mcp://call` events as the MCP server does and reads the answers the page sends
// back through `mcp_reply`. A project made from a pasted script is split into scenes by the
// page's flow, read back, edited, and its costly steps wait for the user's agreement.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { before, test } from "node:test";
import { openApp } from "./harness/fixture.mjs";

let page;
let nextId = 1;

const {
  testhost,
  server: appServer,
  context,
} = await openApp("mcp-page", {
  usageAnswered: true,
  host: { args: ["--test-emit"] },
});

before(async () => {
  page = await context.newPage();
  await page.goto(`${appServer.url}/?testhost=/#/`);
  // The shell has drawn its first screen: the listener is mounted and the event stream is open.
  await page.getByRole("button", { name: "มีฟุตเทจแล้ว" }).first().waitFor();
});

/** Sends one tool call to the page and answers what it replied (`ok`, `value`). */
async function call(name, args = {}) {
  const id = nextId++;
  const replied = page.waitForRequest(
    (request) =>
      request.url().endsWith("/invoke/mcp_reply") && JSON.parse(request.postData()).id === id,
  );
  await testhost.emit("mcp://call", { id, name, args });
  const { ok, value } = JSON.parse((await replied).postData());
  return { ok, value };
}

/** Asks for the job's status until it is no longer running (each ask a tool call). */
async function finished(jobId) {
  for (;;) {
    const { ok, value } = await call("get_job_status", { job_id: jobId });
    assert.equal(ok, true, JSON.stringify(value));
    if (value.status !== "running") return value;
  }
}

async function savedProject(id) {
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const file = join(testhost.dataDir, "projects", id, "project.json");
  return JSON.parse(await readFile(file, "utf8")).data;
}

test("the page answers tool calls on the live project store", async () => {
  const channels = await call("list_channels");
  assert.equal(channels.ok, true);
  const active = channels.value.channels.find((channel) => channel.active);
  assert.ok(active, JSON.stringify(channels.value));

  const refused = await call("create_project_from_script", { script: "   " });
  assert.deepEqual(refused, { ok: false, value: "บทว่างเปล่า" });
  assert.deepEqual(await call("Render", {}), { ok: false, value: "ไม่รู้จักเครื่องมือ Render" });

  const script =
    "กาแฟดีต้องเริ่มจากเมล็ดที่คั่วสดใหม่ทุกเช้า\n\nน้ำร้อนเก้าสิบองศาช่วยดึงกลิ่นหอมออกมา\n\nลองชงดูแล้วจะติดใจ";
  const created = await call("create_project_from_script", { script, ratio: "1:1" });
  assert.equal(created.ok, true, JSON.stringify(created.value));
  const { project_id: projectId, job_id: jobId } = created.value;
  assert.match(jobId, /^mcp-\d+$/);

  // The split keeps every word even when the AI's picture notes cannot be had.
  const planned = await finished(jobId);
  assert.equal(planned.status, "done", JSON.stringify(planned));
  assert.equal(planned.result.scenes, 3);
  const clipId = planned.result.clip_id;

  const scenes = await call("list_scenes", { project_id: projectId });
  assert.equal(scenes.ok, true);
  assert.equal(scenes.value.clip_id, clipId);
  assert.deepEqual(
    scenes.value.scenes.map((scene) => [scene.n, scene.text, scene.voice]),
    [
      [1, "กาแฟดีต้องเริ่มจากเมล็ดที่คั่วสดใหม่ทุกเช้า", "missing"],
      [2, "น้ำร้อนเก้าสิบองศาช่วยดึงกลิ่นหอมออกมา", "missing"],
      [3, "ลองชงดูแล้วจะติดใจ", "missing"],
    ],
  );

  const edited = await call("set_scene_text", {
    project_id: projectId,
    clip_id: clipId,
    scene_id: scenes.value.scenes[2].id,
    text: "ลองชงดูแล้วจะติดใจแน่นอน",
  });
  assert.equal(edited.ok, true, JSON.stringify(edited.value));

  // A costly step waits for the user's agreement and starts nothing.
  const voice = await call("synthesize_voice", { project_id: projectId });
  assert.equal(voice.value.needs_confirm, true);
  const render = await call("render", { project_id: projectId });
  assert.deepEqual(render.value, {
    needs_confirm: true,
    message: "ตัดต่อคลิปนี้ (ไม่หักเครดิต) — ถามผู้ใช้ก่อน แล้วเรียกอีกครั้งพร้อม confirm: true",
    ratio: "1:1",
    credits: 0,
  });

  const detail = await call("get_project", { project_id: projectId });
  assert.equal(detail.value.start_mode, "pasted-script");
  assert.deepEqual(detail.value.brief.ratio, "1:1");
  assert.equal(detail.value.clips[0].scenes, 3);

  const listed = await call("list_projects", { channel_id: active.id });
  assert.ok(listed.value.projects.some((project) => project.id === projectId));

  // What the tools did is the project on disk, saved like any edit.
  const saved = await savedProject(projectId);
  assert.equal(saved.startMode, "pasted-script");
  assert.equal(saved.clips[0].voiceover.scenes[2].text, "ลองชงดูแล้วจะติดใจแน่นอน");
  assert.equal(saved.title, script.replace(/\s+/g, " ").slice(0, 40).trim());

  const missing = await call("get_job_status", { job_id: "mcp-999" });
  assert.deepEqual(missing, {
    ok: false,
    value: "ไม่พบงาน mcp-999 (งานจากการเชื่อมต่อนี้เท่านั้น)",
  });
});
