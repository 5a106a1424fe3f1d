// @vitest-environment node
import { describe, expect, it } from "vitest";
import { TEST_MODELS } from "../../bridge/aiSettings.test-util";
import type { EditOp } from "../../lib/revise";
import { costLines } from "./RevisePanel";
import { sceneRevisionsEstimate } from "./reviseCost";

const line = (sceneId: string, text: string) => ({ op: "editVoLine", sceneId, text }) as EditOp;
const rewrite = (sceneId: string) =>
  ({ op: "reviseScene", sceneId, instruction: "สั้นลง" }) as EditOp;
const KEPT = 'ไฟล์เดิมเก็บไว้ใน "เวอร์ชันก่อนหน้า"';

describe("what carrying out a plan costs", () => {
  // Two new lines of 6 and 8 characters (code points) once trimmed.
  const voiced = [line("s1", " สวัสดี "), line("s2", "ร้านกาแฟ")];
  it.each<[string, string | null, string]>([
    // 14 characters: about a second of Gemini speech.
    ["a Gemini voice", "gemini", "สร้างเสียงพากย์ใหม่ 2 บรรทัด (~14 ตัวอักษร) · Gemini ≈ ฿0.01"],
    [
      "an ElevenLabs voice",
      "elevenlabs",
      "สร้างเสียงพากย์ใหม่ 2 บรรทัด (~14 ตัวอักษร) · ใช้เครดิต ElevenLabs ~14 ตัวอักษร",
    ],
    ["a voice not known yet", null, "สร้างเสียงพากย์ใหม่ 2 บรรทัด (~14 ตัวอักษร)"],
  ])("voices new lines with %s", (_name, voice, first) => {
    expect(costLines(voiced, ["9:16"], { voice })).toEqual([
      first,
      "ตัดต่อใหม่ในเครื่อง ไม่มีค่าใช้จ่าย · 9:16",
      KEPT,
    ]);
  });

  it("prices the scene rewrites and notes what looking at the clip cost, in that order", () => {
    const ops = [rewrite("s1"), rewrite("s2")];
    expect(
      costLines(ops, ["9:16", "1:1"], {
        scenes: (n) => `ประมาณ ${n}`,
        charged: "ใช้โควต้าประมาณ ฿0.02 (≈ 150 โทเคน)",
      }),
    ).toEqual([
      "AI แก้ฉาก 2 ครั้ง · ประมาณ 2",
      "ตัดต่อใหม่ในเครื่อง ไม่มีค่าใช้จ่าย · 9:16 + 1:1",
      "AI ดูคลิปรอบนี้ ใช้โควต้าประมาณ ฿0.02 (≈ 150 โทเคน)",
      KEPT,
    ]);
    expect(costLines(ops, ["9:16"])[0]).toBe("AI แก้ฉาก 2 ครั้ง");
  });

  it("counts a scene rewrite as a main-model call of 6000 tokens in and 350 out", () => {
    const two = sceneRevisionsEstimate(TEST_MODELS, 2)!;
    expect([two.inputTokens, two.outputTokens]).toEqual([12_000, 700]);
    expect(two.model).toBe(`${TEST_MODELS.main} + ${TEST_MODELS.main}`);
    expect(sceneRevisionsEstimate(TEST_MODELS, 0)).toBeNull();
  });
});
