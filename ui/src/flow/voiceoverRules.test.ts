// @vitest-environment node
import { describe, expect, it } from "vitest";
import { normalizeError } from "../bridge/errors";
import type { FootageItem, VoiceoverBoard } from "../lib/project/types";
import {
  beatLine,
  montageScenes,
  needsVoice,
  pastedScenes,
  quickTitle,
  readsLikeCard,
  splitScript,
  voiceLengthCheck,
  voiceLineId,
  wordDiff,
} from "./voiceoverRules";

const squash = (text: string) => text.replace(/[\s•\-–—*·▪●◦]/gu, "");

const failure = (run: () => unknown) => {
  try {
    run();
  } catch (error) {
    return normalizeError(error);
  }
  throw new Error("expected a failure");
};

describe("splitting a pasted script", () => {
  it.each([
    [
      "short lines join until 14 characters",
      "Hello there\nfriends\nof mine",
      ["Hello there friends", "of mine"],
    ],
    ["bullets are their own scene without the bullet", "- ข้อหนึ่ง\n• ข้อสอง", ["ข้อหนึ่ง", "ข้อสอง"]],
    ["a numbered line keeps its number", "1. เปิดแอป\n2) กดปุ่ม", ["1. เปิดแอป", "2) กดปุ่ม"]],
    [
      "sentences split after their stop and spaces",
      "This is the first sentence. And here comes the second one!",
      ["This is the first sentence.", "And here comes the second one!"],
    ],
    ["a blank line ends a paragraph", "กาแฟ\n\nชา", ["กาแฟ", "ชา"]],
    [
      "a short tail joins the last sentence",
      "This is a long opening line. Ok.",
      ["This is a long opening line. Ok."],
    ],
  ])("%s", (_name, text, pieces) => {
    expect(splitScript(text)).toEqual(pieces);
  });

  it("cuts a long sentence at words, each piece at most 110 characters, every letter kept", () => {
    const text = "กาแฟคั่วเองทุกเช้า ".repeat(14).trim();
    const pieces = splitScript(text);
    expect(pieces.length).toBeGreaterThan(1);
    for (const piece of pieces)
      expect(
        [...piece.replace(/[\u0E31\u0E34-\u0E3A\u0E47-\u0E4E]/gu, "")].length,
      ).toBeLessThanOrEqual(110);
    expect(squash(pieces.join(""))).toBe(squash(text));
  });

  it("stops when the pieces would not give back every letter of the script", () => {
    // A word segmenter that loses a character of what it is given.
    const lossy = (t: string) => [...t.slice(1)];
    const error = failure(() => splitScript("ก".repeat(130), { words: lossy }));
    expect(error).toMatchObject({
      code: "internal",
      message: "แบ่งบทแล้วคำไม่ตรงกับต้นฉบับ (ไม่ได้ทำต่อเพื่อไม่ให้บทเปลี่ยน)",
    });
  });

  it("refuses an empty script", () => {
    expect(failure(() => splitScript(" \n - \n"))).toMatchObject({
      code: "invalid_request",
      message: "ยังไม่มีบท วางบทหรือเลือกไฟล์ .txt / .md ก่อน",
    });
  });

  it("names scenes p1… with hook first and closer last, cards for lines that read like one", () => {
    const scenes = pastedScenes(["เปิดคลิปด้วยคำถาม", "ประหยัดได้ 30%", "ขอบคุณที่ดูครับ"]);
    expect(scenes.map((s) => [s.id, s.beat, s.visualHint])).toEqual([
      ["p1", "HOOK", "stock"],
      ["p2", "POINT", "card"],
      ["p3", "CLOSER", "stock"],
    ]);
  });

  it.each([
    ["ราคา 500 บาท", true],
    ["เพิ่มขึ้น 3 เท่า", true],
    ["$20 ต่อเดือน", true],
    ["3. ขั้นสุดท้าย", true],
    ["ขั้นตอนที่ 2 คือกดบันทึก", true],
    ["เขาบอกว่า “ลองดู”", true],
    ["iPhone vs Android", true],
    ["ก่อนใช้ผิวแห้ง หลังใช้ผิวนุ่ม", true],
    ["วันนี้อากาศดีมาก", false],
    ["มีแมว 2 ตัว", false],
  ])("%s reads like a card: %s", (line, card) => {
    expect(readsLikeCard(line)).toBe(card);
  });

  it("titles a one-click video by its first words", () => {
    expect(quickTitle("สั้น ๆ")).toBe("สั้น ๆ");
    expect(quickTitle("ก".repeat(41))).toBe(`${"ก".repeat(38)}…`);
    expect(quickTitle("ก".repeat(40))).toBe("ก".repeat(40));
  });
});

