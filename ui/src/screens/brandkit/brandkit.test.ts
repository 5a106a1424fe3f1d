// @vitest-environment node
// Adding files to a brand kit: what each file becomes for each target, the rows and toasts that
// report it, the logos a new one replaces, and the browser's size limit.
import { describe, expect, it } from "vitest";
import { emptyBrandKit, type BrandKit } from "../../lib/brandkit/kit";
import { addFiles, kitWithAdded, singleToast, type AddDeps, type IncomingFile } from "./addFiles";
import { pageCounts } from "./brandkitRules";

const deps = (over: Partial<AddDeps> = {}): AddDeps => ({
  inShell: true,
  channelId: "c1",
  importFile: async (_channel, src) => {
    const name = src.split("/").pop()!;
    const converted = /\.(heic|gif)$/u.test(name);
    return {
      path: `/data/channels/c1/brandkit/${converted ? name.replace(/\.\w+$/u, ".png") : name}`,
      fileName: name,
      size: 10,
      kind: "image",
      ...(converted ? { convertedFrom: name.split(".").pop()! } : {}),
    };
  },
  readBrowserFile: async () => "data:image/png;base64,iVBORw0KGgo=",
  transparency: async () => 0.5,
  registerFont: async () => true,
  now: () => 1_700_000_000_000,
  ...over,
});

const at = (name: string): IncomingFile => ({ name, path: `/home/me/${name}` });

const withPrimary: BrandKit = {
  ...emptyBrandKit(),
  assets: [
    { id: "bk-old", kind: "logo", variant: "primary", name: "old.png", path: "/kit/old.png" },
  ],
};

