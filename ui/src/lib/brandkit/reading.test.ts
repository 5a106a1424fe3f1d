// Reading brand material: colour codes and Pantone notes in text, font names and their matches,
// picture colours, PDF brandbooks through the real PDF reader, office documents as the back end
// answers them, and web pages (their logos, icons and inline SVG).
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import type { DocReadResult } from "../../bridge/brandkit";
import { hexDeltaE, imageColors, transparentShare } from "./color";
import { readDocuments, type DocumentReadDeps } from "./documents";
import { fontNamesIn, matchFont, nearestWeight, weightFromName } from "./fonts";
import { cleanPdfText, pageText, readPdf } from "./pdf";
import { bytesDataUrl, type Pixels } from "./pictures";
import { cleanSvgText } from "./svg";
import { pantoneRefs, textColors } from "./textColors";
import { fileVerdict, logoVariantFromName } from "./verdict";
import { parsePage, readWebsite, type WebReadDeps } from "./web";
import { proposePalette } from "./palette";
import { analyseCss, parseCssColor } from "./css";

const fixture = (name: string) => new Uint8Array(readFileSync(join(__dirname, "fixtures", name)));

beforeAll(async () => {
  // Under Node the reader runs its worker in-process; it finds the worker's handler here.
  const worker: string = "pdfjs-dist/legacy/build/pdf.worker.mjs";
  (globalThis as { pdfjsWorker?: unknown }).pdfjsWorker = await import(/* @vite-ignore */ worker);
});

describe("colour codes in text", () => {
  it.each([
    [
      "hex wins over rgb in one block",
      "Primary: #1E40AF\nRGB 30 64 175",
      [["#1E40AF", "hex", "primary", undefined]],
    ],
    ["a forbidding line gives nothing", "Do not use #FF0000 for text", []],
    ["Thai forbidding words too", "ห้ามใช้สี #FF0000 บนพื้นดำ", []],
    [
      "a name on the line above",
      "Ocean Blue\n#0EA5E9",
      [["#0EA5E9", "hex", undefined, "Ocean Blue"]],
    ],
    ["Thai role words, no name left", "สีหลัก: #0F766E", [["#0F766E", "hex", "primary", undefined]]],
    ["CMYK alone", "Sunset C0 M60 Y100 K0", [["#FF6600", "cmyk", undefined, "Sunset"]]],
    [
      "two blocks, each named",
      "Accent: #F97316\nBackground: #F8FAFC",
      [
        ["#F97316", "hex", "accent", undefined],
        ["#F8FAFC", "hex", "neutral", undefined],
      ],
    ],
    [
      "a repeat only fills the name",
      "#1E40AF\n\nsomething else\nNavy primary #1F41B0",
      [["#1E40AF", "hex", "primary", "Navy"]],
    ],
    ["an rgb value over 255 is no colour", "rgb 300 20 20", []],
    [
      "a heading's role word wins over a role its description mentions",
      "สีรอง\nใช้คู่กับสีหลัก\n#F59E0B",
      [["#F59E0B", "hex", "secondary", "ใช้คู่กับ"]],
    ],
    [
      "a heading above gives a named code its role",
      "สีหลัก\nOcean Blue #1E40AF\nสีรอง\nSunset Orange: #F59E0B",
      [
        ["#1E40AF", "hex", "primary", "Ocean Blue"],
        ["#F59E0B", "hex", "secondary", "Sunset Orange"],
      ],
    ],
    [
      "no role through a coded line",
      "สีหลัก\nOcean Blue #1E40AF\nSunset Orange #F59E0B",
      [
        ["#1E40AF", "hex", "primary", "Ocean Blue"],
        ["#F59E0B", "hex", undefined, "Sunset Orange"],
      ],
    ],
    [
      "swatches side by side on one line",
      "สีหลัก #1E40AF สีรอง RGB 245 158 11",
      [
        ["#1E40AF", "hex", "primary", undefined],
        ["#F59E0B", "rgb", "secondary", undefined],
      ],
    ],
    [
      "one colour's notations on one line stay one colour",
      "Primary #1E40AF / RGB 30 64 175",
      [["#1E40AF", "hex", "primary", undefined]],
    ],
  ])("%s", (_label, text, expected) => {
    const got = textColors(text).map((c) => [c.hex, c.source, c.role, c.name]);
    expect(got).toEqual(expected);
  });

  it("notes a Pantone code only when no screen colour stands beside it", () => {
    expect(pantoneRefs("Pantone 286 C")).toEqual(["Pantone 286 C"]);
    expect(textColors("Pantone 286 C")).toEqual([]);
    expect(pantoneRefs("Pantone 286 C = #0033A0")).toEqual([]);
    expect(pantoneRefs("Blue\nPantone 286 C\nHEX #0033A0")).toEqual([]);
    expect(pantoneRefs("pantone® Reflex Blue C and PANTONE 7621c")).toEqual([
      "Pantone Reflex Blue C",
      "Pantone 7621c",
    ]);
  });
});

