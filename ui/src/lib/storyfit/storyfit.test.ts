// @vitest-environment node
import { describe, expect, it } from "vitest";
import { cutOptions, type PlanScene, type TranscriptMap } from "../cut";
import type { Phrase } from "../thai";
import type { Word } from "../project/types";
import { chooseDrop, fitTarget } from "./choose";
import { bodyLineScore } from "./engine";
import { fitScript } from "./script";
import { fitStoryboard, type StoryFitEngine } from "./storyboard";
import { storyFitSummary } from "./summary";

interface Line {
  text: string;
  sec?: number;
}

/**
 * One source, phrases laid one after the other with 1.5 s pauses (long enough that a phrase
 * only continues into the next when it ends with a conjunction or the next opens with a
 * back reference). Each phrase is one timed word so the real planner can cut it too.
 */
function board(layout: { id: string; beat: string; kind?: string; lines: Line[] }[]) {
  const phrases: Phrase[] = [];
  const words: Word[] = [];
  const scenes: PlanScene[] = [];
  let at = 0;
  for (const scene of layout) {
    const ids: string[] = [];
    for (const line of scene.lines) {
      const n = phrases.length + 1;
      const end = at + (line.sec ?? 2);
      words.push({ text: line.text, start: at, end, type: "word" });
      phrases.push({
        id: `v1#${n}`,
        sourceId: "v1",
        start: at,
        end,
        text: line.text,
        firstWord: n - 1,
        lastWord: n - 1,
      });
      ids.push(`v1#${n}`);
      at = end + 1.5;
    }
    scenes.push({
      id: scene.id,
      beat: scene.beat,
      ...(scene.kind ? { kind: scene.kind } : {}),
      keepPhraseIds: ids,
    });
  }
  const transcripts: TranscriptMap = { v1: { language: "th", duration: at, words } };
  return { phrases, scenes, transcripts };
}

/** Length = the spoken seconds kept; a line with a digit is worth 2. */
function fakeEngine(phrases: readonly Phrase[]): StoryFitEngine {
  const byId = new Map(phrases.map((phrase) => [phrase.id, phrase]));
  const seconds = (ids: readonly string[]): number =>
    ids.reduce((sum, id) => sum + byId.get(id)!.end - byId.get(id)!.start, 0);
  return {
    planner: () => ({
      totalSec: (scenes) => scenes.reduce((sum, scene) => sum + seconds(scene.keepPhraseIds), 0),
      phrasesSec: seconds,
    }),
    lineScore: (text) => (/\d/u.test(text) ? 2 : 0),
  };
}

const options = cutOptions({});
const keptTexts = (scenes: PlanScene[], phrases: Phrase[]) =>
  scenes.flatMap((scene) =>
    scene.keepPhraseIds.map((id) => phrases.find((p) => p.id === id)!.text),
  );

const coffee = () =>
  board([
    { id: "s1", beat: "HOOK", kind: "hook", lines: [{ text: "ทำไมร้านนี้ขายดี" }] },
    {
      id: "s2",
      beat: "POINT 1",
      lines: [
        { text: "ข้อแรก 3 เรื่อง" },
        { text: "พูดเรื่อยเปื่อยนิดนึง" },
        { text: "ข้อสอง 50 บาท" },
        { text: "ลองชิมดูแล้วกัน" },
        { text: "ข้อสาม 7 วัน" },
      ],
    },
    {
      id: "s3",
      beat: "POINT 2",
      lines: [
        { text: "ร้านเปิด 6 โมงเช้า" },
        { text: "ดังนั้นคนเยอะทั้งวัน" },
        { text: "ราคา 80 บาท" },
        { text: "ตกแต่งร้านสวย" },
        { text: "มีที่จอด 20 คัน" },
        { text: "เปิดถึง 2 ทุ่ม" },
      ],
    },
    {
      id: "s4",
      beat: "POINT 3",
      lines: [
        { text: "คนในซอยรู้จักกันหมด" },
        { text: "สูตรลับ 2 อย่าง" },
        { text: "ทางเข้าหา 1 ที่" },
        { text: "จบข้อนี้" },
      ],
    },
    {
      id: "s5",
      beat: "CLOSER",
      kind: "closer",
      lines: [{ text: "กดติดตามด้วยนะครับ" }, { text: "แล้วเจอกันคลิปหน้า" }],
    },
  ]);

