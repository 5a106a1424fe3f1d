// The onboarding guide in Debian's Chromium against the real back end (`zorvik-testhost`): it opens
// by itself only on a fresh installation, judged on the documents the back end holds at the start
// (laid down in its data folder before it starts), and its long-clip tour walks the sample project
// in five stops without the finish step.
import assert from "node:assert/strict";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, test } from "node:test";
import { startStaticServer } from "./static_server.mjs";
import { startTesthost } from "./testhost_process.mjs";
import { distDir, collectProblems } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const PREF = "zorvik.pref.onboarding.v1";
const SAMPLE_PROJECT = "sample-cafe-project";
const GUIDE = "แนะนำการใช้งาน Zorvik";

const { folder, browser, defer } = await openApp("onboarding", {
  host: false,
  page: false,
  browser: "plain",
});

let runs = 0;

/** A back end of its own, with `documents` (channel list and projects) stored before it starts. */
async function installation(documents) {
  const dir = join(folder, `run-${(runs += 1)}`);
  const prepare = documents
    ? async (dataDir) => {
        const envelope = (kind, data) =>
          JSON.stringify({ schemaVersion: 4, kind, savedAt: 1, data });
        await writeFile(join(dataDir, "channels.json"), envelope("channels", documents.channels));
        for (const project of documents.projects) {
          const projectDir = join(dataDir, "projects", project.id);
          await mkdir(projectDir, { recursive: true });
          await writeFile(join(projectDir, "project.json"), envelope("project", project));
        }
      }
    : undefined;
  const testhost = await startTesthost(dir, [], { prepare });
  const server = await startStaticServer(distDir, testhost.url);
  defer(testhost.stop);
  defer(server.close);
  return { testhost, server };
}

/** The app in a new browser profile, once the guide's state has been decided for this start. */
async function startPage({ server }) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
  defer(() => context.close());
  // The usage question of a first start is not what these tests are about.
  await context.addInitScript(() => localStorage.setItem("zorvik.pref.zv.analytics.asked", "no"));
  const page = await context.newPage();
  const problems = collectProblems(page);
  await page.goto(`${server.url}/?testhost=/#/`);
  await page.waitForFunction((key) => localStorage.getItem(key) !== null, PREF);
  const stored = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), PREF);
  return { page, problems, stored };
}

const readDoc = async (path) => JSON.parse(await readFile(path, "utf8")).data;

// What a first start stores: the sample channel and its project, as the app writes them.
let seeded;