describe("voices", () => {
  const key = (text: string) => `k:${text}`;
  it.each([
    ["no voice yet", { text: "สวัสดี" }, true],
    [
      "a voice of the same words",
      { text: "สวัสดี", voice: { path: "/a.mp3", key: "k:สวัสดี" } },
      false,
    ],
    [
      "a voice made for other words",
      { text: "สวัสดีครับ", voice: { path: "/a.mp3", key: "k:สวัสดี" } },
      true,
    ],
    ["a blank line", { text: "  " }, false],
    ["the creator's own sound", { text: "สวัสดี", selfVoice: true }, false],
  ])("%s → needs a voice: %s", (_name, scene, wanted) => {
    expect(needsVoice(scene, key)).toBe(wanted);
  });

  it("makes line ids safe for file names and at most 48 characters", () => {
    expect(voiceLineId("clip-vo-1", "ฉาก 1")).toBe("clip-vo-1_____1");
    expect(voiceLineId("c".repeat(40), "scene-long-id")).toHaveLength(48);
  });
});

describe("the voice length check", () => {
  const board = (seconds: number[]): VoiceoverBoard => ({
    scenes: seconds.map((sec, i) => ({
      id: `s${i}`,
      text: "พูด",
      voice: { path: `/v${i}.mp3`, durationSec: sec },
    })),
    gapSec: 0,
    tailSec: 0,
    warnings: [],
    createdAt: 1,
  });

  it("fits within max(3 s, 20 %) of the target", () => {
    expect(voiceLengthCheck(board([30]), { sec: 30, auto: false })?.state).toBe("fit");
    expect(voiceLengthCheck(board([35.8]), { sec: 30, auto: false })?.state).toBe("fit");
  });

  it("is over past the tolerance and blocking past twice the target", () => {
    const over = voiceLengthCheck(board([40]), { sec: 30, auto: false })!;
    expect(over).toMatchObject({ state: "over", blocking: false });
    expect(over.message).toContain("บทพากย์ยาวประมาณ 40 วิ เกินความยาวที่ตั้งไว้ 30 วิ");
    const blocking = voiceLengthCheck(board([70]), { sec: 30, auto: false })!;
    expect(blocking.blocking).toBe(true);
    expect(blocking.message).toContain("(เกิน 2 เท่า — ตัดต่อไม่ได้จนกว่าจะย่อบท)");
  });

  it("is short only for a fixed target", () => {
    expect(voiceLengthCheck(board([10]), { sec: 30, auto: false })?.message).toContain(
      "สั้นกว่าความยาวที่ตั้งไว้",
    );
    expect(voiceLengthCheck(board([10]), { sec: 30, auto: true })?.state).toBe("fit");
  });

  it("says nothing without a target or without words", () => {
    expect(voiceLengthCheck(board([40]), null)).toBeNull();
    expect(
      voiceLengthCheck(
        { ...board([]), scenes: [{ id: "a", text: " " }] },
        { sec: 30, auto: false },
      ),
    ).toBeNull();
  });
});

describe("beat cut summary", () => {
  it("names the tempo and the beats per shot, or the even grid", () => {
    expect(beatLine(127.6, 2)).toBe("128 BPM · ตัดทุก 2 จังหวะ");
    expect(beatLine(0, 1)).toBe("จังหวะเท่า ๆ กัน");
  });
});

