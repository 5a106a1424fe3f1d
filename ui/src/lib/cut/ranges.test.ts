// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Channel, ClipTightness } from "../project/types";
import { sourceDrops } from "./drops";
import { cutOptions, cutKeyOf, levelParams, planKey, TIGHTNESS_LEVELS, clipLevel } from "./levels";
import { sceneRanges } from "./ranges";
import { sourceCache } from "./source";
import { findStutters } from "./stutters";
import { energyFor, transcript, w } from "./testFixtures";
import type { CutOptions, LevelNumber, SourceTranscript } from "./types";

const channel = (rules: Record<string, unknown> = {}): Channel =>
  ({
    rules: { removeFillers: true, removeSilence: true, keepLaughter: false, ...rules },
  }) as unknown as Channel;

function rangesAt(
  t: SourceTranscript,
  options: CutOptions,
  first = 0,
  last = t.words.length - 1,
): [number, number][] {
  const get = sourceCache({ v1: t }, options);
  return sceneRanges(
    [{ sourceId: "v1", firstWord: first, lastWord: last }],
    get,
    options,
    "POINT",
  ).map((r) => [r.start, r.end]);
}

const at = (level: LevelNumber, tightness: Partial<ClipTightness> = {}): CutOptions =>
  cutOptions({ tightness: { level, ...tightness }, channel: channel() });

// One sentence with a filler, a stutter, a short stop, a sentence pause and a long silence.
const speech = transcript(
  [
    w("สวัสดี", 0.5, 1.0),
    w("ครับ", 1.0, 1.3),
    w("เอ่อ", 1.6, 2.0), // hesitation
    w("วันนี้", 2.4, 2.9), // said twice at once
    w("วันนี้", 3.0, 3.5),
    w("เรามา", 3.55, 4.1),
    w("คุย", 4.8, 5.2), // 0.7 s pause before
    w("เรื่อง", 5.65, 6.05), // 0.45 s stop inside the sentence
    w("กาแฟ", 7.2, 7.8), // 1.15 s silence before
  ],
  8.5,
);

describe("tightness levels", () => {
  it("has the five levels with their names and the level-4 parameters at level 5", () => {
    expect(TIGHTNESS_LEVELS.map((l) => l.name)).toEqual([
      "ธรรมชาติ",
      "กระชับ",
      "ฉับไว",
      "เร็วมาก",
      "สั้นสุด",
    ]);
    expect(TIGHTNESS_LEVELS[4]!.params).toEqual(TIGHTNESS_LEVELS[3]!.params);
    expect(TIGHTNESS_LEVELS[0]!.hint).toBe("เก็บจังหวะพูดตามธรรมชาติ ตัดแค่ช่วงเงียบยาวเกิน 1 วิ");
  });

  it.each([
    ["clip level wins", { level: 4 }, { cutLevel: 1 }, 4, "clip"],
    ["channel level without a clip level", undefined, { cutLevel: 3 }, 3, "channel"],
    ["unknown levels fall back to 2", { level: 9 }, { cutLevel: 0 }, 2, "channel"],
    ["no level anywhere is 2", undefined, {}, 2, "default"],
  ] as const)("%s", (_, tightness, rules, level, from) => {
    const got = clipLevel(tightness as ClipTightness | undefined, channel(rules));
    expect(got.level).toBe(level);
    expect(got.from).toBe(from);
  });

  it("lays the channel's tweaks over level 2 when the channel sets no level", () => {
    for (const rules of [
      { cutTweaks: { silenceSec: 0.7 } },
      { cutLevel: 8, cutTweaks: { silenceSec: 0.7 } },
    ]) {
      const got = clipLevel(undefined, channel(rules));
      expect([got.level, got.params.silenceSec]).toEqual([2, 0.7]);
    }
  });

  it("lays valid tweaks over the level and keeps the pads above their floor", () => {
    expect(levelParams(2, { silenceSec: 0.8, fillers: "bogus", leadPadSec: -1 })).toMatchObject({
      silenceSec: 0.8,
      fillers: "clear",
      leadPadSec: 0.12,
    });
    const o = cutOptions({ tightness: { level: 4, tweaks: { leadPadSec: 0.01, tailPadSec: 0 } } });
    expect([o.leadPadSec, o.tailPadSec]).toEqual([0.05, 0.08]);
  });

  it("takes the channel's switches, smoothing drops from level 3 and trim drops at level 5", () => {
    const smooth = { dropped: [{ sourceId: "v1", firstWord: 1, lastWord: 1 }], at: 0 };
    const trim = { targetSec: 30, dropped: [{ phraseId: "v1#2" }], at: 0 };
    expect(cutOptions({ tightness: { level: 2, smooth, trim } })).toMatchObject({
      smoothDrops: [],
      trimDropped: [],
    });
    const five = cutOptions({
      tightness: { level: 5, smooth, trim },
      channel: channel({ removeFillers: false }),
    });
    expect(five.smoothDrops).toHaveLength(1);
    expect(five.trimDropped).toEqual(["v1#2"]);
    expect(five.removeFillers).toBe(false);
    expect(cutOptions({ tightness: { level: 1 } }).removeFillers).toBe(false);
  });

  it("changes the plan key with anything that changes the cut", () => {
    const base = planKey(at(3));
    expect(planKey(at(3))).toBe(base);
    expect(planKey(at(3, { keep: ["v1:2-2"] }))).not.toBe(base);
    expect(planKey(at(4))).not.toBe(base);
    const manual = [{ sourceId: "v1", firstWord: 5, lastWord: 5, text: "เรามา" }];
    expect(planKey(at(3, { manual }))).not.toBe(base);
  });
});

