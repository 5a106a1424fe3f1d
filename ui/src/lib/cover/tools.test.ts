// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  baseLinesToLayers,
  duplicateLayer,
  moveLayer,
  newLayer,
  pinLayer,
  pushHistory,
  redoHistory,
  reorderLayer,
  scaleLayer,
  snapPoint,
  snapRotation,
  startHistory,
  undoHistory,
} from "./edit";
import {
  frameMetrics,
  frameTimes,
  scoreFrames,
  timelineToSource,
  type FrameMetrics,
} from "./frames";
import {
  readTemplateFile,
  renameTemplate,
  saveTemplate,
  duplicateTemplate,
  templateFileName,
  writeTemplateFile,
} from "./saved";
import { templateFromPreset, type TitleTemplate } from "./templates";
import type { CoverLayer, TextLayer } from "./layers";

describe("frame sampling", () => {
  it.each([
    [0, 10, 3, [0.15, 5, 9.85]],
    [2, 2.02, 5, [2.01]],
    [0, 4, 1, [2]],
    [-3, 1, 2, [0.15, 0.85]],
    [5, 1, 3, [5]],
  ])("from %s to %s, %s times", (from, to, n, times) => {
    expect(frameTimes(from, to, n)).toEqual(times);
  });

  it("maps timeline times through the ranges, and nothing past their end", () => {
    const ranges = [
      { source: "a", start: 10, end: 12 },
      { source: "b", start: 0, end: 1 },
      { source: "c", start: 5, end: 3 },
      { source: "d", start: 20, end: 21 },
    ];
    expect(timelineToSource(ranges, 1.5)).toEqual({ source: "a", t: 11.5 });
    expect(timelineToSource(ranges, 2)).toEqual({ source: "b", t: 0 });
    expect(timelineToSource(ranges, 3.25)).toEqual({ source: "d", t: 20.25 });
    expect(timelineToSource(ranges, 4)).toEqual({ source: "d", t: 21 });
    expect(timelineToSource(ranges, 4.01)).toBeUndefined();
    expect(timelineToSource([], 0)).toBeUndefined();
  });
});

function picture(width: number, height: number, paint: (x: number, y: number) => number[]) {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const [r, g, b] = paint(x, y);
      data.set([r!, g!, b!, 255], (y * width + x) * 4);
    }
  return data;
}

describe("frame metrics and ranking", () => {
  it("finds the skin region as the subject and measures exposure", () => {
    // A grey frame with a skin-coloured block in its upper middle.
    const m = frameMetrics(
      picture(40, 40, (x, y) =>
        x >= 15 && x < 25 && y >= 5 && y < 15 ? [200, 140, 110] : [128, 128, 128],
      ),
      40,
      40,
    );
    expect(m.subject).toEqual({ x: 15 / 40, y: 5 / 40, w: 10 / 40, h: 10 / 40 });
    expect(m.dark).toBe(0);
    expect(m.sharpness).toBeGreaterThan(0);
    const flat = frameMetrics(
      picture(8, 8, () => [0, 0, 0]),
      8,
      8,
    );
    expect(flat).toEqual({ sharpness: 0, brightness: 0, dark: 1, bright: 0, skin: 0 });
  });

  const metrics = (over: Partial<FrameMetrics>): { metrics: FrameMetrics } => ({
    metrics: { sharpness: 100, brightness: 0.5, dark: 0, bright: 0, skin: 0, ...over },
  });

  it("notes dark, blurred, faceless and covered frames and ranks the clean one first", () => {
    const face = { x: 0.4, y: 0.2, w: 0.2, h: 0.2 };
    const frames = [
      metrics({ brightness: 0.3, dark: 0.1, subject: face }),
      metrics({ sharpness: 20, subject: face }),
      metrics({}),
      metrics({ subject: face }),
      metrics({ subject: face }),
    ];
    const ranked = scoreFrames(frames, { x: 0, y: 0.15, w: 1, h: 0.1 });
    expect(ranked[0]!.frame).toBe(frames[3]);
    expect(ranked[1]!.frame).toBe(frames[4]);
    const notes = (i: number) => ranked.find((r) => r.frame === frames[i])!.notes;
    expect(notes(0)).toContain("มืดไป");
    // Dim alone keeps enough exposure to pass.
    expect(scoreFrames([metrics({ brightness: 0.3 })])[0]!.notes).toEqual([]);
    expect(notes(1)).toContain("ภาพเบลอ / ขยับ");
    expect(notes(2)).toContain("ไม่เห็นคน");
    expect(notes(3)).toContain("ข้อความทับหน้า");
    expect(ranked[0]!.score).toBe(Math.round(1000 * (0.5 + 0.22 + 0.18 + 0.1 * 0.75)) / 10);
  });
});

