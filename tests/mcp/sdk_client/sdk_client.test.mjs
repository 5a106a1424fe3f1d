// The official MCP client library as a real client of Zorvik: over standard input and output
// through `zorvik --mcp` (with the app closed, and with the app running), and over HTTP with the
// bearer token against the test host, whose event stream stands in for the window's page: the
// page's part here reads `mcp://call` from `GET /events` and answers with `mcp_reply`. Last, the
// whole road: the real app's window on a private X display, whose page runs the tools.
//
// Run by CTest from a copy beside the library's install (tests/mcp/CMakeLists.txt), with
// ZORVIK_EXECUTABLE and ZORVIK_TESTHOST naming the built programs.
import { spawn } from "node:child_process";
import { mkdtemp, mkdir, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const ZORVIK = process.env.ZORVIK_EXECUTABLE;
// The app's window needs a session bus with a keyring (CTest runs inside one); it is left out
// without one.
const SESSION_BUS = process.env.DBUS_SESSION_BUS_ADDRESS;
const TESTHOST = process.env.ZORVIK_TESTHOST;
const DATA_FOLDER = "com.velquorin.zorvik";
const UNREACHABLE_START = "ติดต่อแอป Zorvik ไม่ได้";

function folders(root) {
  return {
    HOME: join(root, "home"),
    XDG_DATA_HOME: join(root, "data"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_CONFIG_HOME: join(root, "config"),
    TMPDIR: join(root, "tmp"),
  };
}

function newClient() {
  return new Client({ name: "zorvik-sdk-test", version: "1.0.0" });
}

function bridgeTransport(root) {
  return new StdioClientTransport({
    command: ZORVIK,
    args: ["--mcp"],
    env: { PATH: process.env.PATH, ...folders(root) },
    stderr: "inherit",
  });
}

// The test host, as the app runs (its setup step included), on folders under `root`.
async function startHost(root) {
  const env = folders(root);
  for (const folder of Object.values(env)) await mkdir(folder, { recursive: true });
  const child = spawn(TESTHOST, ["--port", "0", "--setup"], {
    env: { ...process.env, ...env },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const url = await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).on("line", (line) => {
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(line);
      if (match) resolve(match[1]);
    });
    child.once("exit", (code) => reject(new Error(`the test host ended (${code})`)));
  });
  return {
    url,
    async invoke(command, args = {}) {
      const response = await fetch(`${url}/invoke/${command}`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify(args),
      });
      return response.json();
    },
    async stop() {
      if (child.exitCode === null) child.kill("SIGTERM");
      await exited;
    },
  };
}

// The page's part: every `mcp://call` on the host's event stream is answered through
// `mcp_reply` with what `answer` makes of it. Resolves once the stream listens.
async function answerToolCalls(host, answer) {
  const controller = new AbortController();
  const response = await fetch(`${host.url}/events`, { signal: controller.signal });
  const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
  const calls = [];
  let listening;
  const ready = new Promise((resolve) => (listening = resolve));
  const pump = (async () => {
    let buffer = "";
    try {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) return;
        buffer += value;
        let end;
        while ((end = buffer.indexOf("\n")) >= 0) {
          const line = buffer.slice(0, end);
          buffer = buffer.slice(end + 1);
          if (line.startsWith(": listening")) listening();
          if (!line.startsWith("data: ")) continue;
          const event = JSON.parse(line.slice(6));
          if (event.event !== "mcp://call") continue;
          calls.push(event.payload);
          const reply = await host.invoke("mcp_reply", { id: event.payload.id, ...answer(event.payload) });
          assert.deepEqual(reply, { ok: true, value: null });
        }
      }
    } catch (error) {
      if (error.name !== "AbortError") throw error;
    }
  })();
  await ready;
  return {
    calls,
    async close() {
      controller.abort();
      await pump;
    },
  };
}

describe("zorvik --mcp with the app closed", () => {
  let root;
  before(async () => (root = await mkdtemp(join(tmpdir(), "zorvik-sdk-"))));
  after(async () => rm(root, { recursive: true, force: true }));

  test("the client connects, lists the 17 tools, pings and gets the tool error", async () => {
    const client = newClient();
    await client.connect(bridgeTransport(root));
    try {
      assert.equal(client.getServerVersion().name, "Zorvik");
      assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });
      assert.match(client.getInstructions(), /list_channels/);
      const { tools } = await client.listTools();
      assert.equal(tools.length, 17);
      assert.equal(tools[12].name, "render");
      assert.deepEqual(tools[12].annotations, {
        title: "ตัดต่อ",
        readOnlyHint: false,
        destructiveHint: false,
        idempotentHint: false,
        openWorldHint: true,
      });
      assert.deepEqual(await client.ping(), {});
      const result = await client.callTool({ name: "render", arguments: { project_id: "p" } });
      assert.equal(result.isError, true);
      assert.ok(result.content[0].text.startsWith(UNREACHABLE_START));
      await assert.rejects(client.callTool({ name: "Render", arguments: {} }), /unknown tool: Render/);
    } finally {
      await client.close();
    }
  });
});

