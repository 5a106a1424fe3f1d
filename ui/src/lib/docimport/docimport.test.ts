import { describe, expect, it } from "vitest";
import {
  DocxError,
  documentText,
  importErrorMessage,
  MAX_ENTRY_BYTES,
  readDocument,
  readScriptFile,
  readZipDirectory,
  readZipEntryText,
  ZipError,
} from "./index";

// ---- a tiny ZIP writer for fixtures ----------------------------------------------------------

interface FixtureEntry {
  name: string;
  data: Uint8Array | string;
  deflate?: boolean;
  flags?: number;
  method?: number;
  /** Size written into the central directory instead of the real one. */
  declaredSize?: number;
}

async function deflateRaw(data: Uint8Array): Promise<Uint8Array> {
  const stream = new CompressionStream("deflate-raw");
  const writer = stream.writable.getWriter();
  void writer.write(data as Uint8Array<ArrayBuffer>).then(() => writer.close());
  return new Uint8Array(await new Response(stream.readable).arrayBuffer());
}

async function zip(entries: FixtureEntry[]): Promise<Uint8Array> {
  const encoder = new TextEncoder();
  const locals: number[] = [];
  const central: number[] = [];
  const u16 = (out: number[], value: number) => out.push(value & 0xff, (value >>> 8) & 0xff);
  const u32 = (out: number[], value: number) => {
    u16(out, value & 0xffff);
    u16(out, value >>> 16);
  };
  for (const entry of entries) {
    const raw = typeof entry.data === "string" ? encoder.encode(entry.data) : entry.data;
    const stored = entry.deflate ? await deflateRaw(raw) : raw;
    const name = encoder.encode(entry.name);
    const method = entry.method ?? (entry.deflate ? 8 : 0);
    const flags = entry.flags ?? 0;
    const offset = locals.length;
    u32(locals, 0x04034b50);
    u16(locals, 20);
    u16(locals, flags);
    u16(locals, method);
    u32(locals, 0); // time, date
    u32(locals, 0); // crc (the reader does not check it)
    u32(locals, stored.length);
    u32(locals, raw.length);
    u16(locals, name.length);
    u16(locals, 0);
    locals.push(...name);
    for (const byte of stored) locals.push(byte);

    u32(central, 0x02014b50);
    u16(central, 20);
    u16(central, 20);
    u16(central, flags);
    u16(central, method);
    u32(central, 0);
    u32(central, 0);
    u32(central, stored.length);
    u32(central, entry.declaredSize ?? raw.length);
    u16(central, name.length);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u32(central, 0);
    u32(central, offset);
    central.push(...name);
  }
  const end: number[] = [];
  u32(end, 0x06054b50);
  u16(end, 0);
  u16(end, 0);
  u16(end, entries.length);
  u16(end, entries.length);
  u32(end, central.length);
  u32(end, locals.length);
  u16(end, 0);
  return new Uint8Array([...locals, ...central, ...end]);
}

const W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

/** A main part whose body holds `body`; the prefix is deliberately not `w`. */
const documentXml = (body: string) =>
  `<?xml version="1.0" encoding="UTF-8"?><x:document xmlns:x="${W}" ` +
  `xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><x:body>${body}</x:body></x:document>`;

const para = (text: string, properties = "") =>
  `<x:p>${properties ? `<x:pPr>${properties}</x:pPr>` : ""}<x:r><x:t xml:space="preserve">${text}</x:t></x:r></x:p>`;

const rels = (target: string) =>
  `<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">` +
  `<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>` +
  `<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="${target}"/>` +
  `</Relationships>`;

const docx = (body: string, extra: FixtureEntry[] = []) =>
  zip([
    { name: "_rels/.rels", data: rels("word/document.xml"), deflate: true },
    { name: "word/document.xml", data: documentXml(body), deflate: true },
    ...extra,
  ]);

const OLE = new Uint8Array([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0, 0, 0, 0]);

async function failure(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  throw new Error("expected a failure");
}

const fileOf = (name: string, bytes: Uint8Array) => ({
  name,
  arrayBuffer: async () => bytes.slice().buffer,
});

