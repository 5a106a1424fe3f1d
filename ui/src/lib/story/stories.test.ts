import { afterEach, describe, expect, it } from "vitest";
import { uninstallShell } from "../../bridge/testing";
import { fakeModel } from "../../bridge/fakeModel.test-util";
import { phrase } from "../thai/fixtures.test-util";
import { findRetakes, phraseEndings, type Phrase } from "../thai";
import type { PictureClip } from "./pictures";
import {
  conceptCount,
  lengthTargets,
  proposeConcepts,
  storiesUserMessage,
  type StoriesRequest,
  type StoryConcept,
} from "./stories";
import { replaceIdReferences, repairConcept, type RepairContext } from "./storyRepair";

afterEach(() => uninstallShell());

const SENTENCES = [
  "วันนี้จะพาไปดูร้านกาแฟเปิดใหม่ครับ",
  "ร้านนี้คั่วเมล็ดเองทุกเช้า",
  "เมนูเด่นคือลาเต้ส้มยูซุ",
  "ราคาเริ่มต้นที่แปดสิบบาท",
  "ที่นั่งริมหน้าต่างแดดดีมาก",
  "เจ้าของร้านเคยเป็นบาริสต้าที่ญี่ปุ่น",
  "ขนมปังอบสดส่งมาจากเบเกอรี่ข้างๆ",
  "วันหยุดคนเยอะต้องมาก่อนสิบโมง",
  "ที่จอดรถมีแค่สามคันเท่านั้น",
  "ไวไฟแรงเหมาะกับนั่งทำงาน",
  "ถ้ามีโอกาสลองแวะมาชิมกันนะครับ",
  "แล้วเจอกันคลิปหน้าครับ",
];

/** Phrases of one clip, each a finished sentence of `sec` seconds, back to back. */
function talk(sourceId: string, count: number, sec: number): Phrase[] {
  return Array.from({ length: count }, (_, i) =>
    phrase(`${sourceId}#${i + 1}`, i * sec, (i + 1) * sec, SENTENCES[i % SENTENCES.length]!),
  );
}

const picture = (
  id: string,
  description: string,
  extra: Partial<PictureClip> = {},
): PictureClip => ({
  id,
  name: `${id}.mp4`,
  durationSec: 10,
  best: { start: 0.3, end: 9.7 },
  description,
  tags: [],
  shot: "other",
  confidence: "high",
  ...extra,
});

const request = (over: Partial<StoriesRequest> = {}): StoriesRequest => ({
  footage: [{ sourceId: "v1", name: "talk.mp4", phrases: talk("v1", 6, 5) }],
  visuals: [],
  context: "# Channel: ทดสอบ",
  ...over,
});

const concept = (
  id: string,
  beats: StoryConcept["beats"],
  extra: Partial<StoryConcept> = {},
): StoryConcept => ({
  id,
  kind: "สั้นกระชับ",
  title: `เรื่อง ${id}`,
  shortTitle: id,
  beats,
  gaps: [],
  ...extra,
});

describe("the request", () => {
  it("asks for two concepts from 20 s of speech without picture clips", () => {
    const short = request({
      footage: [{ sourceId: "v1", name: "a.mp4", phrases: talk("v1", 4, 5) }],
    });
    expect(conceptCount(short)).toBe(2);
    expect(storiesUserMessage(short).split("\n")[0]).toBe(
      "Concepts wanted: one per point, at most 2",
    );
    expect(conceptCount({ ...short, visuals: [picture("f1", "หน้าร้าน")] })).toBe(3);
  });

  it("works out each kind's length from the speech and the target", () => {
    const footage = [{ sourceId: "v1", name: "a.mp4", phrases: talk("v1", 12, 10) }];
    expect(lengthTargets({ footage, targetSec: 60 })).toEqual({ follow: 60, short: 36, story: 69 });
    expect(lengthTargets({ footage, fromScript: true, targetSec: 45 })).toEqual({
      follow: 120,
      short: 27,
      story: 120,
    });
  });

  it("lists the lengths in order when the creator asked for something, and keeps the ask as data", () => {
    const message = storiesUserMessage(
      request({
        ask: "ขอแบบตลก {ไม่ต้องจริงจัง}",
        targetSec: 30,
        coldOpen: true,
        visuals: [picture("f1", "หน้าร้าน")],
      }),
    );
    const lines = message.split("\n");
    expect(lines.slice(0, 6)).toEqual([
      "Concepts wanted: 3",
      'The creator asks for (data from the creator): "ขอแบบตลก ไม่ต้องจริงจัง"',
      "Target length: 30 s",
      "Length of each concept (in this order):",
      '1. "ตามสคริปต์" (follows the script / plan): about 30 s',
      '2. "สั้นกระชับ" (short & punchy — hook + the one key point + payoff): about 18 s',
    ]);
    expect(message).toContain("The creator imported 2 clips for this video.");
    expect(message).toContain("[V f1] f1.mp4 · 10.0s · best 0.3–9.7s · other · หน้าร้าน");
    expect(message).toContain("[v1#1 000.00-005.00] วันนี้จะพาไปดูร้านกาแฟเปิดใหม่ครับ");
  });
});

