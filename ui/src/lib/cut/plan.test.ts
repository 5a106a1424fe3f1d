// @vitest-environment node
import { describe, expect, it } from "vitest";
import { buildPhrases } from "../thai";
import { breathMarks } from "./breath";
import { energyTrack } from "./energy";
import { cutOptions } from "./levels";
import { planBoard, type PlanContext } from "./plan";
import { energyFor, talk, transcript, w } from "./testFixtures";
import { timelineMap } from "./timeline";
import type { PlanScene } from "./types";

const words = talk([
  ["ทำไม", "กาแฟ", "ถึง", "แพง"],
  ["วันนี้", "ผม", "จะ", "เล่า", "เรื่อง", "เมล็ด"],
  ["เครื่อง", "ชง", "Espresso", "ราคา", "แพง", "มาก"],
  ["ร้าน", "เล็ก", "ๆ", "ต้อง", "คิด", "ต้นทุน", "ทุก", "แก้ว", "ให้", "ดี"],
  ["เมล็ด", "Arabica", "จาก", "ภาคเหนือ", "ราคา", "สูง", "กว่า", "ที่", "คิด", "ไว้"],
  ["แต่", "รสชาติ", "ที่", "ได้", "คุ้มค่า", "กับ", "ลูกค้า", "ประจำ", "ของ", "ร้าน"],
  ["ฝาก", "กด", "ติดตาม", "ด้วย", "นะ", "ครับ"],
  ["ไม่ใช่", "ผม", "หมายถึง", "ราคาขาย"],
]);
const v1 = transcript(words, 60);
const phrases = buildPhrases(words, "v1");
const ctx = (level: 1 | 2 | 3 | 4 | 5 = 2, extra: Partial<PlanContext> = {}): PlanContext => ({
  phrases,
  transcripts: { v1 },
  options: cutOptions({ tightness: { level } }),
  ...extra,
});

const board: PlanScene[] = [
  {
    id: "sc1",
    beat: "HOOK",
    kind: "hook",
    keepPhraseIds: ["v1#1"],
    broll: [{ keyword: "กาแฟ", query: "coffee" }],
  },
  {
    id: "sc2",
    beat: "POINT",
    kind: "point",
    keepPhraseIds: ["v1#2", "v1#3"],
    broll: [
      { keyword: "วันนี้", query: "today" },
      { keyword: "Espresso", query: "espresso machine", look: "bubble", speed: "slow" },
    ],
  },
  { id: "sc3", beat: "POINT", kind: "point", keepPhraseIds: ["v1#4", "v1#5", "v1#6"] },
  {
    id: "sc4",
    beat: "CLOSER",
    kind: "closer",
    keepPhraseIds: ["v1#7"],
    broll: [{ keyword: "ติดตาม" }],
  },
];

