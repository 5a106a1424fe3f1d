// Scene animations in Debian's Chromium: the page runtime moves a page to any time and back with
// the same pixels (random numbers and clocks included) and holds a runaway interval to its limit
// per seek; every built-in page runs without errors and keeps its text in the safe area of a tall,
// a 4:5 and a wide frame; and a scene page that a (fake) model writes is made by the toolkit and
// rendered by the real `animation_render` of `zorvik-testhost` into a video that ffprobe reads.
import assert from "node:assert/strict";
import { stat } from "node:fs/promises";
import { join } from "node:path";
import { describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { openAiTextReply } from "./fake_provider.mjs";
import { collectProblems, openPage } from "./harness/app.mjs";
import { fakeProvider, openApp } from "./harness/fixture.mjs";
import { probeMedia } from "./harness/media.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));

const {
  server,
  browser,
  fakes: { provider },
} = await openApp("animation", {
  fakes: { provider: fakeProvider(["api.openai.com"]) },
  page: { vite: join(here, "animation", "vite.config.ts") },
  browser: "plain",
  chromiumFlags: [
    // Chromium re-rasters only what it believes changed, and an antialiased edge that moved by
    // a fraction of a pixel can leave one row of the frame before behind: the picture then
    // depends on the frames drawn earlier, whatever the page does. The runtime's own
    // determinism is what is under test here, so every frame is rastered whole.
    "--disable-partial-raster",
  ],
});

const open = (query = "") => openPage(browser, `${server.url}/${query}`, { ready: true });

const FRAME = { width: 360, height: 640 };

// A page that leans on everything the runtime replaces: random numbers, the clock, a CSS
// animation, an animation frame, a timer, and a drawn character that breathes, blinks and waves.
const RESTLESS = `
<style>
  .dot{position:absolute;width:24px;height:24px;border-radius:50%;background:var(--accent)}
  @keyframes spin{to{transform:rotate(360deg)}}
  .spin{position:absolute;left:40px;top:60px;width:80px;height:20px;background:var(--highlight);animation:spin 2s linear infinite}
  #clock{position:absolute;left:20px;top:20px;font-size:18px}
</style>
<div class="spin"></div><div id="clock"></div>
<script>
  var dots = [];
  for (var i = 0; i < 12; i++) {
    var d = document.createElement("div");
    d.className = "dot";
    document.getElementById("stage").appendChild(d);
    dots.push(d);
  }
  // A timer fires once, at its due time: it draws no random numbers of its own, so every later
  // seek draws the same ones in the same order.
  var late = null;
  setTimeout(function () { late = true; }, 700);
  ZV.timeline(function (t) {
    dots.forEach(function (d, i) {
      d.style.left = (Math.random() * 300) + "px";
      d.style.top = (120 + ZV.rand(i) * 300 + Math.sin(t * 3 + i) * 20) + "px";
    });
    document.getElementById("clock").textContent = String(Date.now() % 100000) + " " + (late === null ? "-" : "late");
    requestAnimationFrame(function (ms) { document.body.dataset.frameMs = String(ms); });
    ZV.pose("pm", "wave", t, 0.5);
    ZV.talk("pm", t, 0.5, 2);
  });
</script>`;

const COUNTER = `
<div id="n">0</div>
<script>
  var n = 0;
  setInterval(function () { n += 1; }, 0);
  ZV.timeline(function () { document.getElementById("n").textContent = String(n); });
</script>`;

async function scenePage(harness, fragment, extra = {}) {
  const document = await harness.evaluate(
    ({ fragment, frame, extra }) => {
      const { animation, defaults } = window.anim;
      const channel = defaults.defaultChannel("c1", "ช่อง", "ช", ["#111111", "#222222"]);
      // The look the generation would give this channel in the info-blue theme.
      const setup = animation.animationSetup({
        context: { channel, project: null },
        line: "",
        durationSec: 4,
        ratio: "9:16",
        projectDir: "",
        themeId: "info-blue",
      });
      return animation.buildDocument({
        source: fragment,
        frame,
        durationSec: 4,
        look: { palette: setup.palette, headWeight: 700, bodyWeight: 400, faces: [] },
        theme: setup.theme,
        set: animation.normalizeSet({
          scene: "none",
          cast: [{ id: "pm", who: "kit", look: 2, role: "PM", x: 70, y: 95, h: 40 }],
        }),
        ...extra,
      });
    },
    { fragment, frame: FRAME, extra },
  );
  const page = await browser.newPage({ viewport: FRAME });
  const problems = collectProblems(page);
  await page.setContent(document);
  const startErrors = await page.evaluate(() => window.__zorvik.ready);
  return { page, problems, startErrors };
}

const seek = (page, t) => page.evaluate((at) => window.__zorvik.seek(at), t);

describe("the animation page runtime", () => {
  test("the same time gives the same pixels, back and forth, with Math.random and Date.now", async () => {
    const { page: harness } = await open();
    const { page, problems, startErrors } = await scenePage(harness, RESTLESS);
    assert.deepEqual(startErrors, []);
    const shot = async (t) => {
      assert.deepEqual(await seek(page, t), []);
      return page.screenshot();
    };
    const first = await shot(1.3);
    const later = await shot(3.1);
    await shot(0.2);
    const again = await shot(1.3);
    assert.ok(first.equals(again), "seeking back to 1.3 s drew a different picture");
    assert.ok(!first.equals(later), "the page did not move between 1.3 s and 3.1 s");
    const state = await page.evaluate(() => ({
      clock: document.getElementById("clock").textContent,
      frameMs: document.body.dataset.frameMs,
      dateNow: Date.now(),
      perfNow: performance.now(),
    }));
    // The fixed epoch, the virtual time and the timer that came due at 0.7 s.
    assert.deepEqual(state, {
      clock: `${(1767225600000 + 1300) % 100000} late`,
      frameMs: "1300",
      dateNow: 1767225601300,
      perfNow: 1300,
    });
    assert.deepEqual(problems, []);
    await page.close();
    await harness.close();
  });

  test("speed 2 shows at 1 s what the page draws at 2 s", async () => {
    const { page: harness } = await open();
    const normal = await scenePage(harness, RESTLESS);
    await seek(normal.page, 2);
    const atTwo = await normal.page.screenshot();
    const fast = await scenePage(harness, RESTLESS, { tweaks: { speed: 2 } });
    await seek(fast.page, 1);
    assert.ok(atTwo.equals(await fast.page.screenshot()), "speed 2 at 1 s differs from 2 s");
    await normal.page.close();
    await fast.page.close();
    await harness.close();
  });

  test("a 0 ms interval runs at most 5000 callbacks per seek; a missing picture hides its slot", async () => {
    const { page: harness } = await open();
    const fragment = COUNTER + '<img id="pic" data-zv-asset="mascot" alt="">';
    const { page, startErrors } = await scenePage(harness, fragment);
    assert.deepEqual(startErrors, []);
    const count = () => page.evaluate(() => Number(document.getElementById("n").textContent));
    const start = await count();
    await seek(page, 20);
    const afterJump = await count();
    assert.equal(afterJump - start, 5000, `${afterJump - start} callbacks in one seek`);
    await seek(page, 20);
    assert.equal((await count()) - afterJump, 5000);
    const hidden = await page.evaluate(
      () => getComputedStyle(document.getElementById("pic")).display,
    );
    assert.equal(hidden, "none");
    await page.close();
    await harness.close();
  });
});

// The built-in pages of one frame, each in the theme it is made for, as complete documents.
async function builtInPages(harness, frame) {
  return await harness.evaluate((frame) => {
    const { animation, defaults } = window.anim;
    const channel = defaults.defaultChannel("c1", "ช่อง", "ช", ["#111111", "#222222"]);
    const ratio =
      frame.width > frame.height ? "16:9" : frame.width * 1.25 === frame.height ? "4:5" : "9:16";
    const wanted = [
      ...Object.entries(animation.RECIPE_EXAMPLES).map(([id, make]) => ({
        name: id,
        preset: "info-blue",
        source: make(),
      })),
      ...animation.SAMPLE_SOURCES.map((s) => ({
        name: s.id,
        preset: "classic",
        source: s.source(),
      })),
      ...animation.styleSamples(frame).map((s) => ({
        name: s.id,
        preset: s.preset,
        source: s.source,
      })),
    ];
    return wanted.map((w) => {
      const setup = animation.animationSetup({
        context: { channel, project: null },
        line: "",
        durationSec: 4,
        ratio,
        projectDir: "",
        themeId: w.preset,
      });
      const set = animation.extractSet(w.source);
      return {
        name: w.name,
        document: animation.buildDocument({
          source: set.source,
          frame,
          durationSec: 4,
          look: { palette: setup.palette, headWeight: 700, bodyWeight: 400, faces: [] },
          theme: setup.theme,
          accents: setup.accents,
          ...(set.value ? { set: set.value } : {}),
        }),
      };
    });
  }, frame);
}

// Texts of the stage that leave the safe area (the subtitles and the hook title sit outside it).
const textOutsideSafeArea = (page) =>
  page.evaluate(() => {
    const { safe, width, height } = window.__zorvik.config;
    const out = [];
    for (const el of document.querySelectorAll("#stage *")) {
      const own = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== "");
      if (!own || getComputedStyle(el).opacity === "0") continue;
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) continue;
      if (
        r.left < safe.x - 2 ||
        r.right > width - safe.x + 2 ||
        r.top < safe.top - 2 ||
        r.bottom > height - safe.bottom + 2
      ) {
        out.push(
          `${el.textContent.trim().slice(0, 30)} @ ${Math.round(r.left)},${Math.round(r.top)}–${Math.round(r.right)},${Math.round(r.bottom)}`,
        );
      }
    }
    return out;
  });

