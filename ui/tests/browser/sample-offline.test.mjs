// The sample project of a first start that could fetch none of its files (a page built without
// the sample's manifest, as a machine with no network ends up), in Debian's Chromium against the
// real back end (`zorvik-testhost`): its pages show only what its folder holds. The export step
// offers no MP4 of a render that was never fetched, and no picture of the sample's steps is a
// broken one.
import assert from "node:assert/strict";
import { readdir } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { openPage } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const PROJECT = "sample-cafe-project";
const app = await openApp("sample-offline", { usageAnswered: true });

/** Every picture drawn in the main area loaded, none broken. */
async function noBrokenPictures(page) {
  const broken = await page.locator("#main img").evaluateAll((images) =>
    Promise.all(
      images.map((image) =>
        image.hidden
          ? null
          : image.complete
            ? image.naturalWidth > 0
              ? null
              : image.getAttribute("src")
            : new Promise((resolve) => {
                image.addEventListener("load", () => resolve(null), { once: true });
                image.addEventListener("error", () => resolve(image.getAttribute("src")), {
                  once: true,
                });
              }),
      ),
    ).then((sources) => sources.filter((source) => source !== null)),
  );
  assert.deepEqual(broken, []);
}

test("the sample's export offers no render it does not hold", async () => {
  const { page, problems } = await openPage(app.context, `${app.server.url}/?testhost=/#/`, {
    consoleErrors: true,
  });
  await page.getByRole("button", { name: "มีฟุตเทจแล้ว" }).waitFor();
  await page.goto(`${app.server.url}/?testhost=/#/project/${PROJECT}/export`);
  const main = page.locator("#main");
  // The step asks for the render first, as for any clip not yet rendered.
  await main.getByText("ยังทำขั้นนี้ไม่ได้").waitFor();
  assert.equal(await main.getByRole("button", { name: "บันทึก MP4" }).count(), 0);
  assert.doesNotMatch(await main.innerText(), /0\.0 MB/);
  await noBrokenPictures(page);

  await page.goto(`${app.server.url}/?testhost=/#/project/${PROJECT}/finish`);
  const image = main.locator("img.vo-player__image");
  await image.waitFor({ state: "attached" });
  // The scene's picture, never fetched, is taken away rather than drawn broken.
  await page.waitForFunction(() => {
    const picture = document.querySelector("img.vo-player__image");
    return picture?.getAttribute("src") && picture.complete && picture.dataset.broken !== undefined;
  });
  await noBrokenPictures(page);

  const folder = join(app.testhost.dataDir, "projects", PROJECT);
  // What the pages showed was all there is: nothing of the sample was fetched.
  assert.ok(!(await readdir(folder)).includes("sample"));
  assert.deepEqual(problems, []);
});