describe("fitStoryboard", () => {
  it("drops low-scoring middle sentences of a board 20 % over, never the hook, closer or last line", () => {
    const { phrases, scenes, transcripts } = coffee();
    const fit = fitStoryboard(
      { scenes, phrases, transcripts, options, targetSec: 30 },
      fakeEngine(phrases),
    );
    expect(fit.beforeSec).toBe(36);
    expect(fit.dropped.map((drop) => drop.text)).toEqual(["พูดเรื่อยเปื่อยนิดนึง", "ลองชิมดูแล้วกัน"]);
    expect(fit.dropped[0]).toMatchObject({ sceneId: "s2", phraseIds: ["v1#3"], sec: 2 });
    expect(fit.afterSec).toBe(32);
    const kept = keptTexts(fit.scenes, phrases);
    for (const text of ["ทำไมร้านนี้ขายดี", "กดติดตามด้วยนะครับ", "แล้วเจอกันคลิปหน้า"]) {
      expect(kept).toContain(text);
    }
    expect(fit.heldForStory).toBeUndefined();
  });

  it("takes a sentence together with the one leaning on it", () => {
    const { phrases, scenes, transcripts } = board([
      { id: "s1", beat: "HOOK", lines: [{ text: "ทำไม 1" }] },
      {
        id: "s2",
        beat: "POINT",
        lines: [{ text: "ร้านเปิดเช้ามาก" }, { text: "ดังนั้นคนเยอะทั้งวัน" }, { text: "ราคา 80 บาท" }],
      },
      { id: "s3", beat: "CLOSER", lines: [{ text: "ติดตามกันนะ" }] },
    ]);
    const fit = fitStoryboard(
      { scenes, phrases, transcripts, options, targetSec: 5 },
      fakeEngine(phrases),
    );
    expect(fit.dropped).toEqual([
      { sceneId: "s2", phraseIds: ["v1#2", "v1#3"], text: "ร้านเปิดเช้ามาก ดังนั้นคนเยอะทั้งวัน", sec: 4 },
    ]);
  });

  it("holds a sentence whose follower sits in the next scene, and says so", () => {
    const { phrases, scenes, transcripts } = board([
      { id: "s1", beat: "HOOK", lines: [{ text: "ทำไม 1" }] },
      { id: "s2", beat: "POINT", lines: [{ text: "ข้อ 1 นะ" }, { text: "ร้านเปิดเช้ามาก" }] },
      { id: "s3", beat: "POINT", lines: [{ text: "ดังนั้นคนเยอะทั้งวัน" }, { text: "ราคา 9 บาท" }] },
      { id: "s4", beat: "สรุป", lines: [{ text: "จบแล้ว" }] },
    ]);
    const fit = fitStoryboard(
      {
        scenes,
        phrases,
        transcripts,
        options,
        targetSec: 8,
        protectedPhraseIds: ["v1#2", "v1#4", "v1#5"],
        wholeScenes: false,
      },
      fakeEngine(phrases),
    );
    expect(fit).toMatchObject({ dropped: [], afterSec: 12, heldForStory: true });
    expect(storyFitSummary(fit)).toEqual(["ยาว 12 วิ เกินที่ตั้งไว้ 8 วิ นิดหน่อย เพื่อให้เรื่องต่อกัน"]);
  });

  it("holds a sentence that the clip's last sentence leans on", () => {
    const { phrases, scenes, transcripts } = board([
      { id: "s1", beat: "HOOK", lines: [{ text: "ทำไม 1" }] },
      {
        id: "s2",
        beat: "POINT",
        lines: [
          { text: "ราคา 80 บาท" },
          { text: "ลองชิมดู" },
          { text: "ร้านเปิดเช้ามาก" },
          { text: "ดังนั้นคนเยอะทั้งวัน" },
        ],
      },
    ]);
    const fit = fitStoryboard(
      { scenes, phrases, transcripts, options, targetSec: 3, wholeScenes: false },
      fakeEngine(phrases),
    );
    expect(fit.dropped.map((drop) => drop.text)).toEqual(["ลองชิมดู", "ราคา 80 บาท"]);
    expect(fit).toMatchObject({ afterSec: 6, heldForStory: true });
  });

  it("keeps protected phrases and leaves a board that fits alone", () => {
    const { phrases, scenes, transcripts } = coffee();
    const engine = fakeEngine(phrases);
    const fit = fitStoryboard(
      { scenes, phrases, transcripts, options, targetSec: 30, protectedPhraseIds: ["v1#3"] },
      engine,
    );
    expect(fit.dropped.map((drop) => drop.phraseIds[0])).not.toContain("v1#3");
    const fits = fitStoryboard({ scenes, phrases, transcripts, options, targetSec: 40 }, engine);
    expect(fits).toMatchObject({ dropped: [], beforeSec: 36, afterSec: 36, targetSec: 40 });
    expect(fits.scenes).toEqual(scenes);
    expect(storyFitSummary(fits)).toEqual([]);
  });

  it("drops whole scenes when sentences are not enough, keeping two scenes at least", () => {
    const { phrases, scenes, transcripts } = board([
      { id: "s1", beat: "HOOK", lines: [{ text: "ทำไม 1" }] },
      { id: "s2", beat: "POINT", lines: [{ text: "ยาวมากเรื่องแรก", sec: 6 }] },
      { id: "s3", beat: "POINT", lines: [{ text: "อีกหัวข้อมี 2 ข้อ", sec: 6 }] },
      { id: "s4", beat: "CTA", lines: [{ text: "ฝากด้วย" }] },
    ]);
    const fit = fitStoryboard(
      { scenes, phrases, transcripts, options, targetSec: 10 },
      fakeEngine(phrases),
    );
    expect(fit.dropped).toEqual([
      { sceneId: "s2", phraseIds: ["v1#2"], text: "ยาวมากเรื่องแรก", sec: 6, wholeScene: true },
    ]);
    expect(fit.scenes.map((scene) => scene.id)).toEqual(["s1", "s3", "s4"]);
    expect(fit.afterSec).toBe(10);
    const none = fitStoryboard(
      { scenes, phrases, transcripts, options, targetSec: 10, wholeScenes: false },
      fakeEngine(phrases),
    );
    expect(none.dropped).toEqual([]);
  });

  it("treats a missing target as an automatic minute", () => {
    const { phrases, scenes, transcripts } = coffee();
    expect(
      fitStoryboard({ scenes, phrases, transcripts, options }, fakeEngine(phrases)).targetSec,
    ).toBe(60);
  });

  it("works with the real board planner", () => {
    const { phrases, scenes, transcripts } = coffee();
    const fit = fitStoryboard({ scenes, phrases, transcripts, options, targetSec: 30 });
    expect(fit.beforeSec).toBeGreaterThan(33);
    expect(fit.afterSec).toBeLessThanOrEqual(33);
    expect(fit.dropped.length).toBeGreaterThan(0);
    const kept = keptTexts(fit.scenes, phrases);
    expect(kept[0]).toBe("ทำไมร้านนี้ขายดี");
    expect(kept.slice(-2)).toEqual(["กดติดตามด้วยนะครับ", "แล้วเจอกันคลิปหน้า"]);
  });
});