const cover = (layers: CoverLayer[] = []): TitleTemplate => ({
  ...templateFromPreset("talk"),
  layers,
});

describe("layer operations", () => {
  it("duplicates right after the original, offset and without its own placements", () => {
    const a = { ...newLayer("emoji"), id: "a", place: { x: 0.99, y: 0.5, w: 0.2, h: 0.2, rot: 0 } };
    const b = { ...newLayer("shape"), id: "b" };
    const pinned = pinLayer(cover([a, b]), "a", "4x5", true);
    const { cover: next, id } = duplicateLayer(pinned, "a");
    expect(next.layers!.map((l) => l.id)).toEqual(["a", id, "b"]);
    expect(next.layers![1]!.place).toMatchObject({ x: 1, y: 0.53 });
    expect(next.layers![1]!.at).toBeUndefined();
    expect(pinned.layers![0]!.at).toBeDefined();
  });

  it("reorders to the front, back or by a clamped step", () => {
    const c = cover(["a", "b", "c"].map((id) => ({ ...newLayer("emoji"), id })));
    const order = (t: TitleTemplate) => t.layers!.map((l) => l.id).join("");
    expect(order(reorderLayer(c, "a", "front"))).toBe("bca");
    expect(order(reorderLayer(c, "c", "back"))).toBe("cab");
    expect(order(reorderLayer(c, "b", 5))).toBe("acb");
    expect(order(reorderLayer(c, "b", -5))).toBe("bac");
  });

  it("moves the shape's own placement when pinned and scales text letters within bounds", () => {
    const t = { ...newLayer("text"), id: "t" } as TextLayer;
    const pinned = pinLayer(cover([t]), "t", "16x9", true);
    const moved = moveLayer(pinned, "t", 0.2, 0.7, "16x9");
    expect(moved.layers![0]!.at!["16x9"]).toMatchObject({ x: 0.2, y: 0.7 });
    expect(moved.layers![0]!.place).toMatchObject({ x: 0.5, y: 0.3 });
    const unpinned = pinLayer(moved, "t", "16x9", false);
    expect(unpinned.layers![0]!.at).toBeUndefined();
    const big = scaleLayer(cover([t]), "t", 100).layers![0] as TextLayer;
    expect(big.size).toBe(30);
    expect(big.place.w).toBe(2);
    const small = scaleLayer(cover([t]), "t", 0.5).layers![0] as TextLayer;
    expect(small.size).toBe(4.5);
  });

  it("snaps to guides and other layers within reach", () => {
    expect(snapPoint(0.505, 0.3, [])).toEqual({ x: 0.5, y: 0.3, guides: { x: 0.5 } });
    expect(snapPoint(0.7, 0.41, [{ x: 0.71, y: 0.9, w: 1, h: 1, rot: 0 }])).toEqual({
      x: 0.71,
      y: 0.41,
      guides: { x: 0.71 },
    });
  });

  it.each([
    [47, 45],
    [50, 50],
    [-178, -180],
    [-227, 135],
    [183, 180],
    [12.4, 12],
  ])("rotation %s snaps to %s", (deg, out) => {
    expect(snapRotation(deg)).toBe(out);
  });

  it("keeps 80 undo steps; an unchanged push or a replacing push adds none", () => {
    let h = startHistory(0);
    for (let i = 1; i <= 81; i++) h = pushHistory(h, i);
    h = pushHistory(h, 81);
    h = pushHistory(h, 82, true);
    let undone = 0;
    for (let p = undoHistory(h); p !== h; h = p, p = undoHistory(h)) undone++;
    expect(undone).toBe(80);
    expect(h.present).toBe(1);
    expect(redoHistory(h).present).toBe(2);
    expect(pushHistory(h, 99).future).toEqual([]);
  });

  it("turns the headline into two text layers only when asked and only once", () => {
    const plain = templateFromPreset("talk");
    expect(baseLinesToLayers(plain, false).layers).toBeUndefined();
    const made = baseLinesToLayers(plain, true);
    expect(made.hideBase).toBe(true);
    expect(made.layers!.map((l) => (l as TextLayer).source)).toEqual(["line1", "line2"]);
    expect(baseLinesToLayers(made, true)).toBe(made);
  });
});

