// The channel's animation look on its style screen, in Debian's Chromium against the real back
// end (`zorvik-testhost`): a mascot picture with a background is stored in the channel's folder,
// its background removed on the machine, and the cast the scene pages read names the result; a
// style file is imported, then exported to the path a save dialog gave. The shell's file dialogs
// are answered by the test as a user would (`--test-dialogs`).
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, test } from "node:test";
import { promisify } from "node:util";
import { recordDialogs } from "./testhost_process.mjs";
import { collectProblems, waitFor } from "./harness/app.mjs";
import { openApp } from "./harness/fixture.mjs";

const run = promisify(execFile);

const { folder, testhost, server, context } = await openApp("animtheme", {
  host: { args: ["--test-dialogs"] },
  // A creator who has answered the usage question on an earlier start: it would come up over
  // the screen at any moment.
  usageAnswered: true,
});

/** The stored style of a channel, once `done` holds for it (the store saves shortly after). */
function storedStyle(channelId, done) {
  return waitFor(
    async () => {
      const envelope = await testhost.invoke("store_read_channels");
      const data = envelope?.data;
      const channels = Array.isArray(data) ? data : (data?.channels ?? []);
      return channels.find((c) => c.id === channelId)?.style;
    },
    (style) => !!style && done(style),
  );
}

async function openStyle() {
  const page = await context.newPage();
  const problems = collectProblems(page);
  await page.goto(`${server.url}/?testhost=/#/`);
  const link = page.locator('a[href^="#/channel/"]').first();
  await link.waitFor();
  const channelId = decodeURIComponent((await link.getAttribute("href")).split("/")[2]);
  await page.evaluate(
    (id) => (location.hash = `#/channel/${encodeURIComponent(id)}/style?section=visual`),
    channelId,
  );
  await page.getByRole("heading", { name: "ตัวละครของช่อง", exact: true }).waitFor();
  return { page, channelId, problems };
}

const notice = (page, text) => page.getByRole("status").filter({ hasText: text });