describe("storyFitSummary", () => {
  it("names the target, the counts and an example", () => {
    const fit = {
      scenes: [],
      dropped: [
        { sceneId: "s2", phraseIds: ["a"], text: "ประโยคนี้ยาวมากเกินยี่สิบสี่ตัวอักษรแน่นอน", sec: 3 },
        { sceneId: "s3", phraseIds: ["b"], text: "ฉากทั้งฉาก", sec: 6, wholeScene: true },
      ],
      beforeSec: 71.6,
      afterSec: 62.2,
      targetSec: 60,
    };
    expect(storyFitSummary(fit)).toEqual([
      'ความยาวที่ตั้งไว้ 60 วิ: ตัด 1 ประโยค และ 1 ฉาก ที่สำคัญน้อยออก (72 → 62 วิ) เช่น "ประโยคนี้ยาวมากเกินยี่สิบสี่ตัวอัก…" · อยากได้คืน กด "คืน" ที่ประโยคที่ตัดออกในฉากนั้น',
    ]);
    expect(storyFitSummary({ ...fit, dropped: [fit.dropped[0]], afterSec: 70 }, true)).toEqual([
      'ความยาวที่ตั้งไว้ ไม่เกิน ~60 วิ (ให้ AI เลือก): ตัด 1 ประโยค ที่สำคัญน้อยออก (72 → 70 วิ) เช่น "ประโยคนี้ยาวมากเกินยี่สิบสี่ตัวอัก…" · อยากได้คืน กด "คืน" ที่ประโยคที่ตัดออกในฉากนั้น',
      "ยังยาว 70 วิ เกินที่ตั้งไว้ ไม่เกิน ~60 วิ (ให้ AI เลือก) · ตัดฉากที่ไม่จำเป็นออกเอง หรือตั้งความยาวใหม่",
    ]);
  });
});