// ---- ZIP reader ------------------------------------------------------------------------------

describe("ZIP reader", () => {
  it("reads stored and deflated entries by case-insensitive, slash-tolerant name", async () => {
    const bytes = await zip([
      { name: "a.txt", data: "stored สวัสดี" },
      { name: "Dir\\B.TXT", data: "deflated ".repeat(100), deflate: true },
    ]);
    expect(readZipDirectory(bytes).map((entry) => entry.name)).toEqual(["a.txt", "Dir\\B.TXT"]);
    expect(await readZipEntryText(bytes, "A.TXT")).toBe("stored สวัสดี");
    expect(await readZipEntryText(bytes, "dir/b.txt")).toBe("deflated ".repeat(100));
    expect(await readZipEntryText(bytes, "missing.txt")).toBeNull();
  });

  it.each([
    ["too short", async () => new Uint8Array(10), "not_zip", "not a zip file"],
    [
      "no end record",
      async () => (await zip([{ name: "a", data: "x" }])).subarray(0, 40),
      "corrupt",
      "end of central directory not found",
    ],
    [
      "zip64 marker",
      async () => {
        const bytes = await zip([{ name: "a", data: "x" }]);
        bytes.set([0xff, 0xff, 0xff, 0xff], bytes.length - 6);
        return bytes;
      },
      "unsupported",
      "zip64",
    ],
    [
      "directory offset pointing at data",
      async () => {
        const bytes = await zip([{ name: "a", data: "x" }]);
        bytes.set([0, 0, 0, 0], bytes.length - 6);
        return bytes;
      },
      "corrupt",
      "bad central directory",
    ],
  ])("refuses a directory with %s", async (_case, make, code, message) => {
    const bytes = await make();
    expect(() => readZipDirectory(bytes)).toThrow(expect.objectContaining({ code, message }));
  });

  it.each([
    [{ flags: 1 }, "unsupported", "encrypted entry"],
    [{ method: 12 }, "unsupported", "compression method 12"],
    [{ declaredSize: MAX_ENTRY_BYTES + 1 }, "too_large", "entry too large"],
    [{ method: 8 }, "corrupt", "inflate failed"],
  ])("refuses entry %o", async (overrides, code, message) => {
    const bytes = await zip([{ name: "a.txt", data: "plain text, not deflate", ...overrides }]);
    const error = await failure(readZipEntryText(bytes, "a.txt"));
    expect(error).toBeInstanceOf(ZipError);
    expect(error).toMatchObject({ code, message });
  });

  it("stops a deflate bomb at the cap even when the directory lies about its size", async () => {
    const bomb = new Uint8Array(MAX_ENTRY_BYTES + 1);
    const bytes = await zip([{ name: "bomb.bin", data: bomb, deflate: true, declaredSize: 10 }]);
    expect(bytes.length).toBeLessThan(1024 * 1024);
    const error = await failure(readZipEntryText(bytes, "bomb.bin"));
    expect(error).toMatchObject({ code: "too_large" });
    expect(importErrorMessage(error)).toBe(
      "เปิดไฟล์ Word นี้ไม่ได้ (ไฟล์อาจเสีย) ลองบันทึกใหม่ใน Word หรือคัดลอกข้อความมาวาง",
    );
    // Building and inflating 64 MiB is slow on a loaded machine; the default limit is too tight.
  }, 60_000);
});

// ---- Word documents --------------------------------------------------------------------------

