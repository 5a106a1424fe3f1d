// @vitest-environment node
// The storyboard's clip edits: what they write is what the readers of those records parse back,
// the rest of the clip rides along, and a chosen picture clears what the automatic pick left.
import { describe, expect, it } from "vitest";
import type { BrollEntry } from "../lib/broll/layers";
import type { ManualCut } from "../lib/cut/types";
import type { CaptionEdit } from "../lib/review";
import type { Clip, DisplayScene } from "../lib/project/types";
import { clipPlacements, type Placement } from "../lib/sound/pacing";
import {
  chosenSlot,
  withAllScenesApproved,
  withCaptionEdit,
  withLineReverted,
  withBrollChanged,
  withBrollSlots,
  withClipTopUp,
  withSceneChanged,
  withChannelAudio,
  placementVolume,
  withFoundCuts,
  withPlacements,
  withSfxDensity,
  withSlot,
} from "./boardEdits";

const clip: Clip = {
  id: "c1",
  storyOptionId: "o1",
  title: "กาแฟ",
  ratios: ["9:16"],
  scenes: [],
  // A key of a later build stays as it was.
  finish: { sfxOff: false, musicVolume: 40 } as Clip["finish"],
};

const placed = (id: string, volume = 70): Placement => ({
  id,
  sceneId: "s1",
  anchor: { type: "offset", sec: 1.5 },
  ref: { kind: "bundled", id: "cash-register", name: "เครื่องคิดเงิน" },
  volume,
});

const slot = (extra: Partial<BrollEntry> = {}): BrollEntry => ({
  id: "b1",
  sceneId: "s1",
  keyword: "กาแฟ",
  query: "coffee",
  offsetSec: 0,
  durationSec: 3,
  zoom: 1.15,
  ...extra,
});

describe("the board's sound edits", () => {
  it("stores placements the clip's readers parse back unchanged", () => {
    const list = [placed("a"), { ...placed("b"), ai: true }];
    const next = withPlacements(clip, placementVolume(list, "b", 35));
    expect(clipPlacements(next.sfx)).toEqual([list[0], { ...list[1], volume: 35 }]);
    expect(next.finish).toBe(clip.finish);
    expect(clipPlacements(withPlacements(next, []).sfx)).toEqual([]);
  });

  it("keeps the clip's other finish settings beside its density", () => {
    expect(withSfxDensity(clip, "full").finish).toEqual({
      sfxOff: false,
      musicVolume: 40,
      sfxDensity: "full",
    });
    expect(withSfxDensity({ ...clip, finish: undefined }, "normal").finish).toEqual({
      sfxDensity: "normal",
    });
  });

  it("merges a change into the channel's sound settings, or starts them", () => {
    const channel = { id: "ch1", name: "ร้านกาแฟ", audio: { sfxWhoosh: true, sfxPop: true } };
    expect(withChannelAudio(channel, { sfxPop: false }).audio).toEqual({
      sfxWhoosh: true,
      sfxPop: false,
    });
    expect(
      withChannelAudio<{ id: string; audio?: unknown }>({ id: "ch2" }, { sfxFavorites: ["a"] })
        .audio,
    ).toEqual({
      sfxFavorites: ["a"],
    });
  });
});

describe("the board's b-roll slot edits", () => {
  const asset = { kind: "stock" as const, path: "/p/broll/a.mp4", label: "Ann", durationSec: 8 };

  it("clears what the automatic pick left when a picture is chosen by hand", () => {
    const before = slot({ auto: true, skip: true, autoError: "ไม่พบ", found: "AI", ownNote: "x" });
    expect(chosenSlot(before, asset)).toEqual({ ...slot(), asset });
    expect(chosenSlot(before, asset, "AI เลือกจากคำ")).toEqual({
      ...slot(),
      asset,
      found: "AI เลือกจากคำ",
    });
  });

  it("fits the changed slot to its scene and leaves the others as they are", () => {
    const other = slot({ id: "b2", offsetSec: 9 });
    const next = withSlot([slot(), other], slot({ offsetSec: 4, durationSec: 3 }), 5);
    expect(next).toEqual([slot({ offsetSec: 2, durationSec: 3 }), other]);
  });
});

describe("the word tools' cuts", () => {
  const cut = (firstWord: number, lastWord: number, by = "filler"): ManualCut => ({
    sourceId: "v1",
    firstWord,
    lastWord,
    text: "เอ่อ",
    by,
  });

  it("adds the found word ranges the creator has not cut already after their own", () => {
    const mine = cut(3, 4, "me");
    const next = withFoundCuts({ level: 2, manual: [mine] }, [cut(3, 4), cut(9, 9)]);
    expect(next).toEqual({ level: 2, manual: [mine, cut(9, 9)] });
    expect(withFoundCuts({ level: 1 }, [cut(1, 1)]).manual).toEqual([cut(1, 1)]);
  });
});