describe("stutters and dropped words", () => {
  it("drops the first copy of a doubled word at level 3 and keeps it at level 2", () => {
    expect(findStutters(speech.words, "stutter")).toMatchObject([
      { firstWord: 3, lastWord: 3, repeatFirst: 4, repeatLast: 4 },
    ]);
    const three = sourceDrops("v1", speech.words, at(3));
    expect(three.drops.map((d) => [d.kind, d.key])).toEqual([
      ["stutter", "v1:3-3"],
      ["filler", "v1:2-2"],
    ]);
    const two = sourceDrops("v1", speech.words, at(2));
    expect(two.drops.map((d) => d.kind)).toEqual(["filler"]);
  });

  it.each([
    ["a repeat ending on a particle is emphasis", ["ดีมาก", "ดีมาก", "ครับ"]],
    ["a repeat that stops is meant", ["ดีมาก", "ดีมาก"]],
    ["numbers are not stutters", ["2024", "2024", "เป็นปี"]],
    ["short Thai words are not stutters", ["ผม", "ผม", "คิดว่า"]],
  ])("%s", (_, texts) => {
    const words = texts.map((t, i) => w(t, i * 0.5, i * 0.5 + 0.4));
    expect(findStutters(words, "stutter")).toEqual([]);
  });

  it("finds restarts of several words and whole Latin words", () => {
    const restart = ["เราจะ", "ไป", "เราจะ", "ไป", "ตลาดกัน"].map((t, i) =>
      w(t, i * 0.4, i * 0.4 + 0.35),
    );
    expect(findStutters(restart, "restart")).toMatchObject([{ firstWord: 0, lastWord: 1 }]);
    const latin = ["the", "the", "point"].map((t, i) => w(t, i * 0.3, i * 0.3 + 0.25));
    expect(findStutters(latin, "stutter")).toMatchObject([{ firstWord: 0, lastWord: 0 }]);
  });

  it("restores kept cuts and refuses drops too short to cut safely", () => {
    expect(
      sourceDrops("v1", speech.words, at(3, { keep: ["v1:2-2"] })).drops.map((d) => d.key),
    ).toEqual(["v1:3-3"]);
    const blip = [w("คำ", 0, 0.5), w("เอ่อ", 0.6, 0.7), w("ต่อ", 0.8, 1.2)];
    expect(sourceDrops("v1", blip, at(2)).drops).toEqual([]);
    const zero = [
      w("คำ", 0, 0.5),
      w("ตัด", 0.6, 0.6),
      w("ทิ้ง", 0.6, 0.6),
      w("ไป", 0.6, 0.9),
      w("ต่อ", 1, 1.2),
    ];
    const manual = [{ sourceId: "v1", firstWord: 1, lastWord: 3, text: "ตัดทิ้งไป" }];
    expect(sourceDrops("v1", zero, at(2, { manual })).drops).toEqual([]);
  });
});