describe("readDocument", () => {
  it.each([
    ["script.doc", "old_doc", 'ไฟล์ .doc แบบเก่าเปิดไม่ได้ ใน Word กด "บันทึกเป็น" แล้วเลือก .docx ก่อน'],
    ["script.DOCX", "encrypted", "ไฟล์นี้ตั้งรหัสผ่านไว้ เอารหัสผ่านออกใน Word ก่อน แล้วเปิดใหม่"],
  ])("reads OLE bytes named %s as %s", async (name, code, message) => {
    const error = await failure(readScriptFile(fileOf(name, OLE)));
    expect(error).toMatchObject({ code });
    expect(importErrorMessage(error)).toBe(message);
  });

  it("names the messages exactly", () => {
    expect(importErrorMessage(new DocxError("old_doc", ""))).toBe(
      'ไฟล์ .doc แบบเก่าเปิดไม่ได้ ใน Word กด "บันทึกเป็น" แล้วเลือก .docx ก่อน',
    );
    expect(importErrorMessage(new ZipError("not_zip", ""))).toBe(
      "ไฟล์นี้ไม่ใช่ไฟล์ Word (.docx) ลองบันทึกจาก Word เป็น .docx หรือคัดลอกข้อความมาวาง",
    );
    expect(importErrorMessage(new TypeError("boom"))).toBe(
      "เปิดไฟล์ Word นี้ไม่ได้ (ไฟล์อาจเสีย) ลองบันทึกใหม่ใน Word หรือคัดลอกข้อความมาวาง",
    );
  });

  it.each([
    [
      "plain text named .docx",
      async () => new TextEncoder().encode("hello there, not a zip"),
      "not_docx",
    ],
    [
      "an EncryptedPackage entry",
      () => zip([{ name: "EncryptedPackage", data: "x" }]),
      "encrypted",
    ],
    ["a zip without the main part", () => zip([{ name: "other.xml", data: "<a/>" }]), "not_docx"],
    ["broken XML", () => zip([{ name: "word/document.xml", data: "<x:document" }]), "corrupt"],
    [
      "no body",
      () => zip([{ name: "word/document.xml", data: `<w:document xmlns:w="${W}"/>` }]),
      "not_docx",
    ],
    [
      "elements in another namespace",
      () =>
        zip([
          {
            name: "word/document.xml",
            data: `<w:document xmlns:w="urn:other"><w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>`,
          },
        ]),
      "not_docx",
    ],
    [
      "only pictures",
      () =>
        docx(
          `<x:p><x:r><x:drawing><wp:inline xmlns:wp="urn:wp"><a:t xmlns:a="urn:a">logo</a:t></wp:inline></x:drawing></x:r></x:p>` +
            `<x:p/><x:p><x:r><x:pict><x:t>shape</x:t></x:pict></x:r></x:p>`,
        ),
      "empty",
    ],
    ["only separators", () => docx(para(" - · — ").replace("—", "-")), "empty"],
  ])("refuses %s", async (_case, make, code) => {
    const error = await failure(readDocument(await make(), "script.docx"));
    expect(error).toBeInstanceOf(DocxError);
    expect(error).toMatchObject({ code });
  });

  it("opens word/document.xml when _rels/.rels is missing", async () => {
    const bytes = await zip([{ name: "word/document.xml", data: documentXml(para("สวัสดี")) }]);
    expect(await readDocument(bytes, "a.docx")).toBe("สวัสดี");
  });

  it("follows the officeDocument relationship to another part", async () => {
    const bytes = await zip([
      { name: "_rels/.rels", data: rels("/content/main.xml") },
      {
        name: "content/main.xml",
        data: documentXml(para("One", '<x:pStyle x:val="Big"/>') + para("Two")),
      },
      {
        name: "content/styles.xml",
        data: `<w:styles xmlns:w="${W}"><w:style w:styleId="Big"><w:name w:val="heading 1"/></w:style></w:styles>`,
      },
    ]);
    expect(await readDocument(bytes, "a.docx")).toBe("One\n\nTwo");
  });
});