const scene = (id: string, status: DisplayScene["status"] = "review"): DisplayScene => ({
  id,
  kind: "talk",
  tone: "plain",
  start: "0:00",
  end: "0:04",
  text: "เปิดร้าน",
  status,
  tags: [],
  framing: "face",
  options: { subtitles: true, broll: true, matte: false, zoom: false },
  chat: [],
});

describe("the board's scene, setting and slot edits", () => {
  const withScenes: Clip = {
    ...clip,
    scenes: [scene("s1"), scene("s2", "approved"), scene("s3")],
    topUp: { note: "เปิดด้วยตัวเลข" },
  };

  it.each([
    [
      "one scene changed, the others as they were",
      withSceneChanged(withScenes, "s3", (s) => ({ ...s, text: "ปิดร้าน" })),
      ["review", "approved", "review"],
      ["เปิดร้าน", "เปิดร้าน", "ปิดร้าน"],
    ],
    [
      "an id of no scene changes none",
      withSceneChanged(withScenes, "gone", (s) => ({ ...s, status: "approved" })),
      ["review", "approved", "review"],
      ["เปิดร้าน", "เปิดร้าน", "เปิดร้าน"],
    ],
    [
      "every scene approved",
      withAllScenesApproved(withScenes),
      ["approved", "approved", "approved"],
      ["เปิดร้าน", "เปิดร้าน", "เปิดร้าน"],
    ],
  ])("%s", (_, next, statuses, texts) => {
    expect(next.scenes.map((s) => s.status)).toEqual(statuses);
    expect(next.scenes.map((s) => s.text)).toEqual(texts);
    expect(next.scenes[1]).toEqual(withScenes.scenes[1]);
    expect(next.topUp).toBe(withScenes.topUp);
    expect(withScenes.scenes[0]!.status).toBe("review");
  });

  it("changes the clip's own settings and drops the record once none are left", () => {
    const changed = withClipTopUp(withScenes, (t) => ({ ...t, subtitles: false }));
    expect(changed.topUp).toEqual({ note: "เปิดด้วยตัวเลข", subtitles: false });
    const reset = withClipTopUp(changed, () => undefined);
    expect("topUp" in reset).toBe(false);
    expect(reset.scenes).toBe(withScenes.scenes);
  });

  it("hands a change the storyboard's slots not stored yet, and stores what it makes", () => {
    const planned: Clip = {
      ...clip,
      board: {
        scenes: [],
        totalSec: 4,
        warnings: [],
        plans: [
          {
            sceneId: "s1",
            ranges: [],
            outStart: 0,
            outEnd: 4,
            brollSlots: [
              {
                key: "b1",
                sceneId: "s1",
                start: 1,
                end: 3,
                keyword: "กาแฟ",
                query: "coffee",
                line: "กาแฟ",
              },
            ],
          },
        ],
      },
      broll: [{ junk: true } as never],
    };
    let seen: BrollEntry[] = [];
    const next = withBrollChanged(planned, [], (slots) => {
      seen = slots;
      return slots.map((s) => ({ ...s, skip: true }));
    });
    expect(seen.map((s) => [s.id, s.offsetSec, s.durationSec])).toEqual([["b1", 1, 2]]);
    expect(next.broll).toEqual([{ ...seen[0], skip: true }]);
    expect(withBrollSlots(next, []).broll).toEqual([]);
  });
});

describe("the board's caption edits", () => {
  const edit = (sourceId: string, firstWord: number, lastWord: number): CaptionEdit => ({
    sourceId,
    firstWord,
    lastWord,
    text: "แก้แล้ว",
  });
  const edited: Clip = {
    ...clip,
    captionEdits: [edit("f1", 0, 2), edit("f1", 3, 5), edit("f1", 6, 8), edit("f2", 3, 5)],
  };

  it.each([
    [
      "the words of one edit",
      3,
      5,
      [
        [0, 2],
        [6, 8],
        [3, 5],
      ],
    ],
    [
      "a line over the last word of one and the first of the next",
      2,
      3,
      [
        [6, 8],
        [3, 5],
      ],
    ],
    [
      "a line between edits",
      9,
      12,
      [
        [0, 2],
        [3, 5],
        [6, 8],
        [3, 5],
      ],
    ],
  ])("a reverted line drops the edits over its words: %s", (_, firstWord, lastWord, kept) => {
    const next = withLineReverted(edited, { sourceId: "f1", firstWord, lastWord });
    expect((next.captionEdits as CaptionEdit[]).map((e) => [e.firstWord, e.lastWord])).toEqual(
      kept,
    );
  });

  it("keeps a new text beside the others, and none once every edit is gone", () => {
    const one = withCaptionEdit(clip, edit("f1", 0, 2), "เดิม");
    expect(one.captionEdits).toEqual([edit("f1", 0, 2)]);
    expect(withCaptionEdit(one, { ...edit("f1", 0, 2), text: "เดิม" }, "เดิม")).not.toHaveProperty(
      "captionEdits",
    );
    expect(withLineReverted(one, { sourceId: "f1", firstWord: 1, lastWord: 1 })).not.toHaveProperty(
      "captionEdits",
    );
  });
});