describe("script montage scenes", () => {
  const item = (id: string, durationSec: number, best?: { start: number; end: number }) =>
    ({
      id,
      name: `${id}.mp4`,
      media: { path: `/p/${id}.mp4`, width: 1080, height: 1920, durationSec },
      ...(best ? { visual: { kind: "visual", best } } : {}),
    }) as unknown as FootageItem;
  const footage = [item("a", 20, { start: 2, end: 9 }), item("b", 6)];
  const shot = (clipId: string, start: number, end: number) => ({ clipId, start, end });

  it("shows every shot in turn, stretched up to 3 s inside the best window", () => {
    const [scene] = montageScenes(
      [
        {
          beat: "HOOK",
          text: "เช้านี้ที่ร้าน",
          clipId: "a",
          start: 3,
          end: 5,
          targetSec: 4,
          shots: [shot("a", 3, 5), shot("a", 7, 8.5), shot("b", 1, 2)],
        },
      ],
      footage,
    );
    const shots = scene!.shots as { visual: Record<string, unknown>; sec: number }[];
    // 5 + 3 fits the best window; 8.5 stops at its end (9); a clip never described has its whole
    // length less a small margin as its window.
    expect(shots.map((s) => [s.visual.startSec, s.visual.durationSec, s.sec])).toEqual([
      [3, 8, 2],
      [7, 9, 1.5],
      [1, 5, 1],
    ]);
    expect(scene!.visual).toEqual(shots[0]!.visual);
    // Spoken lines last their voice: no hold.
    expect(scene!.holdSec).toBeUndefined();
  });

  it("holds a directed line for its target, else its shots; drops shots of clips gone", () => {
    const scenes = montageScenes(
      [
        {
          beat: "B1",
          text: " ",
          direction: "ภาพหน้าร้าน",
          clipId: "a",
          start: 3,
          end: 5,
          targetSec: 0,
          shots: [shot("gone", 0, 2), shot("a", 3, 5), shot("b", 0, 1.5)],
        },
        { beat: "B2", text: "", clipId: "gone", start: 0, end: 2, targetSec: 3, shots: [] },
        { beat: "B3", text: "", clipId: "b", start: 0, end: 2, targetSec: 2.5, shots: [] },
      ],
      footage,
    );
    expect(scenes.map((s) => [s.id, s.holdSec, s.direction])).toEqual([
      ["fv1", 3.5, "ภาพหน้าร้าน"],
      ["fv2", 2.5, undefined],
    ]);
    expect((scenes[0]!.shots as unknown[]).length).toBe(2);
    // One picture alone needs no list of shots.
    expect(scenes[1]!.shots).toBeUndefined();
  });
});

describe("what a rewrite changed", () => {
  const words = (t: string) => t.split(/(\s+)/u).filter(Boolean);
  it.each([
    ["same text", "a b c", "a b c", [["same", "a b c"]]],
    [
      "a word replaced",
      "ราคา 100 บาท",
      "ราคา หนึ่งร้อย บาท",
      [
        ["same", "ราคา "],
        ["removed", "100"],
        ["added", "หนึ่งร้อย"],
        ["same", " บาท"],
      ],
    ],
    ["everything new", "", "สวัสดี", [["added", "สวัสดี"]]],
    [
      "a tail dropped",
      "a b c",
      "a b",
      [
        ["same", "a b"],
        ["removed", " c"],
      ],
    ],
  ])("%s", (_name, before, after, runs) => {
    const got = wordDiff(before, after, words);
    expect(got.map((r) => [r.kind, r.text])).toEqual(runs);
    // Kept and removed give back the old text; kept and added the new one.
    const join = (kinds: string[]) =>
      got
        .filter((r) => kinds.includes(r.kind))
        .map((r) => r.text)
        .join("");
    expect(join(["same", "removed"])).toBe(before);
    expect(join(["same", "added"])).toBe(after);
  });

  it("reads Thai by its words", () => {
    const got = wordDiff("ร้านกาแฟเปิดเช้า", "ร้านกาแฟเปิดสาย");
    expect(got[0]).toEqual({ kind: "same", text: "ร้านกาแฟเปิด" });
    expect(
      got
        .slice(1)
        .map((r) => r.kind)
        .sort(),
    ).toEqual(["added", "removed"]);
  });
});
