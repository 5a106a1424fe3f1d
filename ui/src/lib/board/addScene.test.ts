// @vitest-environment node
import { describe, expect, it } from "vitest";
import { addScene } from "../cut/edits";
import type { BoardScene, Clip, FootageItem } from "../project/types";
import type { Phrase } from "../thai";
import {
  applyFound,
  beatChoice,
  usedByScene,
  defaultPictureRange,
  duplicateOf,
  footerLine,
  newSceneOf,
  pictureRangeOk,
  pictureTime,
  plannedLength,
  plannedScene,
  sceneSources,
} from "./addScene";
import { replanClip } from "../cut/replan";
import { talk, transcript } from "../cut/testFixtures";
import { sampleChannel } from "../project";
import { buildPhrases } from "../thai";

function item(id: string, extra: Partial<FootageItem> = {}, media = {}): FootageItem {
  return {
    id,
    name: id,
    duration: "0:10",
    note: "",
    beatTag: "none",
    transcriptStatus: "queued",
    sourceState: "ok",
    media: {
      path: `/f/${id}.mp4`,
      hash: id,
      width: 1920,
      height: 1080,
      durationSec: 10,
      hasAudio: true,
      ...media,
    },
    ...extra,
  } as FootageItem;
}
const phrase = (id: string, start: number, end: number): Phrase =>
  ({ id, sourceId: id.split("#")[0]!, start, end, text: id, wordIds: [] }) as unknown as Phrase;

describe("add-scene sources", () => {
  it("puts clips with speech first, then picture clips, and leaves out clips not yet transcribed or imported", () => {
    const footage = [
      item("pic", { visual: { kind: "visual", speechSec: 0, words: 0 } }),
      {
        ...item("never", { transcriptStatus: "done" }),
        media: undefined,
      } as unknown as FootageItem,
      item("waiting"),
      item("talk"),
      item("mute", {}, { hasAudio: false }),
      item("silent", { transcriptStatus: "done" }),
    ];
    const sources = sceneSources(footage, [phrase("talk#2", 5, 6), phrase("talk#1", 1, 2)]);
    expect(sources.map((s) => [s.item.id, s.picture])).toEqual([
      ["talk", false],
      ["pic", true],
      ["mute", true],
      ["silent", true],
    ]);
    expect(sources[0]!.phrases.map((p) => p.id)).toEqual(["talk#1", "talk#2"]);
  });
});

describe("add-scene beats and ranges", () => {
  it.each([
    ["point", "POINT", ""],
    [" Closer ", "CLOSER", ""],
    ["เคสจริง", "เคสจริง", ""],
    ["เปรียบเทียบราคา", null, "เปรียบเทียบราคา"],
  ])("the AI's beat %s", (name, standard, typed) => {
    expect(beatChoice(name)).toEqual({ standard, typed });
  });

  it.each([
    ["3 s clip without a sharpest range", { durationSec: 3 }, undefined, { start: 0, end: 3 }],
    ["20 s clip without one", { durationSec: 20 }, undefined, { start: 0, end: 5 }],
    [
      "sharpest range cut to 6 s",
      { durationSec: 30 },
      { start: 4, end: 15 },
      { start: 4, end: 10 },
    ],
    ["sharpest range too short", { durationSec: 30 }, { start: 4, end: 4.2 }, { start: 0, end: 5 }],
  ])("%s", (_name, media, best, want) => {
    const it = item(
      "v",
      best ? { visual: { kind: "picture", speechSec: 0, words: 0, best } } : {},
      media,
    );
    expect(defaultPictureRange(it)).toEqual(want);
  });

  it("clamps typed times to the clip in tenths and asks for 0.3 s at least", () => {
    expect(pictureTime(-2, 8)).toBe(0);
    expect(pictureTime(12.345, 8)).toBe(8);
    expect(pictureTime(1.26, 8)).toBe(1.3);
    expect(pictureRangeOk(1, 1.2)).toBe(false);
    expect(pictureRangeOk(1, 1.3)).toBe(true);
    expect(plannedLength([], [], { start: 1, end: 1.2 })).toBe(0);
    expect(footerLine(0, true, 0)).toBe("ยังไม่ได้เลือกช่วง");
    expect(footerLine(0, true, 4)).toBe("ช่วงจากคลิปภาพ · ยาวประมาณ 0:04");
  });

  it("measures ticked phrases across clips and prefers them to a picture stretch", () => {
    const phrases = [phrase("a#1", 0, 2.5), phrase("b#1", 10, 14), phrase("a#2", 3, 4)];
    const sec = plannedLength(["a#1", "b#1"], phrases, { start: 0, end: 5 });
    expect(sec).toBeCloseTo(6.5);
    expect(footerLine(2, false, sec)).toBe("เลือก 2 ประโยค · ยาวประมาณ 0:07");
    expect(newSceneOf("s1", "POINT", ["a#1"], { clipId: "p", start: 0, end: 5 })).toEqual({
      after: "s1",
      beat: "POINT",
      phraseIds: ["a#1"],
    });
    expect(newSceneOf(undefined, "  ", [], { clipId: "p", start: 0, end: 5 })).toEqual({
      beat: "POINT",
      visual: { clipId: "p", start: 0, end: 5 },
    });
  });
});