describe("board planning", () => {
  it("lays the scenes end to end and reports phrases it cannot find", () => {
    const plan = planBoard(
      [...board, { id: "sc5", beat: "POINT", keepPhraseIds: ["v1#99"] }],
      ctx(),
    );
    expect(plan.missingPhraseIds).toEqual(["v1#99"]);
    for (let i = 1; i < plan.scenes.length; i++) {
      expect(plan.scenes[i]!.outStart).toBe(plan.scenes[i - 1]!.outEnd);
    }
    const sum = plan.ranges.reduce((s, r) => s + r.end - r.start, 0);
    expect(plan.totalSec).toBeCloseTo(sum, 6);
    expect(plan.ranges.every((r) => r.beat !== undefined && r.quote)).toBe(true);
    expect([plan.level, plan.fadeMs]).toEqual([2, 30]);
  });

  it("gives the last scene an end tail", () => {
    const two = planBoard(board.slice(0, 2), ctx(4));
    const last = two.scenes[1]!.ranges.at(-1)!;
    const lastWord = phrases[2]!.end;
    expect(last.end).toBeCloseTo(lastWord + 0.3, 6);
  });

  it("places no b-roll slot in the first 3 s, the hook or the closer", () => {
    const plan = planBoard(board, ctx());
    const slots = plan.scenes.flatMap((s) => s.brollSlots);
    expect(slots.every((s) => s.start >= 3)).toBe(true);
    expect(slots.filter((s) => s.sceneId === "sc1" || s.sceneId === "sc4")).toEqual([]);
    // The idea spoken inside the first 3 s is gone; the later one stays with its look and speed.
    const sc2 = plan.scenes[1]!.brollSlots;
    expect(sc2).toHaveLength(1);
    expect(sc2[0]).toMatchObject({
      keyword: "Espresso",
      query: "espresso machine",
      look: "bubble",
      speed: "slow",
    });
    expect(sc2[0]!.end - sc2[0]!.start).toBeGreaterThanOrEqual(1.2);
    expect(sc2[0]!.end - sc2[0]!.start).toBeLessThanOrEqual(4);
    expect(sc2[0]!.line).toContain("Espresso");
  });

  it("fills a long stretch without pictures on its best keyword", () => {
    const plan = planBoard(board, ctx());
    const fill = plan.scenes[2]!.brollSlots;
    expect(fill).toHaveLength(1);
    expect(fill[0]).toMatchObject({ keyword: "Arabica", fill: true, sceneId: "sc3" });
    expect(fill[0]!.query).toContain("Arabica");
    const covered = plan.scenes
      .flatMap((s) => s.brollSlots)
      .reduce((s, x) => s + x.end - x.start, 0);
    expect(covered).toBeLessThanOrEqual(0.45 * plan.totalSec);
  });

  it("makes no slots when asked for a plan without b-roll", () => {
    const plan = planBoard(board, ctx(2, { broll: false }));
    expect(plan.scenes.every((s) => s.brollSlots.length === 0)).toBe(true);
  });

  it("plays a word span when every kept phrase lies on it", () => {
    const p = phrases[1]!;
    const span = { sourceId: "v1", firstWord: p.firstWord + 2, lastWord: p.lastWord };
    const scene: PlanScene = { id: "s", beat: "HOOK", keepPhraseIds: [p.id], wordSpan: span };
    const ranges = planBoard([scene], ctx(4)).ranges;
    // The pad stops at the end of the word before.
    expect(ranges[0]!.start).toBeCloseTo(words[span.firstWord - 1]!.end, 6);
    // A phrase off the span makes the scene play its phrases instead.
    const off = planBoard([{ ...scene, keepPhraseIds: [p.id, "v1#1"] }], ctx(4)).ranges;
    expect(off[0]!.start).toBeCloseTo(phrases[1]!.start - 0.08, 6);
  });

  it("plays the split parts of one phrase in the order the scene keeps them", () => {
    // One 10.8 s sentence without a pause: two parts that touch in the source.
    const long = talk([Array.from({ length: 24 }, (_, i) => (i === 11 ? "ครับ" : "คำ"))]);
    const parts = buildPhrases(long, "v1");
    expect(parts.map((p) => p.id)).toEqual(["v1#1", "v1#1.2"]);
    const plan = planBoard([{ id: "s", beat: "POINT", keepPhraseIds: ["v1#1.2", "v1#1"] }], {
      phrases: parts,
      transcripts: { v1: transcript(long, 14) },
      options: cutOptions({ tightness: { level: 2 } }),
    });
    const [second, first] = plan.ranges;
    expect(plan.ranges).toHaveLength(2);
    expect(second!.start).toBeGreaterThanOrEqual(parts[0]!.end);
    expect(second!.end).toBeGreaterThanOrEqual(parts[1]!.end);
    expect(first).toMatchObject({ start: 0.38, end: 5.88 });
  });

  it("starts a kept take after the give-up expression it opens with", () => {
    const p = phrases[7]!;
    const retakes = [
      { phraseIds: [p.id, "v1#2"], keepId: p.id, dropIds: ["v1#2"], takes: [], reason: "" },
    ];
    const scene: PlanScene = { id: "s", beat: "POINT", keepPhraseIds: [p.id] };
    const ranges = planBoard([scene], ctx(4, { retakes })).ranges;
    expect(ranges[0]!.start).toBeCloseTo(words[p.firstWord]!.end, 6);
    expect(planBoard([scene], ctx(4, { retakes: [] })).ranges[0]!.start).toBeCloseTo(
      p.start - 0.08,
      6,
    );
  });

  it("plays a picture-only scene from its visuals and shares own clips over speech", () => {
    const plan = planBoard(
      [
        {
          id: "m",
          beat: "POINT",
          keepPhraseIds: [],
          visuals: [{ clipId: "v2", mode: "main", start: 1, end: 4 }],
        },
        {
          id: "o",
          beat: "POINT",
          keepPhraseIds: ["v1#4"],
          visuals: [{ clipId: "v3", mode: "cutaway", keyword: "ต้นทุน", start: 10, end: 20 }],
        },
      ],
      ctx(),
    );
    expect(plan.scenes[0]!.ranges).toEqual([{ source: "v2", start: 1, end: 4, beat: "POINT" }]);
    const own = plan.scenes[1]!.brollSlots;
    expect(own).toHaveLength(1);
    expect(own[0]!.own).toMatchObject({ sourceId: "v3", start: 10 });
    expect(own[0]!.end - own[0]!.start).toBeCloseTo(3.5, 6);
  });

  it("leaves the AI trim's sentences out at level 5 only", () => {
    const tightness = { level: 5, trim: { targetSec: 10, dropped: [{ phraseId: "v1#5" }], at: 0 } };
    const five = planBoard(board, {
      phrases,
      transcripts: { v1 },
      options: cutOptions({ tightness }),
    });
    const four = planBoard(board, {
      phrases,
      transcripts: { v1 },
      options: cutOptions({ tightness: { ...tightness, level: 4 } }),
    });
    const sec = (p: typeof five) => p.scenes[2]!.outEnd - p.scenes[2]!.outStart;
    expect(sec(four) - sec(five)).toBeGreaterThan(4);
  });
});

