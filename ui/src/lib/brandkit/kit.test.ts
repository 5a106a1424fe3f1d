// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  brandColorOf,
  brandLogoOf,
  confirmedBrandKit,
  emptyBrandKit,
  normalizeBrandKit,
  normalizeWebsite,
} from "./kit";

describe("normalizeBrandKit", () => {
  it("gives no kit for anything that is not an object", () => {
    for (const value of [null, undefined, "kit", 3, [], true]) {
      expect(normalizeBrandKit(value)).toBeUndefined();
    }
  });

  it("turns an empty object into the empty kit", () => {
    expect(normalizeBrandKit({})).toEqual(emptyBrandKit());
  });

  it("cleans a messy kit", () => {
    const messy = {
      assets: [
        { id: "a1", name: "  โลโก้   หลัก ", kind: "logo", variant: "primary", path: "logo.png" },
        { id: 7, name: "bad id" },
        { name: "no id" },
        "not an asset",
      ],
      colors: [
        { hex: "#e11d48", role: "primary", name: "  แดง   กุหลาบ  " },
        { hex: "0f0", role: "brand" },
        { hex: "#12345", role: "accent" },
        { hex: "#ABCDEF", role: "accent", name: "x".repeat(50) },
        ...Array.from({ length: 14 }, (_, i) => ({ hex: `#0000${String(i).padStart(2, "0")}` })),
      ],
      fonts: { heading: "Kanit", headingWeight: 700 },
      rules: {
        tone: ["  เป็น   กันเอง ", "", 5, { text: "สุภาพ", quote: "polite" }, "a", "b", "c", "d"],
        do: ["ใช้สีแดง\nเป็นหลัก"],
        dont: "not a list",
        style: ["flat", "y".repeat(30)],
        brollMood: ["bright natural light"],
        tagline: "  กาแฟ   ดี  ทุกวัน ",
      },
      shape: { corners: "round", decor: "yes", logoClearSpace: 0.9 },
      confirmedAt: 1700000000000,
      website: "  https://brand.example/about  ",
    };
    const kit = normalizeBrandKit(messy)!;
    expect(kit.assets).toEqual([
      { id: "a1", name: "โลโก้ หลัก", kind: "logo", variant: "primary", path: "logo.png" },
    ]);
    expect(kit.colors).toHaveLength(12);
    expect(kit.colors.slice(0, 3)).toEqual([
      { hex: "#E11D48", role: "primary", name: "แดง กุหลาบ" },
      { hex: "#00FF00", role: "secondary" },
      { hex: "#ABCDEF", role: "accent", name: "x".repeat(40) },
    ]);
    expect(kit.fonts).toEqual({ heading: "Kanit", headingWeight: 700 });
    expect(kit.rules).toEqual({
      tone: ["เป็น กันเอง", "สุภาพ", "a", "b", "c", "d"],
      do: ["ใช้สีแดง เป็นหลัก"],
      dont: [],
      style: ["flat", "y".repeat(24)],
      brollMood: ["bright natural light"],
      tagline: "กาแฟ ดี ทุกวัน",
    });
    expect(kit.shape).toEqual({ corners: "soft", decor: true, logoClearSpace: 0.3 });
    expect(kit.confirmedAt).toBe(1700000000000);
    expect(kit.website).toBe("https://brand.example/about");
  });

  it("keeps valid shape choices and drops an unset confirmation", () => {
    const kit = normalizeBrandKit({
      shape: { corners: "sharp", decor: false, logoClearSpace: -1 },
      confirmedAt: 0,
    })!;
    expect(kit.shape).toEqual({ corners: "sharp", decor: false, logoClearSpace: 0 });
    expect(kit.confirmedAt).toBeUndefined();
    expect(confirmedBrandKit({ confirmedAt: 0 })).toBeUndefined();
    expect(confirmedBrandKit({ confirmedAt: 5 })?.confirmedAt).toBe(5);
  });
});

describe("normalizeWebsite", () => {
  it.each([
    ["https://a.example", "https://a.example"],
    ["http://a.example/x?y=1", "http://a.example/x?y=1"],
    ["a.example", ""],
    ["javascript:alert(1)", ""],
    ["ftp://a.example", ""],
    ["https://a.example/has space", ""],
    [`https://a.example/${"p".repeat(300)}`, ""],
  ])("%s", (input, expected) => {
    expect(normalizeWebsite(input)).toBe(expected);
  });
});

describe("lookups", () => {
  const kit = normalizeBrandKit({
    colors: [
      { hex: "#111111", role: "accent" },
      { hex: "#222222", role: "primary" },
      { hex: "#333333", role: "primary" },
    ],
    assets: [
      { id: "l0", name: "empty", kind: "logo", variant: "mono" },
      { id: "l1", name: "mono", kind: "logo", variant: "mono", src: "data:image/png;base64,AA" },
      { id: "l2", name: "plain", kind: "logo", path: "main.png" },
      { id: "b1", name: "book", kind: "brandbook", path: "book.pdf" },
    ],
  });

  it("answers the first colour of a role", () => {
    expect(brandColorOf(kit, "primary")?.hex).toBe("#222222");
    expect(brandColorOf(kit, "neutral")).toBeUndefined();
  });

  it("answers the first logo of a variant that has a file", () => {
    expect(brandLogoOf(kit, "mono")?.id).toBe("l1");
    expect(brandLogoOf(kit, "primary")?.id).toBe("l2");
    expect(brandLogoOf(kit, "icon")).toBeUndefined();
  });
});
