// @vitest-environment node
import { describe, expect, it } from "vitest";
import { defaultStyle } from "../project/defaults";
import {
  resolveFont,
  validateFontIndex,
  fontCatalogue,
  libraryFamilies,
  searchFonts,
} from "../fonts";
import {
  captionBasePath,
  captionImagePath,
  captionLayout,
  captionLook,
  captionOverlays,
  cardPalette,
  cardTheme,
  contrastRatio,
  ensureContrast,
  hash53,
  luminance,
  mixColour,
  splitAccentRuns,
  stableJson,
  textOn,
} from ".";

describe("font resolution", () => {
  it.each([
    ["Kanit SemiBold", undefined, { font: "Kanit", weight: 600 }],
    ["Kanit", 650, { font: "Kanit", weight: 700 }],
    ["Comic Whatever", 400, { font: "Prompt", weight: 400 }],
    ["Montserrat+Sarabun", 700, { font: "Sarabun", weight: 700 }],
    ["Kanit Extra Bold", undefined, { font: "Kanit", weight: 800 }],
    ["Itim", 800, { font: "Itim", weight: 400 }],
    ["brand:Acme", 500, { font: "brand:Acme", weight: 500 }],
  ])("%s at %s", (name, weight, expected) => {
    expect(resolveFont(name, weight)).toEqual(expected);
  });

  it("finds families by category and words", () => {
    expect(searchFonts("ลายมือ", "all").map((f) => f.family)).toContain("Mali");
    expect(searchFonts("", "display").map((f) => f.family)).toEqual([
      "Mitr",
      "Chonburi",
      "Pattaya",
      "Chakra Petch",
    ]);
  });
});

describe("font library catalogue", () => {
  const sha = "A".repeat(64);
  const weight = (file: string, w = 400) => ({
    weight: w,
    style: "normal",
    file,
    bytes: 100,
    sha256: sha,
  });
  const family = (name: string, weights: unknown[]) => ({
    family: name,
    category: "display",
    thai: false,
    license: { id: "OFL-1.1", file: "ofl/license.txt" },
    weights,
  });

  it("drops weights in folders with capitals and families left without weights", () => {
    const index = validateFontIndex({
      schema: 1,
      families: [
        family("Anton", [weight("anton/Anton-Regular.ttf"), weight("Anton/Anton-Bold.ttf", 700)]),
        family("Bebas", [weight("Bebas/Bebas.ttf")]),
        family("anton", [weight("anton/x.ttf")]),
        { ...family("Lobster", [weight("lobster/l.woff2")]) },
      ],
    })!;
    expect(index.families.map((f) => [f.family, f.weights.map((w) => w.weight)])).toEqual([
      ["Anton", [400]],
    ]);
    expect(index.families[0]!.weights[0]!.sha256).toBe("a".repeat(64));
  });

  it("gives a shipped family the library's extra weights", () => {
    const index = validateFontIndex({
      schema: 1,
      families: [
        {
          ...family("Kanit", [weight("kanit/Kanit-Black.ttf", 900)]),
          thai: true,
          category: "readable",
        },
      ],
    })!;
    const kanit = fontCatalogue(libraryFamilies(index)).find((f) => f.family === "Kanit")!;
    expect(kanit.weights).toEqual([400, 500, 600, 700, 800, 900]);
    expect(resolveFont("Kanit", 900, 600, fontCatalogue(libraryFamilies(index)))).toEqual({
      font: "Kanit",
      weight: 900,
    });
  });
});

describe("colours", () => {
  it("measures luminance and contrast", () => {
    expect(luminance("#FFFFFF")).toBeCloseTo(1);
    expect(luminance("#000")).toBe(0);
    expect(contrastRatio("#FFFFFF", "#000000")).toBeCloseTo(21);
    expect(textOn("#FDE047")).toBe("#111111");
    expect(textOn("not a colour")).toBe("#FFFFFF");
    expect(mixColour("#000000", "#FFFFFF", 0.5)).toBe("#808080");
  });

  it("pushes a colour until it contrasts", () => {
    const pushed = ensureContrast("#111111", "#000000", "#FFFFFF", 2.6);
    expect(contrastRatio(pushed, "#000000")).toBeGreaterThanOrEqual(2.6);
  });
});