describe("fonts", () => {
  it.each([
    ["Montserrat Bold", "Kanit", 700, "close", 0.6],
    ["Kanit SemiBold", "Kanit", 600, "exact", 0.95],
    ["TH Sarabun New", "Sarabun", 700, "exact", 0.95],
    ["Helvetica Neue", "Noto Sans Thai", 700, "close", 0.6],
    ["Times New Roman Medium", "Noto Serif Thai", 600, "close", 0.6],
    ["Bebas Neue", "Chakra Petch", 700, "close", 0.6],
    ["Zapfino Extra", "Noto Sans Thai", 700, "close", 0.3],
  ])("%s matches %s %i", (name, font, weight, kind, confidence) => {
    const match = matchFont(name);
    expect([match.font, match.weight, match.kind, match.confidence]).toEqual([
      font,
      weight,
      kind,
      confidence,
    ]);
  });

  it("prefers an uploaded brand font whose name the written one starts with", () => {
    const match = matchFont("Acme Sans Display", [{ id: "font-1", name: "AcmeSans-Bold" }]);
    expect(match).toMatchObject({ font: "brand:font-1", kind: "exact", confidence: 0.95 });
    expect(match.reason).toBe("ฟอนต์ที่อัปโหลดไว้ (AcmeSans-Bold)");
  });

  it("reads weights from names and takes the heavier of two equally near weights", () => {
    expect(["Inter ExtraBold", "DemiBold", "Bold", "Book", "Italic"].map(weightFromName)).toEqual([
      800,
      600,
      700,
      400,
      undefined,
    ]);
    expect(nearestWeight([400, 600, 700], 500)).toBe(600);
  });

  it("finds the fonts a brandbook names, once each, with their role", () => {
    const found = fontNamesIn(
      [
        "Heading font: Montserrat Bold",
        "ฟอนต์เนื้อหา: NotoSansThai Regular",
        "Typography: Bold",
        "A charming, friendly brand",
        "Use Montserrat for headings",
      ].join("\n"),
    );
    expect(found.map((f) => [f.named, f.role, f.match.font])).toEqual([
      ["Montserrat Bold", "heading", "Kanit"],
      ["NotoSansThai Regular", "body", "Noto Sans Thai"],
    ]);
  });
});

describe("picture colours", () => {
  const pixels = (...runs: [number, [number, number, number, number]][]) =>
    Uint8ClampedArray.from(
      runs.flatMap(([n, rgba]) => Array.from({ length: n }, () => rgba).flat()),
    );

  it("clusters by share, skipping see-through pixels", () => {
    const data = pixels([300, [220, 20, 60, 255]], [100, [30, 64, 175, 255]], [600, [0, 0, 0, 0]]);
    const clusters = imageColors(data);
    expect(clusters.map((c) => [c.hex, c.share])).toEqual([
      ["#DC143C", 0.75],
      ["#1E40AF", 0.25],
    ]);
    expect(transparentShare(data)).toBeCloseTo(0.6);
  });

  it("joins near colours into one", () => {
    const clusters = imageColors(pixels([50, [200, 30, 30, 255]], [50, [203, 32, 31, 255]]));
    expect(clusters).toHaveLength(1);
    expect(clusters[0]!.share).toBe(1);
  });
});

