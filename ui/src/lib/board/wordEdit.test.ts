// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { PlanScene } from "../cut";
import { talk, transcript } from "../cut/testFixtures";
import type { Clip } from "../project/types";
import { reviewMap } from "../review";
import { buildPhrases } from "../thai";
import {
  cutSelection,
  editorModel,
  joinEditorWords,
  moveSelection,
  needsSpace,
  playingWord,
  restoreSelection,
} from "./wordEdit";

function speech(sentences: string[][]) {
  const words = talk(sentences);
  const transcripts = { v1: transcript(words, words[words.length - 1]!.end + 1) };
  const phrases = buildPhrases(words, "v1");
  return { transcripts, phrases };
}

const clip = (tightness?: Clip["tightness"]) => ({ tightness: tightness ?? { level: 1 } });

describe("word editor", () => {
  const { transcripts, phrases } = speech([
    ["สวัสดี", "ครับ", "วันนี้"],
    ["มา", "ดู", "ร้าน"],
  ]);
  const twoScenes: PlanScene[] = [
    { id: "s1", beat: "HOOK", keepPhraseIds: [phrases[0]!.id] },
    { id: "s2", beat: "POINT", keepPhraseIds: [phrases[1]!.id] },
  ];
  const ctx = (tightness?: Clip["tightness"]) => ({ phrases, transcripts, clip: clip(tightness) });

  it("cuts the selected words into the manual cuts and restores them with keep entries", () => {
    const map = reviewMap(twoScenes, null, ctx());
    const model = editorModel(map);
    expect(model.selectable.map((w) => w.text)).toEqual(["สวัสดี", "ครับ", "วันนี้", "มา", "ดู", "ร้าน"]);
    const out = cutSelection(map, model, { anchor: 1, focus: 2 }, { level: 1 }, transcripts);
    expect(out.kind).toBe("cut");
    if (out.kind !== "cut") return;
    expect(out.label).toBe("ลบ “ครับวันนี้” แล้ว");
    expect(out.status).toBe("ลบ “ครับวันนี้” แล้ว (0.8 วิ)");
    expect(out.tightness.manual).toEqual([
      expect.objectContaining({ sourceId: "v1", firstWord: 1, lastWord: 2, by: "me" }),
    ]);
    const after = editorModel(reviewMap(twoScenes, null, ctx(out.tightness)));
    expect(after.selectable.filter((w) => !w.heard).map((w) => w.text)).toEqual(["ครับ", "วันนี้"]);
    const back = restoreSelection(after, { anchor: 1, focus: 1 }, out.tightness, {
      transcripts,
      phrases,
      cut: { removeFillers: true, fillerWords: [], stutters: "off" },
    });
    expect(back?.tightness.manual).toEqual([
      expect.objectContaining({ firstWord: 2, lastWord: 2 }),
    ]);
  });

  it("selecting every word of a one-scene clip cuts nothing and warns", () => {
    const one: PlanScene[] = [{ id: "s1", beat: "HOOK", keepPhraseIds: [phrases[0]!.id] }];
    const map = reviewMap(one, null, ctx());
    const model = editorModel(map);
    const out = cutSelection(
      map,
      model,
      { anchor: 0, focus: model.selectable.length - 1 },
      { level: 1 },
      transcripts,
    );
    expect(out).toEqual({
      kind: "warning",
      text: "ลบทุกคำในฉาก 1 ไม่ได้ · ถ้าไม่อยากได้ทั้งฉาก ให้ลบฉากที่รายการฉาก",
    });
  });

  it("shows a cold open's words without letting them be selected", () => {
    const scenes: PlanScene[] = [
      { id: "sc-cold", beat: "HOOK", keepPhraseIds: [phrases[1]!.id], coldOpenOf: "s2" },
      ...twoScenes,
    ];
    const model = editorModel(reviewMap(scenes, null, ctx()));
    expect(model.scenes[0]!.coldOpenOf).toBe(3);
    expect(model.scenes[0]!.lines[0]!.words.every((w) => w.index === -1)).toBe(true);
    expect(model.selectable).toHaveLength(6);
  });

  it("marks the last heard word at or before the clock as playing", () => {
    const model = editorModel(reviewMap(twoScenes, null, ctx()));
    const second = model.selectable[1]!;
    expect(playingWord(model, second.outAt! - 0.01)).toBe(second.id);
    expect(playingWord(model, null)).toBeNull();
  });

  it.each([
    ["แบบ", "ค่ะ", false],
    ["AI", "ช่วย", true],
    ["ราคา", "99", true],
    ["", "A", false],
  ])("%s + %s takes a space: %s", (a, b, space) => {
    expect(needsSpace(a, b)).toBe(space);
  });

  it("joins words and moves the selection with the arrow keys", () => {
    expect(joinEditorWords([{ text: "ใช้" }, { text: "AI" }, { text: "ช่วย" }])).toBe("ใช้ AI ช่วย");
    expect(moveSelection({ anchor: 2, focus: 2 }, "ArrowRight", true, 5)).toEqual({
      anchor: 2,
      focus: 3,
    });
    expect(moveSelection({ anchor: 2, focus: 3 }, "ArrowLeft", false, 5)).toEqual({
      anchor: 2,
      focus: 2,
    });
    expect(moveSelection(null, "ArrowLeft", false, 5)).toEqual({ anchor: 0, focus: 0 });
  });
});