describe("duplicating a scene", () => {
  it("places a copy with the same beat and material right after it", () => {
    const scenes: BoardScene[] = [
      { id: "a", beat: "HOOK", keepPhraseIds: ["v#1"] },
      {
        id: "b",
        beat: "ภาพร้าน",
        keepPhraseIds: [],
        visuals: [{ clipId: "p", mode: "main", start: 1, end: 3 }],
      },
    ];
    const clip = {
      id: "c",
      scenes: [],
      board: { scenes, plans: [], totalSec: 0, warnings: [] },
    } as unknown as Clip;
    const one = addScene(clip, duplicateOf(scenes[0]!), [phrase("v#1", 0, 1)], 1);
    expect(one.clip.board!.scenes.map((s) => s.id)).toEqual(["a", one.sceneId, "b"]);
    expect(one.clip.board!.scenes[1]).toMatchObject({ beat: "HOOK", keepPhraseIds: ["v#1"] });
    expect(duplicateOf(scenes[1]!)).toEqual({
      after: "b",
      beat: "ภาพร้าน",
      visual: { clipId: "p", start: 1, end: 3 },
    });
  });
});

describe("the AI's scene search", () => {
  it("ticks the phrases it names, opens their clip and picks the standard beat ignoring case", () => {
    const sources = sceneSources(
      [item("a"), item("b")],
      [phrase("a#1", 0, 1), phrase("b#1", 0, 1)],
    );
    expect(applyFound({ phraseIds: ["b#1", "zz#9"], beat: "point" }, sources)).toEqual({
      ticked: ["b#1"],
      sourceId: "b",
      beat: "POINT",
      typed: "",
    });
    expect(applyFound({ phraseIds: [], beat: "เทียบราคา" }, sources)).toMatchObject({
      ticked: [],
      beat: null,
      typed: "เทียบราคา",
    });
    expect(usedByScene({ "a#1": 2, "a#2": 2, "b#1": 1 })).toEqual({
      1: ["b#1"],
      2: ["a#1", "a#2"],
    });
  });
});

describe("the new scene's length", () => {
  it("is what the clip's cutting rules keep of the ticked sentence, not its raw length", () => {
    // Two words of the second sentence were cut by hand: the new scene plays without them.
    const spoken = talk([
      ["วันนี้", "มา", "ดู", "ร้าน"],
      ["เออ", "ร้าน", "นี้", "อร่อย", "มาก"],
    ]);
    const speech = {
      transcripts: { v1: transcript(spoken, spoken.at(-1)!.end + 1) },
      phrases: buildPhrases(spoken, "v1"),
    };
    const clip = replanClip(
      {
        id: "c",
        storyOptionId: "o",
        title: "t",
        ratios: ["9:16"],
        scenes: [],
        tightness: {
          level: 2,
          manual: [{ sourceId: "v1", firstWord: 5, lastWord: 6, text: "ร้านนี้" }],
        },
        board: { scenes: [{ id: "s1", beat: "HOOK", keepPhraseIds: [speech.phrases[0]!.id] }] },
      } as unknown as Clip,
      { ...speech, channel: sampleChannel() },
    );
    const second = speech.phrases[1]!;
    const wanted = newSceneOf("s1", "POINT", [second.id], null);
    const planned = plannedScene(clip, wanted, { ...speech, channel: sampleChannel() })!;
    const sec = planned.outEnd - planned.outStart;
    expect(sec).toBeGreaterThan(0);
    expect(sec).toBeLessThan(plannedLength([second.id], speech.phrases, null) - 0.7);
    // Nothing ticked plays nothing.
    expect(
      plannedScene(clip, newSceneOf("s1", "POINT", [], null), { ...speech, channel: null }),
    ).toBeNull();
  });
});