describe("the palette", () => {
  it("trusts written codes most and makes roles of the rest", () => {
    const palette = proposePalette(textColors("Primary: #1E40AF"), [
      {
        kind: "logo",
        label: "logo.png",
        clusters: imageColors(
          Uint8ClampedArray.from([
            ...Array.from({ length: 60 }, () => [30, 64, 175, 255]).flat(),
            ...Array.from({ length: 40 }, () => [249, 115, 22, 255]).flat(),
          ]),
        ),
      },
    ]);
    expect(palette.map((c) => [c.hex, c.role, c.confidence, c.fromText])).toEqual([
      ["#1E40AF", "primary", 0.98, true],
      ["#F97316", "secondary", 0.75, false],
    ]);
  });
});

const PDF_DEPS = (): DocumentReadDeps => ({
  readBytes: async (asset) => fixture(asset.name),
  docRead: () => Promise.reject(new Error("no documents here")),
  docImage: () => Promise.reject(new Error("no documents here")),
  decode: () => Promise.reject(new Error("no pictures here")),
  pdf: (bytes, onPage) => readPdf(bytes, { onPage }),
});

describe("PDF brandbooks with the real reader", () => {
  it("reads codes, fonts, the Pantone note and page colours of each page", async () => {
    const labels: string[] = [];
    const read = await readDocuments(
      [{ id: "bk-1", kind: "brandbook", name: "brandbook.pdf", path: "/kit/brandbook.pdf" }],
      [],
      (label) => labels.push(label),
      "",
      PDF_DEPS(),
    );
    expect(read.text).toContain("Heading font: Montserrat Bold");
    expect(read.textColors.map((c) => [c.hex, c.role])).toEqual([
      ["#1E40AF", "primary"],
      ["#F97316", "accent"],
    ]);
    // The blue band of page 1 confirms the written primary colour.
    expect(read.palette[0]).toMatchObject({ hex: "#1E40AF", role: "primary", confidence: 0.98 });
    expect(read.fonts.map((f) => [f.named, f.role, f.match.font, f.match.kind])).toEqual([
      ["Montserrat Bold", "heading", "Kanit", "close"],
      ["Sarabun Regular", "body", "Sarabun", "exact"],
    ]);
    expect(read.notes).toContain(
      "พบรหัส Pantone 7621 C แต่ไม่มี HEX / RGB คู่กัน — แอปแปลง Pantone เป็นสีหน้าจอเองไม่ได้ ใส่รหัส HEX เองในขั้นแก้ไขได้",
    );
    expect(read.analysed).toEqual(["brandbook.pdf หน้า 1", "brandbook.pdf หน้า 2"]);
    expect(labels[0]).toBe("brandbook.pdf");
  });

  it("gives a scanned PDF its page colours and the scanned note", async () => {
    const read = await readDocuments(
      [{ id: "bk-2", kind: "brandbook", name: "scanned.pdf", path: "/kit/scanned.pdf" }],
      [],
      undefined,
      "",
      PDF_DEPS(),
    );
    expect(read.notes).toEqual([
      "scanned.pdf: ไม่พบข้อความใน PDF (อาจเป็นภาพสแกน) — ดึงได้เฉพาะสี ไม่มีรหัสสี ฟอนต์ หรือกฎ",
    ]);
    expect(read.palette).toHaveLength(1);
    expect(hexDeltaE(read.palette[0]!.hex, "#16A34A")).toBeLessThan(3);
  });

  it("keeps going past a file that fails, with a note, and reads pasted text last", async () => {
    const read = await readDocuments(
      [{ id: "bk-3", kind: "brandbook", name: "missing.pdf", path: "/kit/missing.pdf" }],
      [],
      undefined,
      "สีรอง: #10B981",
      { ...PDF_DEPS(), readBytes: () => Promise.reject(new Error("ไม่พบไฟล์ อาจถูกย้ายหรือลบไปแล้ว")) },
    );
    expect(read.notes).toEqual(["missing.pdf: เปิดไฟล์ไม่ได้ ข้ามไฟล์นี้ (ไม่พบไฟล์ อาจถูกย้ายหรือลบไปแล้ว)"]);
    expect(read.analysed).toEqual(["ข้อความที่วาง"]);
    expect(read.palette.map((c) => [c.hex, c.role])).toEqual([["#10B981", "secondary"]]);
  });

  it("orders a page's items into lines and restores legacy Thai marks", () => {
    const item = (str: string, x: number, y: number, width = 40) => ({
      str,
      transform: [12, 0, 0, 12, x, y],
      width,
      height: 12,
    });
    expect(pageText([item("second", 10, 100), item("first", 10, 120), item("line", 60, 101)])).toBe(
      "first\nsecond line",
    );
    expect(cleanPdfText("ก\uf70a\uf8ff\ufffd")).toBe("ก\u0e48");
  });
});

