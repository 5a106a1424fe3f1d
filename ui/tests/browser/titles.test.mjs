// A channel's title template in Debian's Chromium against the real back end (`zorvik-testhost`):
// a decorated template recoloured by the name of its colour slot, seen in the channel's cover
// preview and in `channels.json`; and the cover designer's tall stage kept inside its dialog.
import assert from "node:assert/strict";
import { readdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, test } from "node:test";
import { openPage, waitFor } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const CHANNEL = "sample-cafe";
const GREEN = [0x10, 0xb9, 0x81];

const { testhost, server: appServer, context } = await openApp("titles", { usageAnswered: true });

async function findFile(dir, name) {
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isFile() && entry.name === name) return path;
    if (entry.isDirectory()) {
      const found = await findFile(path, name);
      if (found) return found;
    }
  }
  return null;
}

/** The channel as `channels.json` holds it once `done` says so (the store saves 600 ms later). */
function savedChannel(done) {
  return waitFor(
    async () => {
      const file = await findFile(testhost.dataDir, "channels.json");
      if (!file) return undefined;
      try {
        const envelope = JSON.parse(await readFile(file, "utf8"));
        return envelope.data.channels.find((c) => c.id === CHANNEL);
      } catch {
        return undefined; // Being written.
      }
    },
    (channel) => !!channel && done(channel),
  );
}

/** In the page: whether at least `least` pixels of the canvas named `label` are near `rgb`. */
function enoughNear([label, rgb, least]) {
  const canvas = document.querySelector(`canvas[aria-label="${label}"]`);
  const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  let n = 0;
  for (let i = 0; i < data.length; i += 4) {
    const near = [0, 1, 2].every((c) => Math.abs(data[i + c] - rgb[c]) <= 6);
    if (near && ++n >= least) return true;
  }
  return false;
}

async function openCoverCard() {
  const opened = await openPage(
    context,
    `${appServer.url}/?testhost=/#/channel/${CHANNEL}/style?section=visual&card=cover`,
    { consoleErrors: true },
  );
  await opened.page.getByRole("button", { name: /^(เลือกแบบปก|เปลี่ยนแบบปก) \(29 แบบ\)$/ }).click();
  const gallery = opened.page.getByRole("dialog", { name: "เลือกแบบปก", exact: true });
  await gallery.getByRole("button", { name: "แบ่งสองสี", exact: true }).click();
  await gallery.waitFor({ state: "detached" });
  return opened;
}

describe("a decorated title template's colours", () => {
  test("are listed by slot, and a recoloured box shows in the preview and is saved", async () => {
    const { page, problems } = await openCoverCard();
    const stored = await savedChannel((c) => c.style.cover?.preset === "split2");
    assert.equal(stored.style.cover.preset, "split2");

    await page.getByText("สีส่วนตกแต่งของแบบ", { exact: true }).click();
    const slots = page.locator("details.cover-slots [role=group]");
    assert.deepEqual(await slots.evaluateAll((groups) => groups.map((g) => g.ariaLabel)), [
      "กล่องบรรทัด 1",
      "กล่องบรรทัด 2",
      "สีคำเด่นที่ 2",
    ]);
    // Each chip shows its colour in a dot, and the chips of a slot sit side by side.
    const first = page.getByRole("group", { name: "กล่องบรรทัด 1", exact: true });
    const chips = await first.locator("button").evaluateAll((buttons) =>
      buttons.map((button) => {
        const dot = button.querySelector(".swatch-dot");
        const box = dot?.getBoundingClientRect();
        return {
          top: button.getBoundingClientRect().top,
          width: button.getBoundingClientRect().width,
          dot: dot ? getComputedStyle(dot).backgroundColor : null,
          dotSize: box ? Math.round(box.width) : 0,
        };
      }),
    );
    assert.ok(chips.length >= 2, "the slot offers chips");
    for (const chip of chips) {
      assert.ok(chip.dot && chip.dot !== "rgba(0, 0, 0, 0)", `a dot of colour: ${chip.dot}`);
      assert.ok(chip.dotSize >= 10, `a dot to see: ${chip.dotSize} px`);
    }
    const slotWidth = (await first.boundingBox()).width;
    assert.ok(chips[0].width < slotWidth / 2, "a chip is not as wide as its slot");
    assert.equal(chips[1].top, chips[0].top, "the first two chips share a row");
    await page
      .getByRole("group", { name: "กล่องบรรทัด 1", exact: true })
      .getByLabel("กล่องบรรทัด 1 · สีอื่น", { exact: true })
      .fill("#10b981");
    // The full-width box of line 1 is drawn green across the channel's preview.
    await page.waitForFunction(enoughNear, ["ตัวอย่างปกของช่อง", GREEN, 5000]);
    const saved = await savedChannel(
      (c) => c.style.cover?.look?.fx?.line1?.box?.color === "#10B981",
    );
    assert.equal(saved.style.cover.look.fx.line1.box.color, "#10B981");
    // The other box keeps its colour.
    assert.equal(
      saved.style.cover.look.fx.line2.box.color,
      stored.style.cover.look.fx.line2.box.color,
    );
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe("the cover designer", () => {
  for (const [width, height] of [
    [1280, 800],
    [1920, 1080],
  ]) {
    test(`keeps its 9:16 stage inside the dialog at ${width}×${height}`, async () => {
      const { page, problems } = await openCoverCard();
      await page.setViewportSize({ width, height });
      await page.getByRole("button", { name: "ออกแบบเอง / ปรับทุกชิ้น", exact: true }).click();
      const dialog = page.getByRole("dialog", { name: "ออกแบบปกเอง" });
      const stage = dialog.getByRole("application", { name: "พื้นที่ออกแบบปก" });
      await stage.waitFor();
      const box = await stage.evaluate((el) => {
        const body = el.closest(".ov-body");
        const panel = el.closest(".ov-panel");
        const rect = (e) => {
          const r = e.getBoundingClientRect();
          return { top: r.top, bottom: r.bottom, width: r.width, height: r.height };
        };
        return { stage: rect(el), body: rect(body), panel: rect(panel), scroll: body.scrollTop };
      });
      assert.equal(box.scroll, 0);
      assert.ok(box.panel.bottom <= height, `dialog ends at ${box.panel.bottom}`);
      assert.ok(box.stage.top >= box.body.top, `stage starts at ${box.stage.top}`);
      assert.ok(
        box.stage.bottom <= box.body.bottom,
        `stage ends at ${box.stage.bottom}, the dialog's body at ${box.body.bottom}`,
      );
      assert.ok(Math.abs(box.stage.width / box.stage.height - 9 / 16) < 0.01);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }
});