describe("the channel's cast", () => {
  test("a mascot picture with a background is stored, cleared on the machine and read back", async () => {
    const picture = join(folder, "pictures", "น้องก้อน.png");
    await mkdir(join(folder, "pictures"), { recursive: true });
    // An opaque picture: a blue block on a flat white background.
    await run("ffmpeg", [
      "-v",
      "error",
      "-f",
      "lavfi",
      "-i",
      "color=c=white:s=160x160",
      "-vf",
      "drawbox=x=50:y=40:w=60:h=80:color=0x2563EB:t=fill",
      "-frames:v",
      "1",
      "-pix_fmt",
      "rgb24",
      picture,
    ]);
    const { page, channelId, problems } = await openStyle();
    const asked = await recordDialogs(page);

    await testhost.answerDialog("open", picture);
    await page.getByRole("button", { name: "เพิ่มมาสคอต" }).click();
    await notice(page, 'รูปนี้มีพื้นหลัง กด "ตัดพื้นหลัง" ใต้รูปเพื่อทำพื้นใสในเครื่องนี้').waitFor();
    assert.deepEqual(asked, [
      {
        title: "เลือกรูปมาสคอต (PNG พื้นใส ท่าปกติ)",
        multiple: false,
        filters: [{ name: "รูปภาพ", extensions: ["png", "jpg", "webp", "svg"] }],
      },
    ]);
    const mascot = page.locator('[data-mascot="m1"]');
    assert.equal(await mascot.getByRole("textbox", { name: "ชื่อมาสคอต" }).inputValue(), "น้องก้อน");
    // The stored picture is shown from the channel's folder.
    await mascot
      .getByRole("button", { name: "เปลี่ยนรูปท่า ปกติ" })
      .locator('img[src^="data:image/png"]')
      .waitFor();
    const opaque = await storedStyle(channelId, (s) => s.animationCast?.mascots?.length === 1);
    const stored = opaque.animationCast.mascots[0].poses.normal;
    assert.equal(stored.opaque, true);
    assert.ok(stored.path.startsWith(testhost.dataDir), stored.path);

    await mascot.getByRole("button", { name: "ตัดพื้นหลัง" }).click();
    await notice(page, "ตัดพื้นหลังในเครื่องนี้เรียบร้อย").waitFor();
    assert.equal(await mascot.getByRole("button", { name: "ตัดพื้นหลัง" }).count(), 0);
    const cleared = await storedStyle(
      channelId,
      (s) => s.animationCast?.mascots?.[0]?.poses?.normal?.path !== stored.path,
    );
    const normal = cleared.animationCast.mascots[0].poses.normal;
    assert.equal(normal.opaque, undefined);
    assert.notEqual(normal.path, stored.path);
    // The cleared picture is a PNG with see-through corners.
    const { stdout } = await run("ffprobe", [
      "-v",
      "error",
      "-show_entries",
      "stream=pix_fmt",
      "-of",
      "csv=p=0",
      normal.path,
    ]);
    assert.match(stdout.trim(), /a/, `pixel format ${stdout}`);
    assert.deepEqual(cleared.animationCast.use, undefined);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

/** Whether `text` is drawn whole inside the control (its padding, and a select's arrow, aside). */
function fitsInside(element, text) {
  const style = getComputedStyle(element);
  const ctx = document.createElement("canvas").getContext("2d");
  ctx.font = style.font;
  const arrow = element.tagName === "SELECT" ? 20 : 0;
  const room =
    element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - arrow;
  return ctx.measureText(text).width <= room;
}

describe("the visual section at 1280 px", () => {
  test("cast look names and the cover gallery's search hint are shown whole", async () => {
    const { page, problems } = await openStyle();
    await page.setViewportSize({ width: 1280, height: 800 });
    const looks = page.getByRole("combobox", { name: "หน้าตา" });
    await looks.first().waitFor();
    // Every member's select is wide enough for the longest look, whichever is chosen.
    const cut = await looks.evaluateAll((selects, fits) => {
      const fitsInside = new Function(`return ${fits}`)();
      return selects.flatMap((select) =>
        [...select.options].map((o) => o.text).filter((name) => !fitsInside(select, name)),
      );
    }, fitsInside.toString());
    assert.deepEqual(cut, []);

    await page.getByRole("button", { name: /^(เลือก|เปลี่ยน)แบบปก \(\d+ แบบ\)$/ }).click();
    const search = page.getByRole("searchbox", { name: "ค้นหาแบบ เช่น ข่าว, สติกเกอร์" });
    await search.waitFor();
    const whole = await search.evaluate(
      (input, fits) => new Function(`return ${fits}`)()(input, input.placeholder),
      fitsInside.toString(),
    );
    assert.equal(whole, true);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

const SOURCE =
  '<div class="zv-safe"><h1 data-zv-edit="title">สวัสดี</h1></div>\n<style>@keyframes pop{from{opacity:0}to{opacity:1}}h1{animation:pop 1s}</style>';

describe("saved animation styles", () => {
  test("a style file is imported first, refused when unsafe, and exported where the save dialog says", async () => {
    const files = join(folder, "styles");
    await mkdir(files, { recursive: true });
    const styleFile = (name, source) =>
      JSON.stringify(
        {
          kind: "zorvik-animation-style",
          version: 1,
          name,
          source,
          thumbnail: "",
          prompt: "ตามแบบ",
        },
        null,
        2,
      );
    await writeFile(join(files, "in.json"), styleFile("การ์ด/ฟ้า:1", SOURCE));
    await writeFile(
      join(files, "bad.json"),
      styleFile("แอบส่ง", `${SOURCE}<script>fetch("x")</script>`),
    );
    const { page, channelId, problems } = await openStyle();
    const asked = await recordDialogs(page);
    await page.getByText("ยังไม่มี", { exact: true }).waitFor();

    await testhost.answerDialog("open", join(files, "in.json"));
    await page.getByRole("button", { name: "นำเข้าสไตล์จากไฟล์" }).click();
    await notice(page, 'นำเข้าสไตล์ "การ์ด/ฟ้า:1" แล้ว').waitFor();
    await testhost.answerDialog("open", join(files, "bad.json"));
    await page.getByRole("button", { name: "นำเข้าสไตล์จากไฟล์" }).click();
    await notice(page, "สไตล์นี้มีโค้ดที่ไม่ปลอดภัย ใช้ไม่ได้ (fetch() is not allowed (no network))").waitFor();
    assert.equal(await page.locator("[data-style]").count(), 1);

    const out = join(files, "ส่งออก.zorvik-style.json");
    await testhost.answerDialog("save", out);
    await page.getByRole("button", { name: "ส่งออก", exact: true }).click();
    await notice(page, "ส่งออกสไตล์แล้ว").waitFor();
    const filter = [{ name: "สไตล์แอนิเมชัน Zorvik", extensions: ["json"] }];
    assert.deepEqual(asked, [
      { title: "นำเข้าสไตล์แอนิเมชัน", filters: filter },
      { title: "นำเข้าสไตล์แอนิเมชัน", filters: filter },
      { title: "ส่งออกสไตล์แอนิเมชัน", defaultPath: "การ์ด-ฟ้า-1.zorvik-style.json", filters: filter },
    ]);
    assert.deepEqual(JSON.parse(await readFile(out, "utf8")), {
      kind: "zorvik-animation-style",
      version: 1,
      name: "การ์ด/ฟ้า:1",
      source: SOURCE,
      thumbnail: "",
      prompt: "ตามแบบ",
    });
    const style = await storedStyle(channelId, (s) => s.animationStyles?.length === 1);
    assert.match(style.animationStyles[0].id, /^st-[0-9a-z]+$/);
    assert.equal(style.animationStyles[0].source, SOURCE);
    assert.deepEqual(problems, []);
    await page.close();
  });
});