const DOC: DocReadResult = {
  format: "pptx",
  text: "Brand guide\nHeading: Prompt SemiBold",
  pages: 3,
  themeName: "Acme",
  defaultTheme: false,
  themeColors: [
    { slot: "dk1", hex: "#000000" },
    { slot: "accent1", hex: "#0F766E" },
    { slot: "dk2", hex: "#7C3AED" },
    { slot: "lt2", hex: "#E5E7EB" },
  ],
  usedColors: [],
  fonts: [{ name: "Prompt", role: "heading", count: 1, source: "theme" }],
  images: [
    { entry: "ppt/media/logo.png", ext: "png", size: 2000 },
    { entry: "ppt/media/image2.emf", ext: "emf", size: 2000 },
  ],
  thumbnail: null,
  skippedImages: 1,
  textUnreadable: false,
};

describe("office documents", () => {
  it("takes theme colours with their slot roles and a logo-named picture as a candidate", async () => {
    const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0, 0, 0, 0]);
    const opaque: Pixels = { data: new Uint8ClampedArray(4 * 4).fill(255), width: 2, height: 2 };
    const read = await readDocuments(
      [{ id: "bk-9", kind: "brandbook", name: "Guide.pptx", path: "/kit/guide.pptx" }],
      [],
      undefined,
      "",
      {
        ...PDF_DEPS(),
        docRead: async () => DOC,
        docImage: async () => png,
        decode: async () => opaque,
      },
    );
    expect(read.textColors.map((c) => [c.hex, c.role, c.line])).toEqual([
      ["#0F766E", "primary", "ธีมสีของ Guide.pptx (Accent 1)"],
      ["#7C3AED", undefined, "ธีมสีของ Guide.pptx (Dark 2)"],
      ["#E5E7EB", "neutral", "ธีมสีของ Guide.pptx (Light 2)"],
    ]);
    expect(read.fonts.map((f) => [f.named, f.role, f.match.weight])).toEqual([
      ["Prompt SemiBold", "heading", 600],
    ]);
    expect(read.analysed).toEqual(["Guide.pptx (PowerPoint 3 หน้า)"]);
    expect(read.notes).toEqual(["Guide.pptx: ข้ามรูปแบบเวกเตอร์ (EMF/WMF/TIFF) 1 รูป"]);
    expect(read.logos).toEqual([
      {
        id: "doc-bk-9-ppt/media/logo.png",
        label: "Guide.pptx รูปที่ 1 (ชื่อไฟล์มีคำว่า logo)",
        preview: bytesDataUrl(png, "image/png"),
        transparent: false,
        likely: true,
        from: { type: "doc", path: "/kit/guide.pptx", entry: "ppt/media/logo.png" },
      },
    ]);
  });
});

