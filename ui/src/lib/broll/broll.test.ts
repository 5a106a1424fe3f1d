// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  addEntry,
  brollOverlays,
  bubbleGeometry,
  defaultBubbleCorner,
  dragEntry,
  speedCheck,
  type BrollEntry,
} from ".";

const entry = (patch: Partial<BrollEntry>): BrollEntry => ({
  id: "e",
  sceneId: "s",
  keyword: "กาแฟ",
  query: "coffee",
  offsetSec: 0,
  durationSec: 2,
  zoom: 1.15,
  ...patch,
});

const asset = {
  kind: "stock" as const,
  path: "/p/broll/a.mp4",
  relPath: "broll/a.mp4",
  label: "a",
  durationSec: 6,
};

describe("b-roll speed", () => {
  it("plays a fast entry at normal speed when the clip is too short", () => {
    const check = speedCheck(
      entry({ durationSec: 4, speed: "fast", asset: { ...asset, kind: "own", fileStart: 1 } }),
    );
    expect(check).toEqual({ note: "คลิปสั้นไป (มี 5.0 วิ ต้องใช้ 8.0 วิ) · ใช้ความเร็วปกติ" });
    expect(
      speedCheck(entry({ speed: "slow", asset: { ...asset, relPath: "broll/a.JPG" } })).note,
    ).toBe("ภาพนิ่งปรับความเร็วไม่ได้ · ใช้ความเร็วปกติ");
    expect(speedCheck(entry({ speed: "slow", asset }))).toEqual({ speed: "slow" });
  });
});

describe("b-roll overlays", () => {
  const matte = entry({ offsetSec: 9.5, durationSec: 2, matte: true, asset });
  const plans = [{ sceneId: "s", outStart: 0 }];

  it("shortens a matte cut-away that crosses a cut, or shows it full frame", () => {
    const cutAt = (t: number) => [
      { source: "f", start: 0, end: t },
      { source: "f", start: 20, end: 30 },
    ];
    const short = brollOverlays({ entries: [matte], plans, ranges: cutAt(10.4) });
    expect(short.overlays).toEqual([
      {
        file: "broll/a.mp4",
        startInOutput: 9.5,
        duration: 0.9,
        kind: "broll",
        matteOf: { source: "f", start: 9.5, end: 10.4 },
        zoom: 1.15,
      },
    ]);
    expect([short.cutaways, short.warnings]).toEqual([
      1,
      ['B-roll ที่คำว่า "กาแฟ" สั้นลงเหลือ 0.9 วิ เพราะคร่อมรอยตัด (Matte ต้องอยู่ในช่วงเดียวกัน)'],
    ]);
    const full = brollOverlays({ entries: [matte], plans, ranges: cutAt(9.9) });
    expect(full.overlays).toEqual([
      { file: "broll/a.mp4", startInOutput: 9.5, duration: 2, kind: "broll", zoom: 1.15 },
    ]);
    expect([full.cutaways, full.warnings]).toEqual([
      0,
      ['B-roll ที่คำว่า "กาแฟ" คร่อมรอยตัด จึงใส่แบบเต็มจอ (ไม่มีคนพูดอยู่หน้า)'],
    ]);
  });

  it("puts a bubble opposite the captions, left when the logo takes the right", () => {
    expect(defaultBubbleCorner({ captions: "top", logoCorner: "br" })).toBe("bottom-left");
    expect(defaultBubbleCorner({ captions: "bottom" })).toBe("top-right");
    const out = brollOverlays({
      entries: [entry({ bubble: true, asset })],
      plans,
      ranges: [{ source: "f", start: 0, end: 5 }],
      look: { captions: "top", logoCorner: "ล่างขวา" },
    });
    expect(out.overlays[0]!.bubble).toEqual({ corner: "bottom-left" });
    expect(bubbleGeometry({ width: 1080, height: 1920 }, "top-right")).toEqual({
      x: (1080 - 49 - 368) / 1080,
      y: 173 / 1920,
      size: 368 / 1080,
    });
  });
});

describe("editing entries", () => {
  it("stops a dragged end at the next entry and refuses to shrink below 0.8 s", () => {
    const list = [
      entry({ id: "a", offsetSec: 0, durationSec: 2 }),
      entry({ id: "b", offsetSec: 3, durationSec: 2 }),
    ];
    expect(dragEntry(list, "a", 10, 5, "end").find((e) => e.id === "a")!.durationSec).toBe(3);
    expect(dragEntry(list, "a", 10, -5, "end").find((e) => e.id === "a")!.durationSec).toBe(0.8);
    expect(dragEntry(list, "b", 10, 9, "move").find((e) => e.id === "b")!.offsetSec).toBe(8);
  });

  it("adds entries with the next free id", () => {
    const once = addEntry([], "s", 10, { bubble: true });
    const twice = addEntry(once, "s", 10);
    expect(twice.map((e) => [e.id, e.offsetSec, e.durationSec, e.bubble ?? false])).toEqual([
      ["s:user-1", 3, 3, true],
      ["s:user-2", 3, 3, false],
    ]);
  });
});