describe("adding files", () => {
  it("sorts a dropped batch into brandbook files, free logo slots, fonts and refusals", async () => {
    const result = await addFiles(
      [
        at("Brandbook.pdf"),
        at("logo-white.png"),
        at("Acme Logo.png"),
        at("Brand Sans.otf"),
        at("deck.pptm"),
        at("mark.heic"),
      ],
      { kind: "auto" },
      withPrimary,
      deps(),
    );
    expect(result.rows).toEqual([
      { name: "Brandbook.pdf", status: "ok", why: "อ่านสี รหัสสี ชื่อฟอนต์ และกฎของแบรนด์" },
      { name: "logo-white.png", status: "ok", why: "ใส่เป็นสีขาว / สีเดียว (ชื่อไฟล์บอกว่าเป็นโลโก้)" },
      // The primary slot is taken: a file named like it is a brandbook picture.
      { name: "Acme Logo.png", status: "partial", why: "รูปภาพ อ่านได้เฉพาะสี (ไม่มีรหัสสีหรือชื่อฟอนต์)" },
      { name: "Brand Sans.otf", status: "ok", why: "เพิ่มเป็นฟอนต์แบรนด์ “Brand Sans”" },
      {
        name: "deck.pptm",
        status: "unsupported",
        why: "ไฟล์ที่มีมาโครไม่รองรับ (เพื่อความปลอดภัย) — บันทึกเป็น .pptx / .docx หรือ PDF แล้วเพิ่มใหม่",
      },
      { name: "mark.heic", status: "partial", why: "แปลง .heic เป็น PNG แล้ว อ่านได้เฉพาะสี" },
    ]);
    expect(result.assets.map((a) => [a.kind, a.variant, a.mime, a.convertedFrom])).toEqual([
      ["brandbook", undefined, "application/pdf", undefined],
      ["logo", "mono", "image/png", undefined],
      ["brandbook", undefined, "image/png", undefined],
      ["brandbook", undefined, "image/png", "heic"],
    ]);
    expect(result.fonts).toMatchObject([
      {
        name: "Brand Sans",
        fileName: "Brand Sans.otf",
        path: "/data/channels/c1/brandkit/Brand Sans.otf",
      },
    ]);
    expect(result.assets[0]!.id).toMatch(/^bk-[0-9a-z]+-[0-9a-z]+$/u);
    expect(result.replaced).toEqual([]);
  });

  it("replaces the logo of the slot it fills and says when a logo has a background", async () => {
    const result = await addFiles(
      [at("new.jpg")],
      { kind: "logo", variant: "primary" },
      withPrimary,
      deps(),
    );
    expect(result.replaced.map((a) => a.id)).toEqual(["bk-old"]);
    expect(result.newPrimary).toBe(true);
    expect(result.assets[0]).toMatchObject({
      kind: "logo",
      variant: "primary",
      transparent: false,
    });
    expect(singleToast(result.rows[0]!, true)).toBe(
      "new.jpg: ใส่เป็นโลโก้หลัก · มีพื้นหลัง PNG / SVG พื้นใสจะดูดีกว่า",
    );
    expect(kitWithAdded(withPrimary, result).assets.map((a) => a.name)).toEqual(["new.jpg"]);
  });

  it.each([
    [
      "a document in a picture slot",
      at("guide.pdf"),
      { kind: "reference" } as const,
      "ช่องนี้รับเฉพาะไฟล์รูป",
    ],
    [
      "a font in a logo slot",
      at("a.ttf"),
      { kind: "logo", variant: "icon" } as const,
      "ไฟล์ฟอนต์ใช้เป็นรูปไม่ได้",
    ],
    [
      "a file without an extension",
      at("README"),
      { kind: "auto" } as const,
      "ไฟล์นี้ไม่มีนามสกุล จึงไม่รู้ว่าเป็นไฟล์ชนิดไหน",
    ],
  ])("refuses %s", async (_label, file, target, why) => {
    const result = await addFiles([file], target, emptyBrandKit(), deps());
    expect(result.rows).toEqual([{ name: file.name, status: "unsupported", why }]);
    expect(result.assets).toEqual([]);
  });

  it("reports the back end's refusal as the file's row", async () => {
    const result = await addFiles(
      [at("big.pdf")],
      { kind: "auto" },
      emptyBrandKit(),
      deps({
        importFile: () => Promise.reject(new Error("ไฟล์ใหญ่เกิน 100 MB")),
      }),
    );
    expect(result.rows).toEqual([
      { name: "big.pdf", status: "unsupported", why: "ไฟล์ใหญ่เกิน 100 MB" },
    ]);
  });

  it("reads browser files up to 3 MB outside the app, and only the kinds a browser can read", async () => {
    const file = (name: string, size: number): IncomingFile => ({
      name,
      file: new Blob([new Uint8Array(size)]),
    });
    const browser = deps({ inShell: false });
    const result = await addFiles(
      [file("ref.png", 3_145_728), file("ref2.png", 3_145_729), file("deck.pptx", 10)],
      { kind: "auto" },
      emptyBrandKit(),
      browser,
    );
    expect(result.rows.map((r) => [r.name, r.status, r.why])).toEqual([
      ["ref.png", "partial", "รูปภาพ อ่านได้เฉพาะสี (ไม่มีรหัสสีหรือชื่อฟอนต์)"],
      ["ref2.png", "unsupported", "ไฟล์ใหญ่เกินสำหรับโหมดเบราว์เซอร์ (3 MB) — ลองในแอป"],
      ["deck.pptx", "unsupported", "ไฟล์ชนิดนี้อ่านได้เฉพาะในแอป Zorvik (ไม่ใช่โหมดเบราว์เซอร์)"],
    ]);
    expect(result.assets[0]!.src).toBe("data:image/png;base64,iVBORw0KGgo=");
  });
});

it("takes the largest page count each file's reading labels give", () => {
  expect(
    pageCounts(["Book.pdf หน้า 1", "Book.pdf หน้า 12", "Deck.pptx (PowerPoint 9 หน้า)", "ข้อความที่วาง"]),
  ).toEqual(
    new Map([
      ["Book.pdf", 12],
      ["Deck.pptx", 9],
    ]),
  );
});