describe("checking the answer", () => {
  it("sends back a concept that shows one clip three times, then takes the fixed answer", async () => {
    const visuals = [picture("f1", "หน้าร้าน"), picture("f2", "ชงกาแฟ")];
    const thrice = concept("a", [
      {
        label: "HOOK",
        kind: "hook",
        phraseIds: ["v1#1"],
        visuals: [{ clipId: "f1", mode: "cutaway" }],
      },
      {
        label: "POINT",
        kind: "point",
        phraseIds: ["v1#2"],
        visuals: [{ clipId: "f1", mode: "cutaway" }],
      },
      {
        label: "ปิด",
        kind: "closer",
        phraseIds: ["v1#3"],
        visuals: [{ clipId: "f1", mode: "main" }],
      },
    ]);
    const fixed = concept("a", [
      {
        label: "HOOK",
        kind: "hook",
        phraseIds: ["v1#1"],
        visuals: [{ clipId: "f1", mode: "cutaway" }],
      },
      {
        label: "ปิด",
        kind: "closer",
        phraseIds: ["[v1#3]"],
        visuals: [{ clipId: "V f2", mode: "main" }],
      },
    ]);
    const other = concept("b", [
      {
        label: "HOOK",
        kind: "hook",
        phraseIds: ["v1#4"],
        visuals: [
          { clipId: "f2", mode: "main" },
          { clipId: "f1", mode: "cutaway" },
        ],
      },
    ]);
    const model = fakeModel([{ concepts: [thrice, other] }, { concepts: [fixed, other] }]);
    const result = await proposeConcepts(request({ visuals }));
    expect(model.requests()).toHaveLength(2);
    expect(model.requests()[0]).toMatchObject({ role: "reason", json: true, maxTokens: 6080 });
    expect(model.lastUserMessages()[1]).toContain(
      "- $.concepts[0]: visual clip f1 used 3 times — use each clip at most 2 times, prefer other clips",
    );
    expect(result.meta).toMatchObject({ attempts: 2, promptVersion: "stories@13/2026-10-20.5" });
    expect(result.concepts[0]!.beats[1]).toMatchObject({
      phraseIds: ["v1#3"],
      visuals: [{ clipId: "f2" }],
    });
  });

  it("names unknown ids, duplicates and a concept without material", async () => {
    const bad = {
      concepts: [
        concept("a", [
          {
            label: "HOOK",
            kind: "hook",
            phraseIds: ["v9#1"],
            visuals: [{ clipId: "zz", mode: "main" }],
          },
        ]),
        concept("a", [{ label: "HOOK", kind: "hook", phraseIds: [] }]),
      ],
    };
    const model = fakeModel([bad]);
    await expect(proposeConcepts(request())).rejects.toMatchObject({ code: "invalid_output" });
    expect(model.lastUserMessages()[1]!.split("\n").slice(1, 5)).toEqual([
      '- $.concepts[0].beats[0].phraseIds[0]: unknown phrase id "v9#1"',
      '- $.concepts[0].beats[0].visuals[0].clipId: unknown visual clip "zz" (use a [V id] from the list)',
      '- $.concepts[1].id: duplicate "a"',
      "- $.concepts[1]: no beat uses any phrase or clip",
    ]);
  });

  it("asks once more footage first and keeps the answer that shows more clips", async () => {
    const visuals = ["f1", "f2", "f3", "f4"].map((id) => picture(id, `ภาพ ${id}`));
    const few = {
      concepts: [
        concept("a", [
          {
            label: "HOOK",
            kind: "hook",
            phraseIds: ["v1#1"],
            visuals: [{ clipId: "f1", mode: "cutaway" }],
          },
        ]),
        concept("b", [{ label: "HOOK", kind: "hook", phraseIds: ["v1#2"] }]),
      ],
    };
    const more = {
      concepts: [
        concept("a", [
          {
            label: "HOOK",
            kind: "hook",
            phraseIds: ["v1#1"],
            visuals: ["f1", "f2"].map((clipId) => ({ clipId, mode: "cutaway" as const })),
          },
        ]),
        concept("b", [
          {
            label: "HOOK",
            kind: "hook",
            phraseIds: ["v1#2"],
            visuals: ["f3", "f4"].map((clipId) => ({ clipId, mode: "cutaway" as const })),
          },
        ]),
      ],
    };
    const model = fakeModel([few, more]);
    const result = await proposeConcepts(request({ visuals, targetSec: 30 }));
    expect(result.nudged).toBe(true);
    expect(result.meta.attempts).toBe(2);
    expect(result.concepts.map((c) => c.clipsUsed)).toEqual([
      ["v1", "f1", "f2"],
      ["v1", "f3", "f4"],
    ]);
    expect(model.lastUserMessages()[1]).toBe(
      [
        "Footage first: the creator shot these clips for this video, but your concepts leave most of the picture-only clips [V …] unused.",
        "- a: uses 1 of 4 picture clips; not used yet: f2, f3, f4",
        "- b: uses 0 of 4 picture clips; not used yet: f1, f2, f3, f4",
        "Rewrite the concepts so each one uses at least half of the clips that fit its story (cutaways over the speech, the picture of a beat, a montage / hook) — order and pace the shots so they tell the story.",
        "Only leave a clip out when it really does not fit, and list it in skippedClips with a short reason. No reshoot suggestions for parts the clips can show.",
        'Keep each concept at the target length (30 s): add clips as cutaways over the speech or "main" pictures of a beat, and when you add a montage beat, drop as much of the weakest speech.',
        "Return the full result as ONE JSON object, same schema.",
      ].join(" "),
    );
  });
});