describe("saved templates and the template file", () => {
  const base = templateFromPreset("news");

  it("replaces an entry in front, keeping its birth and picture; blank renames do nothing", () => {
    let { list, id } = saveTemplate([], { name: "  ", template: base, thumb: "data:x" }, 1);
    ({ list } = saveTemplate(list, { name: "สอง", template: base }, 2));
    const again = saveTemplate(
      list,
      { id, name: "หนึ่ง", template: base, thumb: "x".repeat(120_001) },
      3,
    );
    expect(again.list.map((t) => t.name)).toEqual(["หนึ่ง", "สอง"]);
    expect(again.list[0]).toMatchObject({ id, createdAt: 1, updatedAt: 3, thumb: "data:x" });
    expect(list.find((t) => t.id === id)!.name).toBe("แม่แบบของฉัน");
    expect(renameTemplate(again.list, id, "   ")).toEqual(again.list);
    const copies = duplicateTemplate(again.list, id, 4);
    expect(copies.map((t) => t.name)).toEqual(["หนึ่ง", "หนึ่ง (สำเนา)", "สอง"]);
  });

  it("reads back what it writes, counting dropped layers", () => {
    const withLayers = {
      ...base,
      layers: [{ ...newLayer("emoji"), id: "e" }],
    };
    const text = writeTemplateFile("", withLayers);
    const file = JSON.parse(text);
    file.template.layers.push({ kind: "video" });
    const read = readTemplateFile(JSON.stringify(file));
    expect(JSON.parse(text).name).toBe("แม่แบบปก");
    expect(read).toMatchObject({ ok: true, name: "แม่แบบปก", dropped: 1 });
  });

  it.each([
    ["x".repeat(8_000_001), "ไฟล์ใหญ่เกินไป (เกิน 8 MB)"],
    ["{", "ไฟล์นี้ไม่ใช่ JSON — เลือกไฟล์แม่แบบปกที่ส่งออกจาก Zorvik"],
    ['{"kind":"other"}', "ไม่ใช่ไฟล์แม่แบบปกของ Zorvik"],
    ['{"kind":"zorvik-cover-template","version":2}', "แม่แบบนี้มาจาก Zorvik รุ่นใหม่กว่า — อัปเดตแอปก่อน"],
    ['{"kind":"zorvik-cover-template","version":"1"}', "แม่แบบนี้มาจาก Zorvik รุ่นใหม่กว่า — อัปเดตแอปก่อน"],
    [
      '{"kind":"zorvik-cover-template","version":1,"template":{"line1":{}}}',
      "ไฟล์แม่แบบไม่ครบ (ไม่มีส่วนหัวข้อ)",
    ],
  ])("refuses a bad file with its reason (%#)", (text, message) => {
    expect(readTemplateFile(text)).toEqual({ ok: false, message });
  });

  it("names the download safely", () => {
    expect(templateFileName('a/b:"c"')).toBe("a_b__c_.zorvik-cover.json");
    expect(templateFileName(" ")).toBe("cover-template.zorvik-cover.json");
  });
});
