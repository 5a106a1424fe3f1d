// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { FontLibraryIndex } from "../../lib/fonts/library";
import { SHIPPED_FONTS } from "../../lib/fonts/shipped";
import { downloadedFonts, fontListing } from "./FontsRow";

const weight = (w: number, file: string, bytes: number) => ({ weight: w, style: "normal" as const, file, bytes, sha256: "0".repeat(64) }); // prettier-ignore

const index: FontLibraryIndex = {
  schema: 1,
  generated: "",
  base: "https://fonts.example.test/v1/",
  families: [
    { family: "Kanit", slug: "kanit", category: "readable", thai: true, core: true, weights: [weight(300, "kanit-300.ttf", 1000), weight(400, "kanit-400.ttf", 2000)], bytes: 3000, license: { id: "OFL-1.1", url: "https://fonts.example.test/ofl", file: "OFL.txt" }, copyright: "Copyright Cadson Demak" },
    { family: "Sarabun", slug: "sarabun", category: "formal", thai: true, core: true, weights: [weight(400, "sarabun-400.ttf", 500)], bytes: 500, license: { id: "OFL-1.1", file: "OFL.txt" } },
    { family: "Baloo", slug: "baloo", category: "display", thai: true, core: false, weights: [weight(400, "baloo-400.ttf", 4000)], bytes: 4000, license: { id: "Apache-2.0", url: "https://fonts.example.test/apache", file: "LICENSE" } },
  ],
}; // prettier-ignore

describe("font licences", () => {
  it("lists the families of the app first, then those the library alone offers", () => {
    const listing = fontListing(index);
    expect(listing).toHaveLength(SHIPPED_FONTS.length + 1);
    expect(listing.at(-1)).toEqual({
      family: "Baloo",
      category: "display",
      origin: "โหลดเมื่อใช้",
      licence: "Apache-2.0",
      licenceUrl: "https://fonts.example.test/apache",
      copyright: "ดูผู้สร้างในรายละเอียดของแพ็กเกจฟอนต์",
    });
    const byName = (name: string) => listing.find((font) => font.family === name)!;
    // The library adds a lighter Kanit: more weights load on use.
    expect(byName("Kanit")).toMatchObject({ origin: "มากับแอป + น้ำหนักเพิ่มโหลดเมื่อใช้", copyright: "Copyright Cadson Demak" });
    expect(byName("Sarabun")).toMatchObject({ origin: "มากับแอป", licence: "OFL-1.1" });
    expect(byName("Sarabun").licenceUrl).toBe(byName("Mitr").licenceUrl);
    // A shipped family the library does not list reads as OFL 1.1 with its official text.
    expect(byName("Mitr")).toMatchObject({ origin: "มากับแอป", licence: "OFL-1.1", category: "display" });
    expect(byName("Mitr").licenceUrl).toMatch(/^https:\/\//);
  }); // prettier-ignore

  it("counts the downloaded files the catalogue knows", () => {
    expect(downloadedFonts(index, new Set(["kanit-300.ttf", "baloo-400.ttf"]))).toEqual({ files: 2, bytes: 5000 });
  }); // prettier-ignore
});
