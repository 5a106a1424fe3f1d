// The built page in Debian's Chromium: on its own with the page-local mocks, and against the
// real back end through `zorvik-testhost`, down to the project files it writes.
import assert from "node:assert/strict";
import { readdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, test } from "node:test";
import {
  beginFootageProject,
  collectProblems,
  distDir,
  hasFocus,
  waitFor,
} from "./harness/app.mjs";
import { fakeProvider, openApp } from "./harness/fixture.mjs";

const {
  folder,
  testhost,
  server: appServer,
  harnessServer,
  context,
  fakes: { provider },
} = await openApp("browser", {
  fakes: { provider: fakeProvider(["api.openai.com"]) },
  host: { args: ["--test-emit"] },
  harness: true,
  recordViolations: true,
});

// Opens a page and collects what would show a broken page: script errors, console errors and
// policy violations.
async function open(url) {
  const page = await context.newPage();
  // Failed loads are reported below with their address.
  const problems = collectProblems(page, { consoleErrors: true });
  page.on("response", (response) => {
    if (response.status() >= 400) problems.push(`${response.status()} ${response.url()}`);
  });
  await page.goto(url);
  return { page, problems };
}

async function policyViolations(page) {
  return page.evaluate(() => window.__violations);
}

describe("page shell", () => {
  test("the built index.html has one module script and no inline script", async () => {
    const html = await readFile(join(distDir, "index.html"), "utf8");
    const scripts = html.match(/<script\b[^>]*>[\s\S]*?<\/script>/g) ?? [];
    assert.equal(scripts.length, 1);
    assert.match(
      scripts[0],
      /^<script type="module" crossorigin src="\/assets\/index-[\w-]{8}\.js"><\/script>$/,
    );
  });

  test("draws the home screen with the page-local mocks in a plain browser", async () => {
    const { page, problems } = await open(`${appServer.url}/#/somewhere/else`);
    await page.getByRole("heading", { name: "วันนี้จะทำคลิปเรื่องอะไรดีครับ" }).waitFor();
    assert.equal(await page.title(), "Zorvik");
    assert.equal(await page.getAttribute("html", "lang"), "th");
    assert.equal(await page.getAttribute("[data-backend]", "data-backend"), "mock");
    assert.equal(await page.locator("main#main.main").count(), 1);
    assert.equal(new URL(page.url()).hash, "#/", "unknown routes lead back to the start");
    assert.deepEqual(await policyViolations(page), []);
    assert.deepEqual(problems, []);
    assert.equal(appServer.forwarded.length, 0);
    await page.close();
  });

  test("knows it reaches a back end when opened against the test host", async () => {
    const { page, problems } = await open(`${appServer.url}/?testhost=/#/`);
    await page.getByRole("heading", { name: "วันนี้จะทำคลิปเรื่องอะไรดีครับ" }).waitFor();
    assert.equal(await page.getAttribute("[data-backend]", "data-backend"), "shell");
    assert.deepEqual(await policyViolations(page), []);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("text fields", () => {
  test("Ctrl+Z in the channel search box undoes what was typed", async () => {
    const { page, problems } = await open(`${appServer.url}/#/`);
    await page.getByRole("heading", { name: "วันนี้จะทำคลิปเรื่องอะไรดีครับ" }).waitFor();
    const channel = await page.evaluate(() =>
      document.querySelector('a[href^="#/channel/"][href$="/style"]')?.getAttribute("href"),
    );
    assert.ok(channel, "no channel link on the home screen");
    await page.evaluate((hash) => (location.hash = hash), channel);
    const search = page.getByRole("searchbox", { name: "ค้นหาการตั้งค่า", exact: true });
    await search.click();
    await page.keyboard.type("intro");
    assert.equal(await search.inputValue(), "intro");
    // The browser groups typing into undo steps as it likes (the results changing below the
    // box ends a group): each Ctrl+Z takes a step back, until nothing typed is left.
    const undone = [];
    for (let presses = 0; presses < 5 && (await search.inputValue()) !== ""; presses++) {
      await page.keyboard.press("Control+z");
      undone.push(await search.inputValue());
    }
    assert.equal(undone.at(-1), "", `undo steps: ${JSON.stringify(undone)}`);
    assert.ok(undone.every((value) => "intro".startsWith(value)));
    for (let presses = 0; presses < undone.length; presses++) {
      await page.keyboard.press("Control+y");
    }
    assert.equal(await search.inputValue(), "intro");
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("the loading line is in the first document, and the first screen's faces come with it", async () => {
    const html = await readFile(join(distDir, "index.html"), "utf8");
    assert.match(
      html,
      /<div id="root"><p class="boot-loading" role="status"><svg class="boot-loading__line"[^>]*aria-hidden="true">(<g[^>]*>)?(<path [^>]*\/>)+(<\/g>)?<\/svg><span class="boot-loading__text">กำลังโหลด…<\/span><\/p><\/div>/,
    );
    // The two faces of the first screen are fetched with the document.
    const preloads = html.match(/<link rel="preload" as="font"[^>]*>/g) ?? [];
    assert.equal(preloads.length, 2);
    assert.match(preloads.join("\n"), /noto-sans-thai-thai-400-normal-[\w-]{8}\.woff2/);
    assert.match(preloads.join("\n"), /noto-sans-thai-thai-700-normal-[\w-]{8}\.woff2/);
  });
});

describe("projects saved through the page", () => {
  // The test host keeps projects under <data folder>/<bundle id>/projects/<id>/project.json.
  async function projectFile(id) {
    const data = join(folder, "home", "data");
    for (const entry of await readdir(data)) {
      const file = join(data, entry, "projects", id, "project.json");
      try {
        return JSON.parse(await readFile(file, "utf8"));
      } catch {
        // Not this folder, or not written yet.
      }
    }
    return null;
  }

  function savedTitle(id, title) {
    return waitFor(
      () => projectFile(id),
      (saved) => saved?.data?.title === title,
    );
  }

  test("a new project's title reaches project.json by itself and at once before closing", async () => {
    const { page, problems } = await open(`${appServer.url}/?testhost=/#/`);
    const id = await beginFootageProject(page);
    const title = page.getByLabel("ชื่อโปรเจกต์");

    await title.fill("คลิปทดสอบจากเบราว์เซอร์");
    const saved = await savedTitle(id, "คลิปทดสอบจากเบราว์เซอร์");
    assert.equal(saved?.schemaVersion, 4);
    assert.equal(saved?.data?.title, "คลิปทดสอบจากเบราว์เซอร์");
    assert.equal(saved?.data?.id, id);

    // What the desktop shell does before its window closes: the hook answers once all is written.
    await title.fill("ชื่อก่อนปิดหน้าต่าง");
    await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
    assert.equal((await projectFile(id))?.data?.title, "ชื่อก่อนปิดหน้าต่าง");

    assert.deepEqual(await policyViolations(page), []);
    assert.deepEqual(problems, []);
    await page.close();
  });
  test("a long Thai title is cut between whole characters, and Ctrl+Z in the field undoes typing", async () => {
    const { page, problems } = await open(`${appServer.url}/?testhost=/#/`);
    const id = await beginFootageProject(page);
    const title = page.getByLabel("ชื่อโปรเจกต์");

    // 104 characters whose 80th is the consonant of "ทั้": a cut by characters left it bare.
    const long = "รีวิวร้านกาแฟเปิดใหม่ย่านอารีย์ที่คนต่อคิวยาวเหยียดตั้งแต่เช้าจนค่ำขายดีนะคนแน่ทั้งวันพร้อมเมนูแนะนำราคา";
    await title.fill(long);
    const cut = long.slice(0, long.indexOf("ทั้งวัน"));
    assert.equal(await title.inputValue(), cut);
    assert.equal(Array.from(cut).length, 79);
    assert.equal((await savedTitle(id, cut))?.data?.title, cut);

    // The field's own undo: typing goes, the title before it comes back, and so on disk.
    await title.fill("ชื่อเดิม");
    assert.equal((await savedTitle(id, "ชื่อเดิม"))?.data?.title, "ชื่อเดิม");
    await title.press("End");
    await page.keyboard.type(" vlog");
    assert.equal(await title.inputValue(), "ชื่อเดิม vlog");
    await page.keyboard.press("Control+z");
    assert.equal(await title.inputValue(), "ชื่อเดิม");
    await page.keyboard.press("Control+Shift+z");
    assert.equal(await title.inputValue(), "ชื่อเดิม vlog");
    await page.keyboard.press("Control+z");
    assert.equal((await savedTitle(id, "ชื่อเดิม"))?.data?.title, "ชื่อเดิม");

    // The step bar's menu with nothing to undo or redo still closes on Escape.
    await title.fill("");
    const menuButton = page.getByRole("button", { name: "ตัวเลือกเพิ่มเติม" });
    await menuButton.click();
    const menu = page.getByRole("menu", { name: "ตัวเลือกเพิ่มเติม" });
    await menu.waitFor();
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
    assert.equal(await hasFocus(menuButton), true);

    assert.deepEqual(await policyViolations(page), []);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("an undo after a failed save round reaches project.json, and a reopened page reads it", async () => {
    const { page, problems } = await open(`${appServer.url}/?testhost=/#/`);
    // Storage refuses to delete projects: every save round that deletes one fails.
    await page.route("**/invoke/store_delete_project", (route) =>
      route.fulfill({
        contentType: "application/json",
        body: JSON.stringify({ ok: false, error: "ลบโปรเจกต์ไม่ได้" }),
      }),
    );
    await beginFootageProject(page);
    const path = new URL(page.url()).hash;
    const id = decodeURIComponent(path.split("/")[2]);
    await page.getByLabel("ชื่อโปรเจกต์").fill("ชื่อแรก");
    assert.equal((await savedTitle(id, "ชื่อแรก"))?.data?.title, "ชื่อแรก");

    // A new project left untouched is thrown away; its deletion fails the round.
    const refused = page.waitForResponse("**/invoke/store_delete_project");
    await page.evaluate(() => (location.hash = "#/"));
    await page.getByRole("button", { name: "มีฟุตเทจแล้ว" }).click();
    await page
      .getByRole("dialog", { name: "โปรเจกต์ใหม่" })
      .getByRole("button", { name: "สร้าง" })
      .click();
    await page.waitForURL((url) => url.hash.startsWith("#/project/") && url.hash !== path);
    // Leave only once the new project's screen is up: a hash changed before React rendered the
    // project route never shows the page a project was open.
    await page.getByLabel("ชื่อโปรเจกต์").waitFor();
    await page.evaluate(() => (location.hash = "#/"));
    await refused;

    await page.evaluate((hash) => (location.hash = hash), path);
    const title = page.getByLabel("ชื่อโปรเจกต์");
    await title.fill("ชื่อที่สอง");
    assert.equal((await savedTitle(id, "ชื่อที่สอง"))?.data?.title, "ชื่อที่สอง");
    await page.getByRole("button", { name: "ตัวเลือกเพิ่มเติม" }).click();
    await page.getByRole("menuitem", { name: "เลิกทำ · แก้ชื่อโปรเจกต์" }).click();
    assert.equal(await title.inputValue(), "ชื่อแรก");

    await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
    assert.equal((await projectFile(id))?.data?.title, "ชื่อแรก");
    assert.deepEqual(problems, []);
    await page.close();

    const reopened = await open(`${appServer.url}/?testhost=/${path}`);
    assert.equal(await reopened.page.getByLabel("ชื่อโปรเจกต์").inputValue(), "ชื่อแรก");
    assert.deepEqual(reopened.problems, []);
    await reopened.page.close();
  });
});

describe("bridge against zorvik-testhost", () => {
  async function harness(query) {
    const opened = await open(`${harnessServer.url}/${query}`);
    await opened.page.waitForFunction(() => document.body.dataset.ready === "true");
    return opened;
  }

  test("media_cancel reaches the real back end, not the mock", async () => {
    const { page, problems } = await harness("?testhost=/");
    const before = harnessServer.forwarded.length;
    const answer = await page.evaluate(() => {
      const bridge = window.zorvikBridge;
      return bridge.mediaCancel(bridge.newJobId("render")).then((found) => ({
        inShell: bridge.isInShell(),
        found,
      }));
    });
    assert.deepEqual(answer, { inShell: true, found: false });
    const calls = harnessServer.forwarded
      .slice(before)
      .filter((r) => r.path.startsWith("/invoke/"));
    assert.equal(calls.length, 1);
    assert.equal(calls[0].path, "/invoke/media_cancel");
    assert.match(JSON.parse(calls[0].body).jobId, /^render-[0-9a-f]{16}$/);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("the back end's own rejections come through as page error records", async () => {
    const { page } = await harness("?testhost=/");
    const errors = await page.evaluate(async () => {
      const bridge = window.zorvikBridge;
      const failure = (promise) => promise.then(() => null, bridge.normalizeError);
      return {
        missingFile: await failure(bridge.mediaProbe("/nowhere.mp4")),
        unknown: await failure(bridge.invoke("media_nope", {})),
        missingArgument: await failure(bridge.invoke("media_cancel", {})),
      };
    });
    assert.deepEqual(errors.missingFile, {
      code: "not_found",
      message: "ไม่พบไฟล์ /nowhere.mp4 ไฟล์อาจถูกย้ายหรือลบไปแล้ว",
      status: 0,
    });
    assert.deepEqual(errors.unknown, {
      code: "internal",
      message: "Command media_nope not found",
      status: 0,
    });
    assert.equal(errors.missingArgument.code, "internal");
    assert.match(
      errors.missingArgument.message,
      /^invalid args `jobId` for command `media_cancel`: /,
    );
    await page.close();
  });

  test("events from the back end reach the subscribers of their job only", async () => {
    const { page, problems } = await harness("?testhost=/");
    const jobId = "render-0123456789abcdef";
    await page.evaluate((id) => {
      window.__progress = [];
      window.zorvikBridge.onJobProgress(id, (progress) => window.__progress.push(progress));
    }, jobId);
    const emit = (payload) => testhost.emit("media://progress", payload);
    await emit({ jobId: "render-ffffffffffffffff", phase: "compose", pct: 10 });
    await emit({ jobId, phase: "extract", pct: 12.5 });
    await emit({ jobId, phase: "compose", pct: 100, message: "เสร็จ" });
    await page.waitForFunction(() => window.__progress.length >= 2);
    assert.deepEqual(await page.evaluate(() => window.__progress), [
      { jobId, phase: "extract", pct: 12.5 },
      { jobId, phase: "compose", pct: 100, message: "เสร็จ" },
    ]);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("a key saved through the page is checked at the provider's real address", async () => {
    const { page, problems } = await harness("?testhost=/");
    const check = () => page.evaluate(() => window.zorvikBridge.aiTestKey("openai"));
    const saved = await page.evaluate(async () => {
      const bridge = window.zorvikBridge;
      const before = await bridge.secretHas("key.openai");
      await bridge.secretSet("key.openai", "  sk-browser-0123  ");
      return { before, after: await bridge.secretHas("key.openai") };
    });
    assert.deepEqual(saved, { before: false, after: true });

    provider.answerWith(() => ({
      status: 200,
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ object: "list", data: [] }),
    }));
    assert.deepEqual(await check(), { ok: true, code: "ok", message: "key ของ OpenAI ใช้งานได้" });
    provider.answerWith(() => ({
      status: 401,
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ error: { message: "Incorrect API key provided" } }),
    }));
    assert.deepEqual(await check(), {
      ok: false,
      code: "unauthorized",
      message: "key ของ OpenAI ไม่ถูกต้องหรือถูกยกเลิกแล้ว ตรวจว่าคัดลอกมาครบทั้งตัว",
    });

    // Over TLS under the real name, with the key as the keyring holds it (trimmed).
    const seen = provider.requests.map(({ method, url, headers }) => ({
      method,
      url,
      host: headers.host,
      authorization: headers.authorization,
    }));
    const expected = {
      method: "GET",
      url: "/v1/models",
      host: "api.openai.com",
      authorization: "Bearer sk-browser-0123",
    };
    assert.deepEqual(seen, [expected, expected]);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test("without a back end the same calls answer from the mocks", async () => {
    const { page, problems } = await harness("");
    const before = harnessServer.forwarded.length;
    const answer = await page.evaluate(async () => {
      const bridge = window.zorvikBridge;
      return {
        inShell: bridge.isInShell(),
        cancelled: await bridge.mediaCancel("job-0123456789abcdef"),
        duration: (await bridge.mediaProbe("/a.mp4")).duration,
        ai: await bridge.invoke("llm_complete", {}).then(() => null, bridge.normalizeError),
      };
    });
    assert.deepEqual(answer, {
      inShell: false,
      cancelled: false,
      duration: 42,
      ai: { code: "unsupported", message: "ใช้ได้เฉพาะในแอป", status: 0 },
    });
    assert.equal(harnessServer.forwarded.length, before);
    assert.deepEqual(problems, []);
    await page.close();
  });
});