describe("the built-in pages", () => {
  for (const frame of [
    { width: 360, height: 640 },
    { width: 400, height: 500 },
    { width: 640, height: 360 },
  ]) {
    test(`each example and theme sample runs cleanly, seeks back to the same picture and keeps its text in the safe area (${frame.width}×${frame.height})`, async () => {
      const { page: harness } = await open();
      const pages = await builtInPages(harness, frame);
      const faults = [];
      for (const { name, document } of pages) {
        // A page of its own for each: the runtime replaces the window's clocks for good.
        const page = await browser.newPage({ viewport: frame });
        page.on("pageerror", (error) => faults.push(`${name}: ${error.message}`));
        await page.setContent(document);
        const startErrors = await page.evaluate(() => window.__zorvik.ready);
        const end = await seek(page, 3.9);
        const held = await page.screenshot();
        const outside = await textOutsideSafeArea(page);
        await seek(page, 0.4);
        await seek(page, 3.9);
        const again = await page.screenshot();
        if (startErrors.length > 0 || end.length > 0)
          faults.push(`${name}: ${[...startErrors, ...end]}`);
        if (outside.length > 0)
          faults.push(`${name}: text outside the safe area: ${outside.join("; ")}`);
        if (!held.equals(again)) faults.push(`${name}: another picture after seeking back`);
        await page.close();
      }
      assert.deepEqual(faults, []);
      await harness.close();
    });
  }
});