describe("caption look", () => {
  const frame = (width: number, height: number) => ({ width, height });
  it.each([
    [82, frame(1080, 1920), 82],
    [82, frame(720, 1280), 55],
    [10, frame(100, 100), 12],
  ])("size %s on %o is %s px", (size, f, px) => {
    expect(captionLook({ ...defaultStyle().subtitle, size }, "bold-pop", "#E11D48", f).sizePx).toBe(
      px,
    );
  });

  it("takes the theme's accent, else the brand colour, and leaves a missing animation out", () => {
    const style = defaultStyle().subtitle;
    expect(captionLook(style, "bold-pop", "#E11D48", frame(1080, 1920)).accent).toBe("#FF4D6D");
    const look = captionLook(style, "corporate", "#E11D48", frame(1080, 1920));
    expect([look.accent, look.boxColor, "animation" in look]).toEqual([
      "#E11D48",
      "#2563EB",
      false,
    ]);
  });

  it("places bottom captions to end at 80 % of a portrait frame", () => {
    const look = captionLook(defaultStyle().subtitle, "bold-pop", "#E11D48", frame(1080, 1920));
    const geometry = captionLayout(
      ["สวัสดี", "ครับ"],
      ["ครับ"],
      look,
      frame(1080, 1920),
      1,
      (t) => t.length * 40,
    );
    expect(geometry.lineHeight).toBe(Math.round(1.32 * 82));
    expect(geometry.top + geometry.lineHeight * 2).toBeCloseTo(1920 * 0.8);
    expect(geometry.lines[1]!.runs).toEqual([{ text: "ครับ", accent: true }]);
    expect(geometry.stroke).toBe(Math.max(2, Math.round((82 * 9) / 100)));
  });

  it("shrinks a line that is too wide once", () => {
    const look = captionLook(defaultStyle().subtitle, "bold-pop", "#E11D48", frame(1080, 1920));
    const geometry = captionLayout(
      ["x".repeat(40)],
      [],
      look,
      frame(1080, 1920),
      1,
      (t, font) => t.length * Number(/(\d+)px/.exec(font)![1]),
    );
    expect(geometry.size).toBeLessThan(82);
    expect(geometry.size).toBeGreaterThanOrEqual(41);
  });

  it("splits accent runs, longer words first", () => {
    expect(splitAccentRuns("ลดราคาวันนี้", ["ลด", "ลดราคา"])).toEqual([
      { text: "ลดราคา", accent: true },
      { text: "วันนี้", accent: false },
    ]);
  });
});

describe("files and hashes", () => {
  it("names caption images and maps variants back", () => {
    const path = captionImagePath("c1", { width: 1080, height: 1920 }, 12, 3);
    expect(path).toBe("render/c1/captions/1080x1920/012_m03.png");
    expect(captionBasePath(path)).toBe("render/c1/captions/1080x1920/012.png");
  });

  it("skips cues of 0.02 s or less and never starts before 0", () => {
    expect(
      captionOverlays(
        [
          { start: -0.1, end: 1 },
          { start: 2, end: 2.02 },
        ],
        ["a.png", "b.png"],
      ),
    ).toEqual([{ file: "a.png", startInOutput: 0, duration: 1, kind: "caption" }]);
  });

  it("writes stable JSON and a 14-digit hash", () => {
    expect(stableJson({ b: 1, a: [1, { d: undefined, c: 2 }] })).toBe('{"a":[1,{"c":2}],"b":1}');
    expect(hash53("a")).toMatch(/^[0-9a-f]{14}$/);
    expect(hash53("a")).not.toBe(hash53("b"));
  });
});

describe("card theme", () => {
  it("derives dark, light and brand palettes", () => {
    const style = defaultStyle();
    const theme = cardTheme(style, { channelName: "ช่อง" });
    expect(theme.base).toBe("dark");
    expect(theme.heading).toMatchObject({ font: "Kanit", weight: 700 });
    expect(theme.body.weight).toBeLessThanOrEqual(500);
    const dark = cardPalette(theme, "auto");
    expect(dark.bg).toBe("#111827");
    expect(contrastRatio(dark.accent, dark.bg)).toBeGreaterThanOrEqual(2.6);
    const brand = cardPalette(theme, "brand");
    expect([brand.bg, brand.fg, brand.onAccent]).toEqual(["#E11D48", "#FFFFFF", "#E11D48"]);
    expect(
      cardPalette(cardTheme({ ...style, theme: "minimal-clean" }, { channelName: "" }), "auto").bg,
    ).toBe("#F5F5F4");
  });
});
