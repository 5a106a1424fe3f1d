// The brand kit section of the channel style screen end to end: the built page in Debian's
// Chromium, served with the page's content security policy, against the real back end
// (`zorvik-testhost`). A PDF brandbook is dropped onto the section (the web view's drop event,
// sent through the host's test hook), copied into the channel's kit folder and read in the page
// by pdf.js; the AI reads its rules over real TLS from a fake of OpenAI's API; a brand web site
// under a public-looking name (--route, --resolve) is read through the back end's
// guarded fetch (over TLS to a loopback server that a test authority vouches for), its logo
// kept in the kit; a Word guide picked in the file dialog is read by the back end.
import assert from "node:assert/strict";
import { copyFile, readdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { crc32, deflateSync } from "node:zlib";
import { openAiTextReply } from "./fake_provider.mjs";
import { recordDialogs } from "./testhost_process.mjs";
import { collectProblems, WORK } from "./harness/app.mjs";
import { fakeProvider, openApp } from "./harness/fixture.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const FIXTURES = join(here, "..", "..", "src", "lib", "brandkit", "fixtures");
const SITE_HOST = "brand.example";
// A documentation address: it passes the back end's guard against local networks.
const SITE_ADDRESS = "203.0.113.50";

/** A PNG of `size`² pixels in one colour (alpha included), written by hand. */
function png(size, [r, g, b, a]) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(4);
    head.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([head, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array(size).fill([r, g, b, a]).flat())]);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(Buffer.concat(Array(size).fill(row)))),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

