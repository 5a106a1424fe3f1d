// @vitest-environment node
import { describe, expect, it } from "vitest";
import { estimateMeasure } from "../cards";
import {
  bigGlyph,
  encodeWithinLimit,
  hitLayer,
  layoutLayers,
  layoutTitle,
  listItems,
  readLayers,
  splitHookText,
  templateFromPreset,
  titleTemplate,
  titleDuration,
  vsSides,
  type TextLayer,
} from ".";

const PORTRAIT = { width: 1080, height: 1920 };

describe("reading designer layers", () => {
  it("repairs placements and fields", () => {
    const [a, b, c] = readLayers([
      { id: "a", kind: "text", place: { x: 3, y: 0.5, w: 0, h: 0.2, rot: 270 }, size: 50 },
      { id: "b", kind: "shape", fill: null },
      { id: "c", kind: "shape" },
    ])!;
    expect(a!.place).toEqual({ x: 1.2, y: 0.5, w: 0.005, h: 0.2, rot: -90 });
    expect((a as TextLayer).size).toBe(30);
    expect([b!.kind === "shape" && b.fill, c!.kind === "shape" && c.fill]).toEqual([
      null,
      "#111111",
    ]);
  });

  it("reads the first 40 entries, drops bad layers and renumbers repeated ids", () => {
    const many = Array.from({ length: 45 }, (_, i) => ({ id: `l${i}`, kind: "emoji", char: "🔥" }));
    expect(readLayers(many)!.length).toBe(40);
    const read = readLayers([
      { id: "x", kind: "emoji", char: "  " },
      { id: "y", kind: "image", src: "data:text/plain;base64,AA" },
      { id: "z", kind: "video" },
      { id: "same", kind: "arrow" },
      { id: "same", kind: "arrow" },
    ])!;
    expect(read.length).toBe(2);
    expect(read[0]!.id).toBe("same");
    expect(read[1]!.id).not.toBe("same");
    expect(readLayers([{ kind: "video" }])).toBeUndefined();
  });

  it("shrinks an unpinned wide layer to 98 % of the frame, leaves a pinned one alone", () => {
    const [wide, pinned] = readLayers([
      { id: "w", kind: "shape", place: { x: 0.5, y: 0.5, w: 1.8, h: 0.2, rot: 0 } },
      {
        id: "p",
        kind: "shape",
        place: { x: 0.5, y: 0.5, w: 1.8, h: 0.2, rot: 0 },
        at: { "9x16": { x: 0.5, y: 0.5, w: 1.8, h: 0.2 } },
      },
    ])!;
    const [a, b] = layoutLayers(PORTRAIT, [wide!, pinned!], {}, estimateMeasure);
    expect(a!.w).toBeCloseTo(0.98 * 1080, 1);
    expect(b!.w).toBeCloseTo(1.8 * 1080, 1);
  });

  it("nests three strokes of 10 % at 10, 20 and 30 % of the text size", () => {
    const [text] = readLayers([
      {
        id: "t",
        kind: "text",
        text: "สวัสดี",
        strokes: [{ color: "#000000" }, { color: "#FF0000" }, { color: "#FFFFFF" }],
      },
    ])!;
    const [laid] = layoutLayers(PORTRAIT, [text!], {}, estimateMeasure);
    const px = laid!.text!.px;
    expect(laid!.text!.strokes.map((s) => Math.round((s.width / px) * 100))).toEqual([10, 20, 30]);
  });

  it("hits a point 5 px outside a turned layer with the 6 px tolerance", () => {
    const [shape] = readLayers([
      { id: "s", kind: "shape", place: { x: 0.5, y: 0.5, w: 0.2, h: 0.1, rot: 90 } },
    ])!;
    const [laid] = layoutLayers({ width: 1000, height: 1000 }, [shape!], {}, estimateMeasure);
    // Turned a quarter: the 200 px side runs up and down.
    expect(hitLayer(laid!, 500, 500 + 100 + 5)).toBe(true);
    expect(hitLayer(laid!, 500, 500 + 100 + 7)).toBe(false);
    expect(hitLayer(laid!, 500 + 50 + 5, 500)).toBe(true);
  });
});