describe("document text", () => {
  it("keeps inserted text and drops deleted text, field codes and hidden parts", () => {
    const body =
      `<x:p><x:r><x:t>Keep</x:t></x:r>` +
      `<x:del><x:r><x:delText>GONE-DEL</x:delText></x:r></x:del>` +
      `<x:ins><x:r><x:t xml:space="preserve"> inserted</x:t></x:r></x:ins>` +
      `<x:r><x:fldChar/><x:instrText>HYPERLINK "GONE-FIELD"</x:instrText></x:r>` +
      `<x:r><x:rPr><x:t>GONE-RPR</x:t></x:rPr><x:t xml:space="preserve"> shown</x:t></x:r>` +
      `<mc:AlternateContent><mc:Choice><x:r><x:t>GONE-ALT</x:t></x:r></mc:Choice></mc:AlternateContent>` +
      `<x:moveTo><x:r><x:t xml:space="preserve"> moved</x:t></x:r></x:moveTo></x:p>` +
      `<x:del><x:p><x:r><x:t>GONE-BLOCK</x:t></x:r></x:p></x:del>`;
    const text = documentText(documentXml(body));
    expect(text).toBe("Keep inserted shown moved");
    expect(text).not.toContain("GONE");
  });

  it("writes headings, list items, breaks, symbols and blank lines", () => {
    const styles = new Map([
      ["Bullets", { heading: false, list: true }],
      ["Chapter", { heading: true, list: false }],
    ]);
    const body =
      para("Title text", '<x:pStyle x:val="Title"/>') +
      para("first", "<x:numPr/>") +
      para("second", '<x:pStyle x:val="Bullets"/>') +
      `<x:p><x:r><x:t>a</x:t><x:tab/><x:t>b</x:t><x:br/><x:t xml:space="preserve">  c \u00a0  d </x:t></x:r></x:p>` +
      "<x:p/><x:p/><x:p/>" +
      para("Outline", '<x:outlineLvl x:val="0"/><x:numPr/>') +
      para("Chapter two", '<x:pStyle x:val="Chapter"/>') +
      `<x:p><x:r><x:t>x</x:t><x:noBreakHyphen/><x:t>y</x:t><x:softHyphen/><x:t>z</x:t>` +
      `<x:sym x:char="0041"/><x:sym x:char="F0B7"/></x:r></x:p>`;
    expect(documentText(documentXml(body), styles)).toBe(
      [
        "Title text",
        "",
        "- first",
        "- second",
        "a b",
        "c d",
        "",
        "Outline",
        "",
        "Chapter two",
        "",
        "x-yzA",
      ].join("\n"),
    );
  });

  it("writes table rows as cells joined by a middle dot", () => {
    const cell = (inner: string) => `<x:tc><x:tcPr/>${inner}</x:tc>`;
    const body =
      para("Before") +
      `<x:tbl><x:tblPr/>` +
      `<x:tr>${cell(para("A"))}${cell(para("B"))}</x:tr>` +
      `<x:tr>${cell("<x:p/>")}${cell(para("only"))}</x:tr>` +
      `<x:sdt><x:sdtContent><x:tr>${cell(para("C") + para("D"))}${cell(
        `<x:tbl><x:tr>${cell(para("n1"))}${cell(para("n2"))}</x:tr></x:tbl>`,
      )}</x:tr></x:sdtContent></x:sdt>` +
      `</x:tbl>` +
      `<x:sdt><x:sdtPr><x:alias x:val="GONE"/></x:sdtPr><x:sdtContent>${para("After")}</x:sdtContent></x:sdt>`;
    expect(documentText(documentXml(body))).toBe(
      ["Before", "A · B", "only", "C D · n1 · n2", "", "After"].join("\n"),
    );
  });

  it("normalises to NFC", () => {
    // "é" written as e + combining acute.
    expect(documentText(documentXml(para("Cafe\u0301")))).toBe("Caf\u00e9");
  });
});

// ---- script files ----------------------------------------------------------------------------

describe("readScriptFile", () => {
  it.each([
    ["UTF-8 with a byte-order mark", [0xef, 0xbb, 0xbf, ...new TextEncoder().encode("บท")]],
    ["UTF-16 LE with a byte-order mark", [0xff, 0xfe, 0x1a, 0x0e, 0x17, 0x0e]],
  ])("reads %s without the mark", async (_case, bytes) => {
    expect(await readScriptFile(fileOf("script.txt", new Uint8Array(bytes)))).toBe("บท");
  });

  it("reads a .docx through the document reader", async () => {
    const bytes = await docx(para("ฉากแรก"));
    expect(await readScriptFile(fileOf("บท.docx", bytes))).toBe("ฉากแรก");
  });
});
