// The font library in the channel style's font picker, in Debian's Chromium against the real back
// end (`zorvik-testhost`): a family that is not on the machine shows the library's picture of it,
// read by the back end from its preview store, in the list's part loaded on demand. The library's
// site is routed to a closed port, so the back end answers from the catalogue it kept.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { createServer } from "node:net";
import { join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { collectProblems } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);
const CHANNEL = "sample-cafe";
const LIBRARY_HOST = "download.zorvik.app:443";

/** A port nothing listens on. */
async function closedPort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

const { server: appServer, context } = await openApp("fontlib", {
  host: async (folder) => {
    const png = join(folder, "preview.png");
    await run("ffmpeg", [
      ...["-v", "error", "-f", "lavfi", "-i", "color=c=red:s=160x28", "-frames:v", "1", png],
    ]);
    const picture = await readFile(png);
    const index = {
      schema: 1,
      generated: "2025-01-01",
      families: [
        {
          family: "Sarun",
          slug: "sarun",
          category: "handwritten",
          thai: true,
          core: false,
          license: { id: "OFL-1.1", file: "sarun/OFL.txt" },
          weights: [
            { weight: 400, file: "sarun/Sarun-Regular.ttf", bytes: 48_000, sha256: "a".repeat(64) },
          ],
          preview: { file: "sarun/preview.png", bytes: picture.length, sha256: sha256(picture) },
        },
      ],
    };
    const port = await closedPort();
    return {
      args: ["--route", `${LIBRARY_HOST}=127.0.0.1:${port}`],
      prepare: async (dataDir) => {
        const fonts = join(dataDir, "fonts");
        await mkdir(join(fonts, "previews", "sarun"), { recursive: true });
        await writeFile(join(fonts, "index.json"), JSON.stringify(index));
        await writeFile(join(fonts, "previews", "sarun", "preview.png"), picture);
      },
    };
  },
  usageAnswered: true,
  recordViolations: true,
});

test("font picker: a library family not on the machine shows the library's picture of it", async () => {
  const page = await context.newPage();
  const problems = collectProblems(page, { consoleErrors: true });
  await page.goto(`${appServer.url}/?testhost=/#/channel/${CHANNEL}/style`);
  await page.getByRole("navigation", { name: "หมวดการตั้งค่าช่อง" }).waitFor();
  await page.getByRole("link", { name: "ตัวหนังสือ" }).first().click();
  await page.getByRole("button", { name: /^ฟอนต์ซับ: / }).click();
  const list = page.getByRole("dialog", { name: "เลือกฟอนต์ซับ" });
  const option = list.getByRole("option").filter({ hasText: "Sarun" });
  await option.scrollIntoViewIfNeeded();
  const image = option.locator("img");
  await image.waitFor();
  assert.match(await image.getAttribute("src"), /^data:image\/png;base64,/);
  // The picture is the stored one, drawn by the browser.
  assert.deepEqual(
    await image.evaluate(async (img) => {
      await img.decode();
      return [img.naturalWidth, img.naturalHeight];
    }),
    [160, 28],
  );
  await option.getByText("โหลดเมื่อใช้ · ", { exact: false }).waitFor();
  assert.deepEqual(await page.evaluate(() => window.__violations), []);
  assert.deepEqual(problems, []);
  await page.close();
});