/** A ZIP file of stored (uncompressed) entries, as an office document is packed. */
function zip(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, text] of Object.entries(entries)) {
    const data = Buffer.from(text, "utf8");
    const file = Buffer.from(name, "utf8");
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0);
    head.writeUInt16LE(20, 4);
    head.writeUInt32LE(crc32(data), 14);
    head.writeUInt32LE(data.length, 18);
    head.writeUInt32LE(data.length, 22);
    head.writeUInt16LE(file.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt32LE(crc32(data), 16);
    central.writeUInt32LE(data.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(file.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(head, file, data);
    centrals.push(central, file);
    offset += head.length + file.length + data.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(centrals.length / 2, 8);
  end.writeUInt16LE(centrals.length / 2, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

// A Word brand guide: its text, and a theme of its own (colours and fonts).
const GUIDE = zip({
  "[Content_Types].xml": "<Types/>",
  "word/document.xml":
    '<?xml version="1.0"?><w:document xmlns:w="w"><w:body><w:p><w:r><w:t>คู่มือแบรนด์ Acme: น้ำเสียงเป็นกันเอง</w:t></w:r></w:p></w:body></w:document>',
  "word/theme/theme1.xml":
    '<a:theme xmlns:a="a"><a:themeElements><a:clrScheme name="Acme"><a:dk1><a:srgbClr val="000000"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1><a:accent1><a:srgbClr val="7C3AED"/></a:accent1><a:accent2><a:srgbClr val="DB2777"/></a:accent2></a:clrScheme><a:fontScheme name="f"><a:majorFont><a:latin typeface="Poppins"/></a:majorFont><a:minorFont><a:latin typeface="Sarabun"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>',
});

// A Word brandbook as people write one: a heading per colour role, a colour's own name beside
// its code, and a line of description under a heading that mentions the other role.
const paragraph = (text) => `<w:p><w:r><w:t>${text}</w:t></w:r></w:p>`;
const COLOUR_GUIDE = zip({
  "[Content_Types].xml": "<Types/>",
  "word/document.xml": `<?xml version="1.0"?><w:document xmlns:w="w"><w:body>${[
    "สีของแบรนด์",
    "สีหลัก",
    "Ocean Blue #1E40AF",
    "สีรอง",
    "ใช้คู่กับสีหลักในปุ่มและไอคอน",
    "#F59E0B",
  ]
    .map(paragraph)
    .join("")}</w:body></w:document>`,
});

// The brand's page: a theme colour, a style sheet, a declared logo, and an inline logo in the
// header whose script and onload would mark the page if they ever ran.
const PAGE = `<!doctype html>
<html><head><meta charset="utf-8"><title>Acme Coffee</title>
<meta name="theme-color" content="#0F766E">
<link rel="stylesheet" href="/site.css">
<script type="application/ld+json">{"@type":"Organization","logo":"https://${SITE_HOST}/logo.png"}</script>
</head><body>
<header><a class="brand" href="/"><svg viewBox="0 0 10 10" onload="window.__svgRan = 1"><script>window.__svgRan = 2</script><rect width="10" height="10" fill="#0F766E"/></svg></a></header>
<h1>กาแฟคั่วสดทุกเช้า</h1><p>เป็นกันเอง ชัดเจน</p>
</body></html>`;
const CSS =
  ":root { --brand-primary: #0F766E; --brand-accent: #F59E0B; } h1 { font-family: 'Prompt', sans-serif; color: var(--brand-primary); } a { color: #F59E0B; }";

const SITE_FILES = {
  "/": ["text/html; charset=utf-8", PAGE],
  "/site.css": ["text/css", CSS],
  "/logo.png": ["image/png", png(48, [15, 118, 110, 0])],
};

const siteRequests = [];
let page;
let problems;
let channelId;

/** The model's replies, taken in turn. */
let replies = [];

const panel = () => page.getByRole("region", { name: "Brand kit / CI" });

async function storedChannel() {
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const stored = await testhost.invoke("store_read_channels");
  const channels = stored.data?.channels ?? stored.data;
  return (Array.isArray(channels) ? channels : []).find((c) => c.id === channelId);
}

async function kitFiles() {
  return readdir(join(testhost.dataDir, "channels", channelId, "brandkit")).catch(() => []);
}

const {
  folder,
  testhost,
  server: appServer,
  context,
  fakes: { provider },
} = await openApp("brandkit", {
  usageAnswered: true,
  // One server over real TLS for the AI's API and the brand's site, told apart by the host.
  fakes: { provider: fakeProvider(["api.openai.com", SITE_HOST]) },
  host: { args: ["--test-emit", "--test-dialogs", "--resolve", `${SITE_HOST}=${SITE_ADDRESS}`] },
  recordViolations: true,
});
provider.answerWith((request) => {
  if (request.headers.host?.startsWith(SITE_HOST)) {
    siteRequests.push(request.url);
    const file = SITE_FILES[request.url];
    return file
      ? { status: 200, headers: { "content-type": file[0] }, body: file[1] }
      : { status: 404, body: "" };
  }
  if (request.url !== "/v1/responses") return { status: 404, body: "" };
  const body = JSON.parse(request.body);
  const reply = replies.shift() ?? {};
  return openAiTextReply(JSON.stringify(reply), { stream: body.stream === true });
});

before(async () => {
  page = await context.newPage();
  problems = collectProblems(page, { consoleErrors: true });

  await testhost.invoke("secret_set", { name: "key.openai", value: "sk-brandkit-0123" });
  await testhost.invoke("ai_set_brain", { provider: "openai" });
  await testhost.invoke("ai_set_mode", { mode: "custom" });

  await page.goto(`${appServer.url}/?testhost=/#/`);
  await page.getByRole("heading", { name: "วันนี้จะทำคลิปเรื่องอะไรดีครับ" }).waitFor();
  const link = await page.evaluate(() =>
    document.querySelector('a[href^="#/channel/"]')?.getAttribute("href"),
  );
  channelId = decodeURIComponent(link.split("/")[2]);
  await page.evaluate((id) => (location.hash = `#/channel/${id}/style?section=brand`), channelId);
  await panel().waitFor();
});

async function dropOnPanel(paths) {
  const box = await panel().boundingBox();
  const ratio = await page.evaluate(() => window.devicePixelRatio);
  const position = { x: (box.x + 20) * ratio, y: (box.y + 20) * ratio };
  await testhost.emit("zorvik://drag-enter", { paths, position });
  await panel().getByText("วางไฟล์ CI ที่นี่ (หลายไฟล์ได้)").waitFor();
  await testhost.emit("zorvik://drag-drop", { paths, position });
}

test("a dropped PDF brandbook is kept, read, reviewed with the AI's rules and confirmed", async () => {
  const pdf = join(folder, "Acme Brandbook.pdf");
  await copyFile(join(FIXTURES, "brandbook.pdf"), pdf);
  const eps = join(folder, "logo.eps");
  await writeFile(eps, "%!PS-Adobe-3.0 EPSF-3.0\n");
  await dropOnPanel([pdf, eps]);

  const results = panel().getByRole("region", { name: "ผลการเพิ่มไฟล์ 2 ไฟล์" });
  await results.waitFor();
  assert.match(
    await results.innerText(),
    /อ่านได้\s*Acme Brandbook\.pdf อ่านสี รหัสสี ชื่อฟอนต์ และกฎของแบรนด์/,
  );
  assert.match(await results.innerText(), /ไม่รองรับ\s*logo\.eps ไฟล์ EPS เปิดในแอปไม่ได้/);
  assert.equal((await kitFiles()).length, 1);
  assert.match((await kitFiles())[0], /\.pdf$/);

  await panel().getByRole("button", { name: "ดึงสี ฟอนต์ และกฎจากไฟล์" }).click();
  const review = panel().getByRole("region", { name: "ตรวจสิ่งที่ดึงได้" });
  await review.waitFor({ timeout: WORK });
  assert.equal(await review.getByRole("checkbox", { name: "ใช้สี #1E40AF" }).isChecked(), true);
  assert.equal(
    await review.getByRole("checkbox", { name: "ใช้ฟอนต์ Montserrat Bold" }).isChecked(),
    true,
  );
  await review.getByText("พบรหัส Pantone 7621 C แต่ไม่มี HEX / RGB คู่กัน", { exact: false }).waitFor();

  replies = [
    {
      tone: [{ text: "เป็นกันเอง ไม่กดดัน", quote: "friendly, clear, never pushy" }],
      do: [],
      dont: [{ text: "ห้ามใช้สีแดงกับตัวหนังสือ", quote: "Do not use #FF0000 for text" }],
      style: ["flat"],
      brollMood: [],
      tagline: null,
      corners: null,
      logoClearSpace: null,
    },
  ];
  // The creator pays OpenAI directly: the button says what the reading would cost.
  await review.getByText(/ใช้โควต้าประมาณ ฿[\d.]+ \(≈ [\d,]+ โทเคน\)/).waitFor();
  await review.getByRole("button", { name: "ให้ AI อ่านกฎจากเอกสาร" }).click();
  const rule = review.getByRole("checkbox", { name: "ใช้กฎ เป็นกันเอง ไม่กดดัน" });
  await rule.waitFor({ timeout: WORK });
  assert.equal(await rule.isChecked(), true);
  assert.equal(await review.getByText("อ้างอิงจากเอกสาร").count(), 2);
  const sent = provider.requests.find((r) => r.url === "/v1/responses");
  assert.match(sent.body, /<brandbook>\\nPrimary: #1E40AF/);

  await review.getByRole("button", { name: "ยืนยันและใช้กับช่อง" }).click();
  await panel()
    .getByRole("status")
    .filter({ hasText: "ใช้ CI กับช่องแล้ว · การ์ด ปก ซับ และ Hook ใช้สีและฟอนต์ของแบรนด์" })
    .waitFor();
  await panel().getByText("ใช้ CI อยู่").waitFor();
  await panel().getByText("ตรงตาม CI").waitFor();
  // The samples are drawn whole: the title card shows its light text on its dark ground.
  const title = panel().getByRole("img", { name: "การ์ดหัวเรื่อง" });
  await title.waitFor();
  await page.waitForFunction(() => {
    const canvas = document.querySelector('canvas[aria-label="การ์ดหัวเรื่อง"]');
    const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    let light = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 600) light++;
    return light > (data.length / 4) * 0.005;
  });

  // Written at once, saved when the store is flushed: the channel holds the kit and its look.
  const channel = await storedChannel();
  const kit = channel.style.brandKit;
  assert.deepEqual(kit.colors, [
    { hex: "#1E40AF", role: "primary" },
    { hex: "#F97316", role: "accent" },
  ]);
  assert.deepEqual(kit.fonts, {
    heading: "Kanit",
    headingWeight: 700,
    body: "Sarabun",
    bodyWeight: 400,
  });
  assert.deepEqual(kit.rules.tone, ["เป็นกันเอง ไม่กดดัน"]);
  assert.equal(kit.shape.decor, false);
  assert.equal(kit.assets[0].pages, 2);
  assert.equal(channel.style.brand.color, "#1E40AF");
  assert.equal(channel.style.hook.font, "Kanit");
  assert.deepEqual(await page.evaluate(() => window.__violations), []);
  assert.deepEqual(problems, []);
});

test("a brand web site is read through the guard and its declared logo kept in the kit", async () => {
  await panel().getByRole("textbox", { name: "ลิงก์เว็บไซต์ของแบรนด์" }).fill(SITE_HOST);
  await panel().getByRole("button", { name: "ดึงจากเว็บ" }).click();
  const review = panel().getByRole("region", { name: "ตรวจสิ่งที่ดึงได้" });
  await review.waitFor({ timeout: WORK });
  assert.match(await review.innerText(), /จากเว็บไซต์ https:\/\/brand\.example\/ · อ่านแล้ว/);
  assert.equal(await review.getByRole("checkbox", { name: "ใช้สี #0F766E" }).isChecked(), true);
  // The inline logo is offered as a picture only: no markup of it in the page, nothing of it ran.
  const inline = review.getByRole("img", { name: "โลโก้ SVG ส่วนหัวเว็บ" });
  await inline.waitFor();
  assert.match(await inline.getAttribute("src"), /^data:image\/svg\+xml/);
  assert.equal(await page.evaluate(() => window.__svgRan), undefined);
  assert.equal(await page.locator(".bk-review svg").count(), 0);

  await review.getByRole("radio", { name: "โลโก้ที่เว็บประกาศไว้ (schema.org)" }).check();
  await review.getByRole("button", { name: "ยืนยันและใช้กับช่อง" }).click();
  // The review closes once the kit is applied; the toast alone may still be the last test's.
  await review.waitFor({ state: "hidden", timeout: WORK });
  await panel().getByRole("status").filter({ hasText: "ใช้ CI กับช่องแล้ว" }).waitFor();

  const channel = await storedChannel();
  assert.equal(channel.style.brandKit.website, "https://brand.example/");
  const logo = channel.style.brandKit.assets.find((a) => a.kind === "logo");
  assert.equal(logo.variant, "primary");
  assert.equal(logo.transparent, true);
  assert.ok((await kitFiles()).includes(logo.path.split("/").pop()));
  assert.equal(channel.style.brand.logo.path, logo.path);
  assert.ok(siteRequests.includes("/site.css"));
  assert.deepEqual(await page.evaluate(() => window.__violations), []);
  assert.deepEqual(problems, []);
});

test("a Word guide picked in the file dialog is read by the back end: its theme colours and fonts", async () => {
  const guide = join(folder, "Acme Guide.docx");
  await writeFile(guide, GUIDE);
  const asked = await recordDialogs(page);
  await testhost.answerDialog("open", [guide]);
  await panel().getByRole("button", { name: "เพิ่มไฟล์ CI" }).click();
  const results = panel().getByRole("region", { name: "ผลการเพิ่มไฟล์ 1 ไฟล์" });
  await results.waitFor();
  assert.match(await results.innerText(), /อ่านได้\s*Acme Guide\.docx อ่านข้อความ ธีมสี ฟอนต์ และรูปในไฟล์/);
  assert.equal(asked[0].title, "เลือกไฟล์ CI (เลือกได้หลายไฟล์)");
  assert.equal(asked[0].multiple, true);
  assert.equal(asked[0].filters[0].name, "ไฟล์ CI / Brandbook");

  // The PDF of the first test goes, with its file.
  const before = await kitFiles();
  await panel().getByRole("button", { name: "ลบ Acme Brandbook.pdf" }).click();
  await page.evaluate(() => window.__ZORVIK_BEFORE_CLOSE__());
  const after = await kitFiles();
  assert.deepEqual(before.filter((f) => !after.includes(f)).length, 1);
  assert.ok(after.every((f) => !f.endsWith(".pdf")));

  await panel().getByRole("button", { name: "ดึงจากไฟล์อีกครั้ง" }).click();
  const review = panel().getByRole("region", { name: "ตรวจสิ่งที่ดึงได้" });
  await review.waitFor({ timeout: WORK });
  assert.equal(await review.getByRole("checkbox", { name: "ใช้สี #7C3AED" }).isChecked(), true);
  assert.equal(await review.getByRole("checkbox", { name: "ใช้สี #DB2777" }).isChecked(), true);
  await review.getByText("“Poppins” → Kanit 700").waitFor();
  await review.getByText("“Sarabun” → Sarabun 700").waitFor();
  assert.match(
    await review.locator("p[title^='ไฟล์ที่อ่าน']").getAttribute("title"),
    /Acme Guide\.docx \(Word\)/,
  );
  await review.getByRole("button", { name: "ยกเลิก" }).click();
  await review.waitFor({ state: "detached" });
  assert.deepEqual(await page.evaluate(() => window.__violations), []);
  assert.deepEqual(problems, []);
});

test("a Word brandbook's headings give its colours their roles", async () => {
  const guide = join(folder, "Acme Colours.docx");
  await writeFile(guide, COLOUR_GUIDE);
  await testhost.answerDialog("open", [guide]);
  await panel().getByRole("button", { name: "เพิ่มไฟล์ CI" }).click();
  await panel().getByRole("region", { name: "ผลการเพิ่มไฟล์ 1 ไฟล์" }).waitFor();
  // The guide of the test before goes, so that only this document is read.
  await panel().getByRole("button", { name: "ลบ Acme Guide.docx" }).click();

  await panel().getByRole("button", { name: "ดึงจากไฟล์อีกครั้ง" }).click();
  const review = panel().getByRole("region", { name: "ตรวจสิ่งที่ดึงได้" });
  await review.waitFor({ timeout: WORK });
  const role = (hex) => review.getByRole("combobox", { name: `บทบาทของสี ${hex}` }).inputValue();
  assert.equal(await role("#1E40AF"), "primary");
  assert.equal(await role("#F59E0B"), "secondary");
  await review.getByRole("button", { name: "ยกเลิก" }).click();
  await review.waitFor({ state: "detached" });
  assert.deepEqual(problems, []);
});
