// The page's text is drawn with the faces the page carries, not with whatever the machine has:
// a machine without a Thai font (a fresh Debian) would otherwise show every Thai letter as a box.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { readdir } from "node:fs/promises";
import { join } from "node:path";
import { describe, test } from "node:test";
import { promisify } from "node:util";
import { distDir } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);
const HEADING = "วันนี้จะทำคลิปเรื่องอะไรดีครับ";
const ELEMENT_NODE = 1;
const TEXT_NODE = 3;

const { server, browser } = await openApp("fonts", {
  host: false,
  browser: "plain",
});

async function openHome() {
  const page = await browser.newPage({ viewport: { width: 1360, height: 860 } });
  const failed = [];
  page.on("response", (response) => {
    if (response.status() >= 400) failed.push(`${response.status()} ${response.url()}`);
  });
  await page.goto(`${server.url}/#/`);
  await page.getByRole("heading", { name: HEADING }).waitFor();
  await page.evaluate(() => document.fonts.ready);
  return { page, failed };
}

// The fonts the browser really drew each element's own text with, for every element of the page
// that has text of its own (Chromium's record of the faces used, not what the style asks for).
async function drawnFonts(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("DOM.enable");
  await cdp.send("CSS.enable");
  const { root } = await cdp.send("DOM.getDocument", { depth: -1 });
  const drawn = [];
  async function visit(node) {
    const ownText = (node.children ?? [])
      .filter((child) => child.nodeType === TEXT_NODE && child.nodeValue.trim() !== "")
      .map((child) => child.nodeValue.trim())
      .join(" ");
    if (node.nodeType === ELEMENT_NODE && ownText && !["SCRIPT", "STYLE"].includes(node.nodeName)) {
      // The screen goes on drawing what it reads (the AI's state, the navigation's parts): a
      // node replaced since the snapshot is no longer on the page and draws nothing.
      const answer = await cdp
        .send("CSS.getPlatformFontsForNode", { nodeId: node.nodeId })
        .catch((error) => {
          if (/Could not find node/.test(error.message)) return { fonts: [] };
          throw error;
        });
      if (answer.fonts.length > 0) drawn.push({ text: ownText, fonts: answer.fonts });
    }
    for (const child of node.children ?? []) await visit(child);
  }
  await visit(root);
  await cdp.detach();
  return drawn;
}
describe("web fonts", () => {
  test("a Thai heading is drawn with a face that ships inside the page", async () => {
    const { page, failed } = await openHome();
    const heading = page.getByRole("heading", { name: HEADING });
    const family = await heading.evaluate((element) => getComputedStyle(element).fontFamily);
    assert.match(family, /^"?Noto Sans Thai"?,/);

    const faces = await page.evaluate(async () => {
      const loaded = await document.fonts.load("16px 'Noto Sans Thai'", "ก");
      return {
        loaded: loaded.map((face) => `${face.family} ${face.weight} ${face.status}`),
        ready: document.fonts.check("16px 'Noto Sans Thai'", "ก"),
      };
    });
    assert.deepEqual(faces, { loaded: ["Noto Sans Thai 400 loaded"], ready: true });

    const [drawn] = (await drawnFonts(page)).filter(({ text }) => text === HEADING);
    assert.deepEqual(
      drawn.fonts.map(({ familyName, isCustomFont }) => ({ familyName, isCustomFont })),
      [{ familyName: "Noto Sans Thai", isCustomFont: true }],
    );
    assert.deepEqual(failed, []);
    await page.close();
  });

  test("no text of the home screen falls back to a font of the machine", async () => {
    const { page, failed } = await openHome();
    const drawn = await drawnFonts(page);
    assert.ok(
      drawn.some(({ text }) => /[\u0E00-\u0E7F]/.test(text)),
      "the screen has Thai text",
    );
    const fallbacks = drawn.flatMap(({ text, fonts }) =>
      fonts.filter((font) => !font.isCustomFont).map((font) => `${font.familyName}: ${text}`),
    );
    assert.deepEqual(fallbacks, []);
    // For a person to look at: ZORVIK_SCREENSHOT_DIR=folder keeps the screen as a picture.
    if (process.env.ZORVIK_SCREENSHOT_DIR) {
      await page.screenshot({ path: join(process.env.ZORVIK_SCREENSHOT_DIR, "home-fonts.png") });
    }
    assert.deepEqual(failed, []);
    await page.close();
  });

  test("the loading line is drawn before any script runs, with no font at all", async () => {
    // No script: what the window shows from the first document alone.
    const context = await browser.newContext({ javaScriptEnabled: false });
    const page = await context.newPage();
    await page.goto(`${server.url}/#/`);
    const line = page.getByRole("status");
    assert.equal((await line.textContent()).trim(), "กำลังโหลด…");
    // Its letters are outlines: one path per glyph (SARA AM is shaped as two), on screen.
    const drawn = await line.evaluate((element) => {
      const svg = element.querySelector("svg");
      const box = svg.getBoundingClientRect();
      return { paths: svg.querySelectorAll("path").length, width: box.width, height: box.height };
    });
    assert.ok(drawn.paths >= Array.from("กำลังโหลด…").length - 2, JSON.stringify(drawn));
    assert.ok(drawn.width > 60 && drawn.height > 16, JSON.stringify(drawn));
    await context.close();
  });

  test("the build carries only the Thai and Latin subsets and the one emoji face, as woff2", async () => {
    const fonts = (await readdir(join(distDir, "assets"))).filter((name) =>
      /\.(woff2?|ttf|otf)$/.test(name),
    );
    assert.ok(fonts.length > 0);
    const emoji = fonts.filter((name) => /^twemoji-[\w-]{8}\.woff2$/.test(name));
    assert.equal(emoji.length, 1);
    const strays = fonts.filter(
      (name) => !emoji.includes(name) && !/-(thai|latin)-\d00-normal-[\w-]{8}\.woff2$/.test(name),
    );
    assert.deepEqual(strays, []);
    assert.ok(fonts.some((name) => name.startsWith("noto-sans-thai-thai-400-normal-")));
  });

  test("emoji in the page's text are drawn in colour with the face the page carries", async () => {
    // The machine has no emoji font of its own: only the page's face can draw them.
    const { stdout } = await run("fc-list", [":", "family"]);
    assert.deepEqual(
      stdout.split("\n").filter((family) => /emoji/i.test(family)),
      [],
    );
    const { page, failed } = await openHome();
    // The one-click card's button, and a play button's sign, in the page's own text styles.
    const ready = await page.evaluate(async () => {
      for (const [id, text] of [
        ["emoji-text", "Rorov Magic ✨ ทำคลิปให้เลย"],
        ["emoji-sign", "▶"],
      ]) {
        const line = document.createElement("p");
        line.id = id;
        line.textContent = text;
        document.body.append(line);
      }
      await document.fonts.ready;
      return document.fonts.check("16px 'ZV Emoji In Text'", "✨");
    });
    assert.equal(ready, true, "the emoji face has loaded for the text");
    const drawn = await drawnFonts(page);
    const fontsOf = (text) =>
      drawn
        .find((entry) => entry.text === text)
        ?.fonts.map(
          ({ familyName, isCustomFont }) => `${familyName}${isCustomFont ? "" : " (machine)"}`,
        )
        .sort();
    // "Twemoji Mozilla" is the face's own name for itself.
    assert.deepEqual(fontsOf("Rorov Magic ✨ ทำคลิปให้เลย"), ["Noto Sans Thai", "Twemoji Mozilla"]);
    // A sign that text draws as text by default keeps the look of the text around it.
    assert.ok(!fontsOf("▶").includes("Twemoji Mozilla"), fontsOf("▶").join(", "));
    assert.deepEqual(failed, []);
    await page.close();
  });
});