const HOSTILE_SVG =
  '<svg xmlns="http://www.w3.org/2000/svg" onload="alert(1)" viewBox="0 0 10 10"><script>alert(2)</script><foreignObject><div>x</div></foreignObject><rect width="10" height="10" fill="#E11D48" onclick="alert(3)"/></svg>';

describe("SVG from pages and documents", () => {
  it("comes out without its script, foreign content and event attributes", () => {
    const clean = cleanSvgText(HOSTILE_SVG)!;
    expect(clean).toContain("<rect");
    expect(clean).not.toMatch(/script|onload|onclick|foreignObject|alert/iu);
  });

  it("is refused when it draws nothing or is too large", () => {
    expect(
      cleanSvgText('<svg xmlns="http://www.w3.org/2000/svg"><script>x</script></svg>'),
    ).toBeUndefined();
    expect(
      cleanSvgText(`<svg xmlns="http://www.w3.org/2000/svg"><rect/>${" ".repeat(150_001)}</svg>`),
    ).toBeUndefined();
  });

  it("is cleaned when it stands inline in a page's header", () => {
    const page = parsePage(
      `<html><body><header><a class="brand">${HOSTILE_SVG.replace(' xmlns="http://www.w3.org/2000/svg"', "")}</a></header></body></html>`,
      "https://acme.example/",
    );
    expect(page.logos).toHaveLength(2);
    const inline = page.logos.find((l) => l.inline)!;
    expect(inline).toMatchObject({ score: 7.5, label: "โลโก้ SVG ส่วนหัวเว็บ" });
    const markup = decodeURIComponent(inline.url.slice(inline.url.indexOf(",") + 1));
    expect(markup).toContain('xmlns="http://www.w3.org/2000/svg"');
    expect(markup).not.toMatch(/script|onload|onclick|alert/iu);
  });
});

describe("web pages", () => {
  const site = (html: string, pictures: Record<string, Uint8Array> = {}): WebReadDeps => ({
    page: async (url) => ({ url: `https://${url.replace(/^https?:\/\//u, "")}/`, text: html }),
    css: async () => ({
      url: "",
      text: ":root{--brand-primary:#0F766E;--primary-hover:#115E59} h1{font-family:'Prompt',sans-serif;color:var(--brand-primary)} body{font-family:Sarabun}",
    }),
    image: async (url) => {
      const bytes = pictures[url];
      if (!bytes) throw new Error("ไม่พบรูป");
      return bytes;
    },
    decode: async () => ({ data: new Uint8ClampedArray(16).fill(255), width: 2, height: 2 }),
  });
  const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]);

  it("proposes a lone 32-pixel favicon with score 2 and tries /favicon.ico without one", () => {
    const withIcon = parsePage(
      '<link rel="icon" sizes="32x32" href="/i.png">',
      "https://a.example/",
    );
    expect(withIcon.logos).toEqual([
      { url: "https://a.example/i.png", score: 2, label: "ไอคอนเว็บ (favicon)", inline: false },
    ]);
    const bare = parsePage("<title>A</title>", "https://a.example/x/");
    expect(bare.logos).toEqual([
      {
        url: "https://a.example/favicon.ico",
        score: 1.5,
        label: "ไอคอนเว็บ (favicon)",
        inline: false,
      },
    ]);
  });

  it("reads the theme, colour variables, fonts and the declared logo", async () => {
    const html = `<html><head><title>Acme Thai</title><meta name="theme-color" content="#0F766E">
      <link rel="stylesheet" href="/site.css"><link rel="stylesheet" href="https://fonts.googleapis.com/css2?family=Kanit:wght@700&display=swap">
      <script type="application/ld+json">{"@type":"Organization","logo":{"url":"/logo.png"}}</script></head>
      <body><h1>ร้านกาแฟของคนรักเมล็ดดี</h1><p>คั่วสดทุกวัน</p><nav><p>เมนูนำทาง</p></nav></body></html>`;
    const read = await readWebsite(
      "acme.example",
      [],
      undefined,
      site(html, { "https://acme.example/logo.png": png }),
    );
    expect(read.website).toBe("https://acme.example/");
    expect(read.textColors.map((c) => [c.hex, c.role, c.line])).toEqual([
      ["#0F766E", "primary", "สีธีมของเว็บ (theme-color)"],
    ]);
    expect(read.fonts.map((f) => [f.named, f.role, f.match.font])).toEqual([
      ["Kanit", undefined, "Kanit"],
      ["Prompt", "heading", "Prompt"],
      ["Sarabun", "body", "Sarabun"],
    ]);
    expect(read.logos).toMatchObject([
      { id: "web-0", likely: true, from: { type: "web", url: "https://acme.example/logo.png" } },
    ]);
    expect(read.text).toBe("Acme Thai\nร้านกาแฟของคนรักเมล็ดดี\nคั่วสดทุกวัน");
    expect(read.analysed).toEqual([
      "เว็บไซต์ acme.example",
      "CSS (1 สี)",
      "โลโก้ที่เว็บประกาศไว้ (schema.org)",
    ]);
  });
});