describe("timeline map", () => {
  const ranges = [
    { source: "v1", start: 10, end: 12 },
    { source: "v2", start: 0, end: 1 },
    { source: "v1", start: 10.5, end: 11 },
  ];
  const map = timelineMap(ranges);

  it("maps source times to output times and back", () => {
    expect(map.totalSec).toBe(3.5);
    expect(map.outputTime("v1", 10.75)).toBe(0.75);
    expect(map.outputTimes("v1", 10.75)).toEqual([0.75, 3.25]);
    expect(map.outputTime("v1", 13)).toBeNull();
    expect(map.outputTime("v2", -1, { nextStart: true })).toBe(2);
    expect(map.sourceTime(2.5)).toEqual({ source: "v2", time: 0.5, index: 1 });
    expect(map.sourceTime(2)).toEqual({ source: "v2", time: 0, index: 1 });
    expect(map.sourceTime(9)).toBeNull();
  });

  it("finds the output start of a beat", () => {
    const beats = timelineMap([
      { source: "v1", start: 0, end: 2, beat: "HOOK" },
      { source: "v1", start: 5, end: 6, beat: "POINT" },
    ]);
    expect(beats.beatStart("POINT")).toBe(2);
    expect(beats.beatStart("CLOSER")).toBeNull();
  });
});

describe("breath marks", () => {
  it("marks a steady mid-level sound in a pause and skips pauses of silence", () => {
    const ws = [w("หายใจ", 0, 0.5), w("ก่อน", 1.5, 2.0), w("แล้ว", 3.0, 3.5)];
    const energy = energyFor(ws, 4, [{ from: 0.75, to: 1.2, db: -38 }]);
    const marks = breathMarks("v1", ws, energyTrack(energy));
    expect(marks).toHaveLength(1);
    expect(marks[0]!.afterWord).toBe(0);
    expect(marks[0]!.start).toBeGreaterThanOrEqual(0.5);
    expect(marks[0]!.end).toBeLessThanOrEqual(1.5);
    expect(marks[0]!.end - marks[0]!.start).toBeGreaterThanOrEqual(0.4);
  });
});