describe("the guide opens by itself only on a fresh installation", () => {
  test("a first start with nothing stored opens it at its first chapter", async () => {
    const run = await installation();
    const { page, problems, stored } = await startPage(run);
    assert.equal(stored.wizard, "pending");
    const guide = page.getByRole("dialog", { name: GUIDE });
    await guide.waitFor();
    assert.equal(await guide.locator(".onb-position").textContent(), "1 จาก 5");
    // The box keeps its top as the next chapter's content and its messages change its height.
    const box = page.locator(".onb-box");
    const edges = async () => {
      const { y, height } = await box.boundingBox();
      return { top: Math.round(y), height: Math.round(height) };
    };
    const first = await edges();
    await guide.getByRole("button", { name: "ต่อไป", exact: true }).click();
    await page.locator(".onb-position").filter({ hasNotText: "1 จาก 5" }).waitFor();
    const second = await edges();
    assert.notEqual(second.height, first.height);
    assert.equal(second.top, first.top);
    seeded = {
      channels: await readDoc(join(run.testhost.dataDir, "channels.json")),
      sample: await readDoc(join(run.testhost.dataDir, "projects", SAMPLE_PROJECT, "project.json")),
    };
    assert.equal(seeded.channels.channels.length, 1);
    assert.deepEqual(problems, []);
  });

  const sampleChannel = () => structuredClone(seeded.channels.channels[0]);
  const ownChannel = (about) => ({
    ...sampleChannel(),
    id: "ch-own",
    name: "ช่องของฉัน",
    profile: { ...sampleChannel().profile, about },
  });
  const list = (...channels) => ({ channels, activeChannelId: channels[0].id });
  /** A project of the channel with nothing in it, changed by `change`. */
  const project = (channelId, change = {}) => ({
    ...structuredClone(seeded.sample),
    id: "p-own",
    channelId,
    title: "โปรเจกต์ใหม่",
    step: 1,
    startMode: "script",
    storyMode: undefined,
    brief: { ...seeded.sample.brief, topic: "" },
    footage: [],
    storyOptions: [],
    clips: [],
    ...change,
  });

  const cases = [
    [
      "the sample channel, its project and an empty project",
      () => ({
        channels: list(sampleChannel()),
        projects: [seeded.sample, project("sample-cafe")],
      }),
      true,
    ],
    [
      "one channel without a description",
      () => ({ channels: list(ownChannel("  ")), projects: [project("ch-own")] }),
      true,
    ],
    [
      "two channels",
      () => ({ channels: list(sampleChannel(), ownChannel("")), projects: [seeded.sample] }),
      false,
    ],
    [
      "one described channel",
      () => ({ channels: list(ownChannel("สอนทำอาหารง่าย ๆ")), projects: [] }),
      false,
    ],
    [
      "a project with footage",
      () => ({
        channels: list(sampleChannel()),
        projects: [project("sample-cafe", { footage: seeded.sample.footage })],
      }),
      false,
    ],
    [
      "a project with clips",
      () => ({
        channels: list(sampleChannel()),
        projects: [project("sample-cafe", { clips: seeded.sample.clips })],
      }),
      false,
    ],
    [
      "a project with story options",
      () => ({
        channels: list(sampleChannel()),
        projects: [project("sample-cafe", { storyOptions: seeded.sample.storyOptions })],
      }),
      false,
    ],
    [
      "a project with a topic",
      () => ({
        channels: list(sampleChannel()),
        projects: [project("sample-cafe", { brief: { ...seeded.sample.brief, topic: "กาแฟดริป" } })],
      }),
      false,
    ],
    [
      "a project past its first step",
      () => ({ channels: list(sampleChannel()), projects: [project("sample-cafe", { step: 3 })] }),
      false,
    ],
  ];

  for (const [name, documents, opens] of cases) {
    test(`${name}: ${opens ? "opens" : "stays closed"}`, async () => {
      const { page, problems, stored } = await startPage(await installation(documents()));
      assert.equal(stored.wizard, opens ? "pending" : "done");
      const guide = page.getByRole("dialog", { name: GUIDE });
      if (opens) await guide.waitFor();
      else assert.equal(await guide.count(), 0);
      assert.deepEqual(problems, []);
    });
  }
});

test("the settings row starts a finished guide again from its first chapter", async () => {
  const { page, problems, stored } = await startPage(
    await installation({
      channels: {
        channels: [
          {
            ...structuredClone(seeded.channels.channels[0]),
            id: "ch-own",
            profile: { ...seeded.channels.channels[0].profile, about: "สอนทำอาหารง่าย ๆ" },
          },
        ],
        activeChannelId: "ch-own",
      },
      projects: [],
    }),
  );
  assert.equal(stored.wizard, "done");
  // With the guide finished the sign-in welcome greets a start: answered, it stays away.
  await page.evaluate(() => localStorage.setItem("zorvik.signin.welcomeSeen.v1", "1"));
  await page.goto(page.url().replace(/#.*$/, "#/settings"));
  await page.reload();
  await page.getByRole("button", { name: "เริ่มแนะนำใหม่" }).click();
  const guide = page.getByRole("dialog", { name: GUIDE });
  assert.equal(await guide.locator(".onb-position").textContent(), "1 จาก 5");
  const again = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), PREF);
  assert.deepEqual(
    { wizard: again.wizard, at: again.flow.at, done: again.flow.done, closed: again.flow.closed },
    { wizard: "pending", at: 1, done: [], closed: false },
  );
  assert.deepEqual(problems, []);
});