describe("ranges of one pick", () => {
  it("keeps every filler at level 1 and cuts only the silence over 1 s", () => {
    expect(rangesAt(speech, at(1))).toEqual([
      [0.35, 6.3],
      [7.05, 8.05],
    ]);
  });

  it.each([
    [
      2,
      [
        [0.38, 1.48],
        [2.28, 4.28],
        [4.68, 5.28], // soft split at the 0.45 s stop: short tail…
        [5.6, 6.23], // …and short lead
        [7.08, 7.98],
      ],
    ],
    [
      3,
      [
        [0.4, 1.45],
        [2.9, 4.25], // the stutter's first copy is gone
        [4.7, 5.35],
        [5.55, 6.2],
        [7.1, 7.95],
      ],
    ],
    [
      4,
      [
        [0.42, 1.42],
        [2.92, 4.22],
        [4.72, 5.32],
        [5.57, 6.17],
        [7.12, 7.92],
      ],
    ],
    [
      5,
      [
        [0.42, 1.42],
        [2.92, 4.22],
        [4.72, 5.32],
        [5.57, 6.17],
        [7.12, 7.92],
      ],
    ],
  ] as const)(
    "level %i cuts fillers, stutters, silences and pads as the level says",
    (level, want) => {
      expect(rangesAt(speech, at(level))).toEqual(want);
    },
  );

  it("merges a 0.2 s range at level 4 into the neighbour 0.5 s away", () => {
    const t = transcript([w("สวัสดี", 0, 0.8), w("ครับ", 1.5, 1.52), w("วันนี้", 2.5, 3.0)], 4);
    expect(rangesAt(t, at(4, { tweaks: { minSegmentSec: 0 } }))).toEqual([
      [0, 0.92],
      [1.42, 1.64],
      [2.42, 3.12],
    ]);
    expect(rangesAt(t, at(4))).toEqual([
      [0, 1.64],
      [2.42, 3.12],
    ]);
  });

  it("widens a lone short range around its centre", () => {
    const t = transcript([w("หนึ่ง", 0, 1), w("โอ", 3, 3.02), w("สาม", 5, 6)], 7);
    expect(rangesAt(t, at(4))[1]).toEqual([2.88, 3.18]);
  });

  it("stops at a manual sound cut and never pads into the previous or next word", () => {
    const t = transcript([w("คำแรก", 0.2, 1.0), w("คำสอง", 1.1, 1.9)], 3);
    const manual = [
      { sourceId: "v1", firstWord: 1, lastWord: 0, text: "", sound: { start: 1.0, end: 1.08 } },
    ];
    expect(rangesAt(t, at(1, { manual }))).toEqual([
      [0.05, 1.0],
      [1.08, 2.15],
    ]);
  });

  it("keeps laughter right after the pick when the channel keeps laughter", () => {
    const t = transcript(
      [w("ตลกมาก", 0, 1), w("(หัวเราะ)", 1.05, 1.8, "audio_event"), w("ต่อ", 3, 3.5)],
      4,
    );
    const keep = cutOptions({ tightness: { level: 2 }, channel: channel({ keepLaughter: true }) });
    expect(rangesAt(t, keep, 0, 0)).toEqual([[0, 1.98]]);
    expect(rangesAt(t, at(2), 0, 0)).toEqual([[0, 1.03]]);
  });
});

describe("energy snapping", () => {
  const words = [w("พูดแรก", 0, 1), w("พูดต่อ", 1.5, 2)];
  const ends = (set: { from: number; to: number; db: number }[]): number =>
    rangesAt(transcript(words, 3, energyFor(words, 3, set)), at(4))[0]![1];

  it("moves a cut to the quiet point nearby", () => {
    expect(
      ends([
        { from: 1.0, to: 1.3, db: -30 },
        { from: 1.18, to: 1.2, db: -55 },
      ]),
    ).toBe(1.18);
  });

  it("refuses a snap target inside a loud syllable and leaves the cut where it was", () => {
    expect(
      ends([
        { from: 1.0, to: 1.3, db: -30 },
        { from: 1.18, to: 1.2, db: -37 },
      ]),
    ).toBe(1.12);
  });

  it("trims dead air at the edges of a range", () => {
    // The word's transcript times run long: its sound stops at 0.9 s.
    expect(ends([{ from: 0.9, to: 1.0, db: -60 }])).toBe(0.93);
  });
});

describe("cut keys", () => {
  it("is source, first word and last word", () => {
    expect(cutKeyOf("v2", 10, 12)).toBe("v2:10-12");
  });
});