describe("with the app running and MCP switched on", () => {
  let root;
  let host;
  let page;
  let endpoint;
  let token;

  before(async () => {
    root = await mkdtemp(join(tmpdir(), "zorvik-sdk-"));
    // Switched on at an earlier run, on a free port: the setup step starts the server in the
    // background, so its status is asked until it runs (a hang guard of 30 s).
    const data = join(folders(root).XDG_DATA_HOME, DATA_FOLDER);
    const earlier = "ab".repeat(32);
    await mkdir(data, { recursive: true });
    await writeFile(join(data, "mcp.json"), JSON.stringify({ enabled: true, port: 0, token: earlier }));
    host = await startHost(root);
    const started = Date.now() + 30_000;
    let status = await host.invoke("mcp_status");
    while (!status.value.running && Date.now() < started) {
      await new Promise((resolve) => setTimeout(resolve, 20));
      status = await host.invoke("mcp_status");
    }
    assert.equal(status.value.running, true);
    assert.equal(status.value.error, null);
    page = await answerToolCalls(host, (call) =>
      call.name === "get_credits"
        ? { ok: false, value: "ยังไม่ได้เข้าสู่ระบบ" }
        : { ok: true, value: { project: call.args.project_id ?? null, tool: call.name } },
    );
    // Switching on while on restarts the listener and keeps the token.
    status = await host.invoke("mcp_set_enabled", { enabled: true });
    assert.equal(status.ok, true);
    assert.equal(status.value.running, true);
    const saved = JSON.parse(await readFile(join(data, "mcp.json"), "utf8"));
    assert.equal(saved.token, earlier);
    assert.equal(saved.port, status.value.port);
    token = saved.token;
    endpoint = new URL(`http://127.0.0.1:${saved.port}/mcp`);
  });

  after(async () => {
    await page?.close();
    await host?.stop();
    await rm(root, { recursive: true, force: true });
  });

  test("over HTTP with the token, the page answers the tool call", async () => {
    const client = newClient();
    await client.connect(
      new StreamableHTTPClientTransport(endpoint, {
        requestInit: { headers: { Authorization: `Bearer ${token}` } },
      }),
    );
    try {
      assert.equal(client.getServerVersion().name, "Zorvik");
      assert.equal((await client.listTools()).tools.length, 17);
      assert.deepEqual(await client.ping(), {});
      const result = await client.callTool({ name: "get_project", arguments: { project_id: "p1" } });
      assert.equal(result.isError, false);
      assert.deepEqual(result.structuredContent, { project: "p1", tool: "get_project" });
      assert.deepEqual(JSON.parse(result.content[0].text), result.structuredContent);
      const refused = await client.callTool({ name: "get_credits", arguments: {} });
      assert.deepEqual(refused.content, [{ type: "text", text: "ยังไม่ได้เข้าสู่ระบบ" }]);
      assert.equal(refused.isError, true);
      assert.deepEqual(
        page.calls.map((call) => call.name),
        ["get_project", "get_credits"],
      );
    } finally {
      await client.close();
    }
  });

  test("over HTTP without the token, the client is refused", async () => {
    const client = newClient();
    await assert.rejects(client.connect(new StreamableHTTPClientTransport(endpoint)), /401|token/);
  });

  test("through zorvik --mcp, the call reaches the page of the running app", async () => {
    const client = newClient();
    await client.connect(bridgeTransport(root));
    try {
      const result = await client.callTool({ name: "list_scenes", arguments: { project_id: "p2" } });
      assert.deepEqual(result.structuredContent, { project: "p2", tool: "list_scenes" });
    } finally {
      await client.close();
    }
  });
});