describe("title templates", () => {
  it("falls back to talk for an unknown preset and clamps sizes and texts", () => {
    const t = titleTemplate({
      preset: "nope",
      line1: { size: 40, stroke: { color: "#000000", width: 45 } },
      nameTag: { enabled: true, prefix: "x".repeat(25) },
    })!;
    expect([t.preset, t.line1.size, t.line1.stroke?.width, t.nameTag.prefix.length]).toEqual([
      "talk",
      18,
      30,
      20,
    ]);
    expect(t.line3.enabled).toBe(false);
  });

  it("puts the brand colour where the template's rule says", () => {
    expect(templateFromPreset("plain", "#123456").accentColor).toBe("#123456");
    const split = templateFromPreset("split2", "#FFFFFF");
    expect(split.look!.fx!.line1!.box!.color).toBe("#FFFFFF");
    expect(split.line1.color).toBe("#111111");
    expect(templateFromPreset("talk", "not a colour").accentColor).toBe("#FF2D55");
  });

  it("splits a hook text after a colon and a blank, else near 45 %", () => {
    expect(splitHookText("เคล็ดลับ: ทำคลิปให้คนดูจนจบ")).toEqual(["เคล็ดลับ:", "ทำคลิปให้คนดูจนจบ"]);
    expect(splitHookText("ไม่มีช่องว่างเลย")).toEqual(["ไม่มีช่องว่างเลย", ""]);
    expect(splitHookText("one two three four five")).toEqual(["one two three", "four five"]);
  });

  it("reads the arrangements' parts", () => {
    expect(bigGlyph("3 วิธี ทำคลิป", "ให้ปัง")).toEqual({
      glyph: "3",
      line1: "วิธี ทำคลิป",
      line2: "ให้ปัง",
    });
    expect(bigGlyph("ทำได้จริง", "ไหม?")?.glyph).toBe("?");
    // A keycap is the big glyph whole, with nothing of it left in the line.
    expect(bigGlyph("3️⃣ เคล็ดลับ", "ถ่ายคลิป")).toEqual({
      glyph: "3️⃣",
      line1: "เคล็ดลับ",
      line2: "ถ่ายคลิป",
    });
    expect(bigGlyph("ทำตาม", "ข้อ 5\u20E3 ก่อน")?.glyph).toBe("5\u20E3");
    expect(vsSides("iPhone vs", "Android")).toEqual(["iPhone", "Android"]);
    expect(listItems("แสง, เสียง · มุมกล้อง")).toEqual(["แสง", "เสียง", "มุมกล้อง"]);
  });

  it("holds the hook scene only when asked, and never past the clip", () => {
    const t = titleTemplate({ preset: "talk", durationSec: 3, holdHookScene: true })!;
    expect(titleDuration(t, 5, 10)).toBe(5);
    expect(titleDuration(t, 5, 2)).toBe(2);
  });
});

describe("title layout", () => {
  const lines = { line1: "เคล็ดลับทำคลิป", line2: "ให้คนดูจนจบ", accent: ["คลิป"] };

  it("shrinks a title that covers the speaker's face until it clears it", () => {
    const template = titleTemplate({ preset: "talk" })!;
    const free = layoutTitle({ frame: PORTRAIT, template, text: lines, measure: estimateMeasure });
    expect([free.scale, free.overlapsSubject]).toEqual([1, false]);
    const face = { x: 0.2, y: 0.32, w: 0.6, h: 0.2 };
    const avoided = layoutTitle({
      frame: PORTRAIT,
      template,
      text: lines,
      measure: estimateMeasure,
      avoid: face,
    });
    expect(avoided.scale).toBeLessThan(1);
    expect(avoided.rows[0]!.runs.some((r) => r.accent)).toBe(true);
  });

  it("keeps 0.4 when it still touches the buttons zone", () => {
    const template = titleTemplate({ preset: "talk", position: "middle" })!;
    const wide = { line1: "ข".repeat(40), line2: "ค".repeat(40), accent: [] };
    const layout = layoutTitle({
      frame: PORTRAIT,
      template,
      text: wide,
      measure: estimateMeasure,
      avoid: { x: 0, y: 0, w: 1, h: 1 },
    });
    expect(layout.scale).toBeGreaterThanOrEqual(0.4);
  });

  it("uses a stored fit as it is when nothing is to be avoided", () => {
    const template = titleTemplate({ preset: "talk" })!;
    expect(
      layoutTitle({ frame: PORTRAIT, template, text: lines, measure: estimateMeasure, fit: 0.3 })
        .scale,
    ).toBe(0.4);
  });

  it("lays out decorated looks: a big number, a versus badge, list bullets", () => {
    const bignum = layoutTitle({
      frame: PORTRAIT,
      template: templateFromPreset("bignum"),
      text: { line1: "5 ข้อ", line2: "ห้ามพลาด", accent: [] },
      measure: estimateMeasure,
    });
    expect(bignum.rows[0]!.kind).toBe("big");
    const vs = layoutTitle({
      frame: PORTRAIT,
      template: templateFromPreset("vs"),
      text: { line1: "กาแฟ หรือ ชา", line2: "", accent: [] },
      measure: estimateMeasure,
    });
    expect(vs.vsBadge).toBeDefined();
    expect(vs.rows.map((r) => r.runs.map((x) => x.text).join(""))).toEqual(["กาแฟ", "ชา"]);
    const list = layoutTitle({
      frame: PORTRAIT,
      template: templateFromPreset("list"),
      text: { line1: "3 ข้อ", line2: "แสง, เสียง, มุม", accent: [] },
      measure: estimateMeasure,
    });
    expect(list.rows.filter((r) => r.bullet).map((r) => r.bullet!.label)).toEqual(["1", "2", "3"]);
  });
});

describe("cover files", () => {
  it("re-encodes 0.08 lower until the file fits, the last try at 0.36", () => {
    const tried: number[] = [];
    const big = (q: number) => {
      tried.push(q);
      return `data:image/jpeg;base64,${"A".repeat(Math.round(q * 4_000_000))}`;
    };
    const out = encodeWithinLimit(big, 2_000_000);
    expect(tried).toEqual([0.92, 0.84, 0.76, 0.68, 0.6]);
    expect(out.quality).toBe(0.6);
    const never = encodeWithinLimit((q) => (tried.push(q), `data:,${"A".repeat(4_000_000)}`), 10);
    expect(never.quality).toBe(0.36);
  });
});