describe("a scene animation made by the toolkit and rendered by the back end", () => {
  test("the model's page becomes an MP4 of the scene's size and length", async () => {
    const fragment = [
      '<script type="application/json" data-zv-concept>{"concepts":[{"title":"ตัวเลขวิ่ง","metaphor":"มาตรวัด","layout":"กลางจอ","motion":"นับขึ้น"}],"pick":1}</script>',
      '<div class="zv-safe" style="align-items:center;justify-content:center"><h1 id="n" style="font-size:calc(var(--u)*14)">0</h1><p data-zv-edit="label">ดูคลิปสั้นทุกวัน</p></div>',
      "<script>ZV.timeline(function(t){ document.getElementById('n').textContent = ZV.count(t, 0, 1, 73, {suffix:'%'}); ZV.enter('p', t, 0.3); });</script>",
    ].join("\n");
    const asked = [];
    provider.answerWith((request) => {
      if (request.url !== "/v1/responses") return { status: 404, body: "" };
      const body = JSON.parse(request.body);
      asked.push(request.body);
      return openAiTextReply("```html\n" + fragment + "\n```", { stream: body.stream === true });
    });
    const { page, problems } = await open("?testhost=/");
    const made = await page.evaluate(async () => {
      const { bridge, animation, defaults } = window.anim;
      await bridge.secretSet("key.openai", "sk-animation-0123");
      await bridge.aiSetBrain("openai");
      await bridge.aiSetMode("custom");
      const projectDir = await bridge.storeProjectDir("animation-e2e");
      const channel = defaults.defaultChannel("c1", "ช่อง", "ช", ["#111111", "#222222"]);
      const stages = [];
      const result = await animation.makeAnimation(
        {
          context: { channel, project: null },
          line: "คนไทย 73 เปอร์เซ็นต์ดูคลิปสั้นทุกวัน",
          durationSec: 1.5,
          ratio: "9:16",
          projectDir,
        },
        { onStage: (stage) => stages.push(stage) },
      );
      const stored = await bridge.readAnimationSource(projectDir, result.video.htmlRelPath);
      return {
        video: result.video,
        fallback: result.draft.fallback,
        concept: animation.conceptLine(result.draft.concept),
        stages: [...new Set(stages)],
        stored,
      };
    });
    assert.equal(made.fallback, false);
    assert.equal(made.concept, "ตัวเลขวิ่ง — กลางจอ · นับขึ้น");
    assert.deepEqual(made.stages, ["ai", "render"]);
    assert.match(made.stored, /data-zv-concept/);
    assert.equal(asked.length, 1);
    assert.match(asked[0], /Narration line of THIS scene \(animate this\): คนไทย 73/);
    const probe = await probeMedia(made.video.path);
    assert.equal(probe.width, 1080);
    assert.equal(probe.height, 1920);
    assert.ok(Math.abs(probe.duration - 1.5) < 0.1, `duration ${probe.duration}`);
    assert.equal(made.video.size, (await stat(made.video.path)).size);
    assert.deepEqual(problems, []);
    await page.close();
  });
});