// A private X display of its own; Xvfb picks a free number and tells it on the given descriptor.
async function startDisplay() {
  const child = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "inherit", "pipe"],
  });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const display = await new Promise((resolve, reject) => {
    let text = "";
    child.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(`:${text.trim()}`);
    });
    child.once("exit", (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
  return {
    display,
    async stop() {
      if (child.exitCode === null) child.kill("SIGTERM");
      await exited;
    },
  };
}

// The trail of the app's crash session marker: the shell's and the page's breadcrumbs.
async function trail(root) {
  const marker = join(folders(root).XDG_DATA_HOME, DATA_FOLDER, "crash", "session.json");
  try {
    return JSON.parse(await readFile(marker, "utf8")).trail ?? [];
  } catch {
    return [];
  }
}

describe("the app's own window runs the tools", { skip: !SESSION_BUS && "no session bus" }, () => {
  let root;
  let x;
  let app;
  let client;

  before(async () => {
    root = await mkdtemp(join(tmpdir(), "zorvik-sdk-app-"));
    const env = folders(root);
    for (const folder of Object.values(env)) await mkdir(folder, { recursive: true });
    const data = join(env.XDG_DATA_HOME, DATA_FOLDER);
    await mkdir(data, { recursive: true });
    await writeFile(join(data, "mcp.json"), JSON.stringify({ enabled: true, port: 0, token: "cd".repeat(32) }));
    x = await startDisplay();
    // A process group of its own, so that its web view's processes end with it.
    app = spawn(ZORVIK, [], {
      env: { ...process.env, ...env, DISPLAY: x.display, NO_AT_BRIDGE: "1" },
      stdio: ["ignore", "ignore", "inherit"],
      detached: true,
    });
    // The page has drawn its routes once the first route is in the trail: the tool-call listener
    // mounts with them. A hang guard of 90 s.
    const end = Date.now() + 90_000;
    while (!(await trail(root)).includes("route /") && Date.now() < end) {
      assert.equal(app.exitCode, null, "the app ended before its page was up");
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.ok((await trail(root)).includes("route /"), "the page never drew its routes");
    client = newClient();
    await client.connect(bridgeTransport(root));
  });

  after(async () => {
    await client?.close();
    if (app && app.exitCode === null) {
      const ended = new Promise((resolve) => app.once("exit", resolve));
      process.kill(-app.pid, "SIGTERM");
      await ended;
    }
    await x?.stop();
    await rm(root, { recursive: true, force: true });
  });

  const call = async (name, args = {}) => {
    const result = await client.callTool({ name, arguments: args });
    assert.equal(result.isError, false, result.content[0].text);
    return result.structuredContent;
  };

  test("a project made from a script is split, read and edited through MCP", async () => {
    const { channels } = await call("list_channels");
    assert.equal(channels.filter((channel) => channel.active).length, 1);

    const script = "เช้านี้มาชงกาแฟดริปแบบง่ายที่บ้านกัน\n\nบดเมล็ดให้หยาบพอดีแล้วค่อยรินน้ำร้อน";
    const created = await call("create_project_from_script", { script, ratio: "9:16" });
    assert.match(created.job_id, /^mcp-\d+$/);
    let status;
    do status = await call("get_job_status", { job_id: created.job_id });
    while (status.status === "running");
    assert.equal(status.status, "done", JSON.stringify(status));
    assert.equal(status.result.scenes, 2);

    const { scenes, clip_id: clipId } = await call("list_scenes", { project_id: created.project_id });
    assert.deepEqual(
      scenes.map((scene) => scene.text),
      ["เช้านี้มาชงกาแฟดริปแบบง่ายที่บ้านกัน", "บดเมล็ดให้หยาบพอดีแล้วค่อยรินน้ำร้อน"],
    );
    await call("set_scene_text", {
      project_id: created.project_id,
      clip_id: clipId,
      scene_id: scenes[1].id,
      text: "บดเมล็ดให้หยาบแล้วรินน้ำร้อนช้า ๆ",
    });
    const after = await call("list_scenes", { project_id: created.project_id });
    assert.equal(after.scenes[1].text, "บดเมล็ดให้หยาบแล้วรินน้ำร้อนช้า ๆ");

    // The costly render waits for the user's agreement: nothing starts.
    const render = await call("render", { project_id: created.project_id });
    assert.equal(render.needs_confirm, true);
    assert.equal(render.ratio, "9:16");

    // A refusal of the page is the tool's error, in the page's words.
    const refused = await client.callTool({ name: "get_job_status", arguments: { job_id: "mcp-0" } });
    assert.equal(refused.isError, true);
    assert.equal(refused.content[0].text, "ไม่พบงาน mcp-0 (งานจากการเชื่อมต่อนี้เท่านั้น)");
  });
});