describe("style sheets", () => {
  it.each([
    ["#0f766e", "#0F766E"],
    ["#0f7c", "#00FF77"],
    ["#0f76", undefined],
    ["#0F766E40", undefined],
    ["rgba(15, 118, 110, 0.3)", undefined],
    ["rgb(15 118 110 / 80%)", "#0F766E"],
    ["hsl(175deg 77% 26%)", "#0F756D"],
    ["175 77% 26%", "#0F756D"],
    ["15, 118, 110", "#0F766E"],
    ["300 20 20", undefined],
  ])("%s reads as %s", (value, hex) => {
    expect(parseCssColor(value)).toBe(hex);
  });

  it("names brand colour variables, skipping variants and framework defaults", () => {
    const css = analyseCss(`/* --brand-primary: #FF0000 */
      :root { --brand-primary: #0F766E; --primary-hover: #115E59; --color-accent-500: #F97316;
              --cta: var(--missing, #DB2777); --primary: #3B82F6; --brand-primary: #000001 }
      @font-face { font-family: "Acme Sans"; src: url(a.woff2) }
      h1, .hero-title { font-family: __Acme_Sans_a1b2c3, sans-serif; color: var(--brand-primary) }
      body { font-family: "Font Awesome 6 Free"; background: #fff }
      p { font-family: Sarabun, sans-serif; border-color: #0f766e }`);
    expect(css.brandVariables).toEqual([
      { name: "--brand-primary", hex: "#0F766E" },
      { name: "--cta", hex: "#DB2777" },
    ]);
    expect([...css.colorCounts]).toEqual([
      ["#0F766E", 2],
      ["#FFFFFF", 1],
    ]);
    expect(css.families.map((f) => [f.name, f.uses, f.heading, f.body, f.declared])).toEqual([
      ["Acme Sans", 1, 1, 0, true],
      ["Sarabun", 1, 0, 1, false],
    ]);
  });
});

describe("file verdicts", () => {
  it.each([
    ["book.PDF", false, "ok", "pdf"],
    ["logo.ai", false, "unsupported", "none"],
    ["logo.ai", true, "ok", "pdf"],
    ["deck.pptm", true, "unsupported", "none"],
    ["mark.heic", true, "partial", "image"],
    ["Brand.otf", false, "ok", "font"],
    ["README", true, "unsupported", "none"],
  ])("%s (in the app: %s) is %s by %s", (name, shell, status, route) => {
    expect(fileVerdict(name, shell)).toMatchObject({ status, route });
  });

  it.each([
    ["logo-white.png", "mono"],
    ["โลโก้สีเดียว.svg", "mono"],
    ["logo_symbol.png", "icon"],
    ["Acme Logo.png", "primary"],
    ["favicon.png", "icon"],
    ["team.jpg", undefined],
  ])("%s is a %s logo", (name, variant) => {
    expect(logoVariantFromName(name)).toBe(variant);
  });
});