describe("chooseDrop", () => {
  const target = fitTarget(30);
  it.each([
    [
      "lowest score that keeps the floor",
      [
        { sec: 2, score: 1 },
        { sec: 3, score: 0 },
      ],
      36,
      { sec: 3, score: 0 },
    ],
    [
      "longer on ties",
      [
        { sec: 2, score: 0 },
        { sec: 4, score: 0 },
      ],
      36,
      { sec: 4, score: 0 },
    ],
    [
      "closest when all go below the floor",
      [
        { sec: 20, score: 0 },
        { sec: 17, score: 5 },
      ],
      40,
      { sec: 17, score: 5 },
    ],
    ["nothing when no drop gets closer", [{ sec: 30, score: 0 }], 34, undefined],
  ])("%s", (_name, candidates, total, expected) => {
    expect(chooseDrop(candidates, total, target)).toEqual(expected);
  });
});

describe("fitScript", () => {
  it("drops middle lines until the estimate fits, never the first, last, hook or closer", () => {
    const lines = [
      { id: "l1", text: "เปิดเรื่อง", sec: 5 },
      { id: "l2", text: "ข้อ 1 สำคัญ", sec: 5 },
      { id: "l3", text: "เล่าเพิ่มเติม", sec: 5 },
      { id: "l4", text: "อีกนิดหน่อย", sec: 5 },
      { id: "l5", text: "ก่อนปิด", sec: 5, beat: "ปิดท้าย" },
      { id: "l6", text: "ลาก่อน", sec: 5 },
    ];
    const fit = fitScript({ lines, fixedSec: 2, targetSec: 20 }, (text) =>
      /\d/u.test(text) ? 2 : 0,
    );
    expect(fit.dropped.map((line) => line.id)).toEqual(["l3", "l4"]);
    expect(fit).toMatchObject({ beforeSec: 32, afterSec: 22, targetSec: 20 });
    expect(fitScript({ lines: lines.slice(0, 2), targetSec: 1 }).dropped).toEqual([]);
  });
});

describe("bodyLineScore", () => {
  it.each([
    ["ทำไมร้านนี้ขายดี", 3],
    ["ลดไป 50 เปอร์เซ็นต์", 2],
    ["ความลับที่ไม่มีใครบอก", 2],
    ["สวัสดีครับทุกคน", -3],
    ["อย่าลืมกดติดตามนะครับ", 1 - 5],
    ["เอ่อ อืม ก็ประมาณนั้น", -2],
  ])("%s → %d, whatever its length", (text, score) => {
    expect(bodyLineScore(text)).toBe(score);
  });
});