describe("the tour", () => {
  test("the long-clip tour walks five stops without the finish step; closing it returns to its chapter", async () => {
    const { page, problems } = await startPage(await installation());
    const guide = page.getByRole("dialog", { name: GUIDE });
    await guide.getByRole("button", { name: "ข้ามขั้นนี้" }).click();
    await guide.getByRole("button", { name: "ข้ามขั้นนี้" }).click();
    await guide.getByRole("radio", { name: /ตัดจากคลิปยาว/ }).click();
    await guide.getByRole("button", { name: "เริ่มทัวร์" }).click();
    assert.equal(await guide.count(), 0);

    const card = page.getByRole("dialog", { name: "ทัวร์โปรเจกต์ตัวอย่าง" });
    const steps = [];
    for (let stop = 1; ; stop += 1) {
      await card.getByText(`ทัวร์ · ขั้น ${stop} จาก 5`).waitFor();
      const step = await page.locator(".onb-tour").getAttribute("data-step");
      await page.waitForURL(new RegExp(`#/project/${SAMPLE_PROJECT}/${step}$`));
      // The step's link in the project's navigation is always there to light up.
      await page.locator(".onb-tour__spot").waitFor();
      steps.push(step);
      if (stop === 5) break;
      await card.getByRole("button", { name: "ถัดไป" }).click();
    }
    assert.deepEqual(steps, ["footage", "story", "storyboard", "render", "export"]);
    assert.equal(await card.getByRole("button", { name: "ถัดไป" }).count(), 0);

    await card.getByRole("button", { name: "จบทัวร์" }).click();
    await page.waitForURL(/#\/$/);
    await guide.getByText("4 จาก 5", { exact: true }).waitFor();
    const flow = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)).flow, PREF);
    assert.deepEqual({ done: flow.done, mode: flow.mode }, { done: [3], mode: "longform" });

    // Back to the tour chapter, a tour closed half-way brings the guide back there.
    await guide.getByRole("button", { name: "ย้อนกลับ" }).click();
    await guide.getByRole("button", { name: "เริ่มทัวร์" }).click();
    await card.getByText("ทัวร์ · ขั้น 1 จาก 5").waitFor();
    await card.getByRole("button", { name: "ถัดไป" }).click();
    await card.getByText("ทัวร์ · ขั้น 2 จาก 5").waitFor();
    await page.keyboard.press("Escape");
    await page.waitForURL(/#\/$/);
    await guide.getByText("3 จาก 5", { exact: true }).waitFor();
    assert.deepEqual(problems, []);
  });
});

test("the local agent's setup steps in the guide show one number each, with the wizard's own styles", async () => {
  const { page, problems } = await startPage(await installation());
  const guide = page.getByRole("dialog", { name: GUIDE });
  await guide.getByRole("button", { name: /^Claude/ }).click();
  const steps = guide.locator(".lsw-step");
  await steps.first().waitFor();
  const drawn = await steps.evaluateAll((items) =>
    items.map((item) => {
      const style = getComputedStyle(item);
      return {
        marker: style.display === "list-item" && style.listStyleType !== "none",
        text: item.innerText.trim(),
      };
    }),
  );
  assert.equal(drawn.length, 3);
  for (const [index, step] of drawn.entries()) {
    // The step's own mark (its number, or a tick once done) is its only number.
    assert.equal(step.marker, false, step.text);
    assert.match(step.text, new RegExp(`^(${index + 1}|✓|…|!)\\s*\\D`), step.text);
  }
  assert.deepEqual(problems, []);
});

test("the channel chapter's first page keeps its height as its choices are clicked", async () => {
  const { server } = await installation();
  const context = await browser.newContext({ viewport: { width: 1360, height: 860 } });
  defer(() => context.close());
  await context.addInitScript((key) => {
    localStorage.setItem("zorvik.pref.zv.analytics.asked", "no");
    const flow = { at: 2, page: 0, done: [1], skipped: [], closed: false };
    if (!sessionStorage.getItem("seeded")) {
      sessionStorage.setItem("seeded", "1");
      localStorage.setItem(
        `zorvik.pref.${key}`,
        JSON.stringify({ v: 1, wizard: "pending", coach: false, seen: [], flow }),
      );
    }
  }, "onboarding.v1");
  const page = await context.newPage();
  const problems = collectProblems(page);
  await page.goto(`${server.url}/?testhost=/#/`);
  const guide = page.getByRole("dialog", { name: GUIDE });
  const chips = guide.locator(".onb-question").first().locator(".toggle-chip");
  await chips.first().waitFor();
  const heights = async () =>
    page.evaluate(() =>
      [".onb-box", ".onb-form", ".onb-question"].map((selector) =>
        Math.round(document.querySelector(selector).getBoundingClientRect().height),
      ),
    );
  const before = await heights();
  await chips.first().click();
  await guide.locator(".onb-question").first().locator('[aria-pressed="true"]').first().waitFor();
  assert.deepEqual(await heights(), before);
  await guide.locator(".onb-question").nth(1).locator(".toggle-chip").first().click();
  assert.deepEqual(await heights(), before);
  // A refused "next" says why in the room the page kept for it.
  await guide.locator(".onb-form input").first().fill("");
  await guide.getByRole("button", { name: /^ต่อไป/ }).click();
  await guide.getByRole("alert").filter({ hasText: /\S/ }).waitFor();
  assert.deepEqual(await heights(), before);
  assert.deepEqual(problems, []);
});