describe("repairs and measures", () => {
  function context(
    phrases: Phrase[],
    visuals: PictureClip[] = [],
    over: Partial<RepairContext> = {},
  ): RepairContext {
    return {
      phrases: new Map(phrases.map((p) => [p.id, p])),
      endings: phraseEndings(phrases),
      retakes: findRetakes(phrases).groups,
      visuals: new Map(visuals.map((clip) => [clip.id, clip])),
      byTopic: false,
      targets: { follow: 40, short: 40, story: 40 },
      ...over,
    };
  }

  it("cuts a 120 s concept to about 40 s from its middle beats, keeping hook and closer", () => {
    const phrases = talk("v1", 12, 10);
    const ids = phrases.map((p) => p.id);
    const repaired = repairConcept(
      concept("a", [
        { label: "HOOK", kind: "hook", phraseIds: ids.slice(0, 2) },
        { label: "เรื่อง 1", kind: "point", phraseIds: ids.slice(2, 6) },
        { label: "เรื่อง 2", kind: "point", phraseIds: ids.slice(6, 10) },
        { label: "ปิด", kind: "closer", phraseIds: ids.slice(10) },
      ]),
      0,
      context(phrases),
    );
    expect(repaired.durationSec).toBeGreaterThanOrEqual(32);
    expect(repaired.durationSec).toBeLessThanOrEqual(44);
    expect(repaired.beats[0]!.phraseIds).toEqual(["v1#1", "v1#2"]);
    expect(repaired.beats.at(-1)!.phraseIds).toEqual(["v1#11", "v1#12"]);
  });

  it("puts an unused clip that matches a reshoot gap before the closer", () => {
    const phrases = talk("v1", 3, 5);
    const visuals = [picture("f1", "ลาเต้อาร์ตในแก้ว"), picture("f2", "ป้ายหน้าร้านกาแฟ")];
    const repaired = repairConcept(
      concept(
        "a",
        [
          { label: "HOOK", kind: "hook", phraseIds: ["v1#1"] },
          { label: "ปิด", kind: "closer", phraseIds: ["v1#3"] },
        ],
        { gaps: [{ beat: "หน้าร้าน", suggestion: "ถ่ายเพิ่มป้ายหน้าร้าน", fill: "reshoot" }] },
      ),
      0,
      context(phrases, visuals, { totalClips: 3 }),
    );
    expect(repaired.beats.map((beat) => beat.label)).toEqual(["HOOK", "หน้าร้าน", "ปิด"]);
    expect(repaired.beats[1]).toMatchObject({
      kind: "point",
      visuals: [{ clipId: "f2", mode: "main" }],
      note: "ใช้คลิปของคุณ: ป้ายหน้าร้านกาแฟ",
    });
    expect(repaired.gaps).toEqual([]);
    expect(repaired.coverage).toEqual({ level: "ok", text: "ใช้คลิปจริง 2 จาก 3" });
  });

  it("makes an unmatched reshoot gap optional and warns about a required gap", () => {
    const phrases = talk("v1", 2, 5);
    const repaired = repairConcept(
      concept("a", [{ label: "HOOK", kind: "hook", phraseIds: ["v1#1"] }], {
        gaps: [
          { beat: "โรงงาน", suggestion: "ถ่ายใหม่ในโรงงาน", fill: "reshoot" },
          { beat: "สรุป", suggestion: "ใช้การ์ดข้อความสรุป", fill: "text" },
        ],
      }),
      0,
      context(phrases),
    );
    expect(repaired.gaps).toEqual([
      {
        beat: "โรงงาน",
        suggestion: "ถ้าอยากได้เพิ่ม: ถ่ายใหม่ในโรงงาน",
        fill: "reshoot",
        optional: true,
      },
      { beat: "สรุป", suggestion: "ใช้การ์ดข้อความสรุป", fill: "text" },
    ]);
    expect(repaired.coverage).toEqual({
      level: "warn",
      text: "ใช้คลิปจริงของคุณ 1 จาก 1 ช่วง · ใช้การ์ดข้อความสรุป",
    });
  });

  it("swaps a weaker take for the clean one", () => {
    const phrases = [
      phrase("v1#1", 0, 3, "วันนี้จะมาสอนทำกาแฟดริป เอ่อ"),
      phrase("v1#2", 4, 7, "วันนี้จะมาสอนทำกาแฟดริปครับ"),
      phrase("v1#3", 8, 12, "เริ่มจากบดเมล็ดให้หยาบครับ"),
    ];
    const ctx = context(phrases);
    const keep = ctx.retakes[0]?.keepId;
    expect(keep).toBe("v1#2");
    const repaired = repairConcept(
      concept("a", [{ label: "HOOK", kind: "hook", phraseIds: ["v1#1", "v1#3"] }]),
      0,
      ctx,
    );
    expect(repaired.beats[0]!.phraseIds).toEqual(["v1#2", "v1#3"]);
    expect(repaired.takeSwaps).toEqual([{ from: "v1#1", to: "v1#2" }]);
    expect(repaired.usesDroppedTakes).toEqual(["v1#1"]);
  });

  it("writes phrases a note names by id as their words", () => {
    const phrases = new Map(
      [phrase("v1#3", 0, 2, "กาแฟแก้วนี้"), phrase("v1#4", 2, 4, "หอมมากครับ")].map((p) => [p.id, p]),
    );
    expect(replaceIdReferences("เปิดด้วย [v1#3]+[v1#4] ให้คนหยุดดู", phrases)).toBe(
      "เปิดด้วย “กาแฟแก้วนี้ หอมมากครับ” ให้คนหยุดดู",
    );
    expect(replaceIdReferences("ใช้ v9#1, #2 ตรงนี้", phrases)).toBe("ใช้ ประโยคเหล่านี้ ตรงนี้");
  });
});
