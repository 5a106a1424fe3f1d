// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Clip, DisplayScene } from "../project/types";
import type { Phrase } from "../thai";
import {
  addScene,
  moveLines,
  moveScene,
  removeScene,
  restoreScene,
  sceneNumbersOfPhrases,
} from "./edits";
import { kindFromBeat } from "./replan";

const ui = (id: string, extra: Partial<DisplayScene> = {}): DisplayScene => ({
  id,
  kind: "POINT",
  tone: "blue",
  start: "0:00",
  end: "0:00",
  text: id,
  status: "review",
  tags: [],
  framing: "face",
  options: { subtitles: true, broll: true, matte: false, zoom: true },
  chat: [],
  ...extra,
});

function clip(): Clip {
  return {
    id: "c1",
    storyOptionId: "s1",
    title: "t",
    ratios: ["9:16"],
    scenes: [ui("a"), ui("b", { status: "approved" }), ui("c")],
    board: {
      scenes: [
        { id: "a", beat: "HOOK", kind: "hook", keepPhraseIds: ["v1#1"] },
        { id: "b", beat: "POINT", kind: "point", keepPhraseIds: ["v1#2", "v1#3", "v1#4"] },
        { id: "c", beat: "CLOSER", kind: "closer", keepPhraseIds: ["v1#5"] },
      ],
      plans: [],
      totalSec: 0,
      warnings: [],
    },
  };
}

const ids = (c: Clip): [string[], string[]] => [
  c.scenes.map((s) => s.id),
  c.board!.scenes.map((s) => s.id),
];

const phrases = ["v1#1", "v1#2", "v1#3", "v1#4", "v1#5", "v1#6"].map(
  (id, i) =>
    ({ id, sourceId: "v1", start: i, end: i + 0.9, text: id, firstWord: i, lastWord: i }) as Phrase,
);

describe("board edits", () => {
  it("moves a scene by an offset or to a position, clamped, and the board follows", () => {
    expect(ids(moveScene(clip(), "c", { by: -1 }))).toEqual([
      ["a", "c", "b"],
      ["a", "c", "b"],
    ]);
    expect(ids(moveScene(clip(), "a", { to: 10 }))[1]).toEqual(["b", "c", "a"]);
    const same = clip();
    expect(moveScene(same, "a", { by: -3 })).toBe(same);
  });

  it("restores a removed scene at its old position with its display scene", () => {
    const removed = removeScene(clip(), "b", 42);
    expect(ids(removed)).toEqual([
      ["a", "c"],
      ["a", "c"],
    ]);
    expect(removed.board!.removed).toMatchObject([{ scene: { id: "b" }, index: 1, at: 42 }]);
    const back = restoreScene(removed, "b");
    expect(ids(back)).toEqual([
      ["a", "b", "c"],
      ["a", "b", "c"],
    ]);
    expect(back.scenes[1]!.status).toBe("approved");
    expect(back.board!.removed).toBeUndefined();
  });

  it("never removes the last scene and makes a default display scene when none was kept", () => {
    const one = removeScene(removeScene(clip(), "a"), "b");
    expect(removeScene(one, "c")).toBe(one);
    const removed = one.board!.removed!.map(({ scene, index, at }) => ({ scene, index, at }));
    const bare = { ...one, board: { ...one.board!, removed } };
    const back = restoreScene(bare, "a");
    expect(back.scenes[0]).toMatchObject({
      id: "a",
      status: "review",
      framing: "face",
      options: { subtitles: true, broll: true, zoom: true, matte: false },
    });
  });

  it("moves some sentences into a new scene, or moves the scene when all of them go", () => {
    const base = clip();
    base.scenes[1] = ui("b", {
      status: "approved",
      chat: [{ from: "user", text: "ตัดท้าย" }],
      options: {
        subtitles: true,
        broll: false,
        matte: false,
        zoom: true,
        zoomPoints: [{ id: "zp1" }],
      },
    });
    const moved = moveLines(base, "b", ["v1#3"], 0, 1000);
    const [shown, boardIds] = ids(moved);
    expect(shown).toEqual(boardIds);
    expect(boardIds).toHaveLength(4);
    const added = moved.board!.scenes[0]!;
    expect(added).toMatchObject({
      beat: "HOOK",
      kind: "hook",
      keepPhraseIds: ["v1#3"],
      note: "ย้ายมาจากฉากเดิม",
    });
    expect(moved.board!.scenes.find((s) => s.id === "b")!.keepPhraseIds).toEqual(["v1#2", "v1#4"]);
    expect(moved.scenes[0]).toMatchObject({ text: "", chat: [], kind: "HOOK", status: "approved" });
    expect(moved.scenes[0]!.options.zoomPoints).toBeUndefined();
    expect(moved.scenes[0]!.options.broll).toBe(false);

    const whole = moveLines(clip(), "c", ["v1#5"], 0);
    expect(ids(whole)[1]).toEqual(["c", "a", "b"]);
  });

  it("adds a scene after another, sentences in transcript order, taken out of the AI trim", () => {
    const base = clip();
    base.tightness = {
      level: 5,
      trim: { targetSec: 20, dropped: [{ phraseId: "v1#6" }, { phraseId: "v1#4" }], at: 1 },
    };
    const { clip: out, sceneId } = addScene(
      base,
      { after: "a", beat: " เคสจริง ", phraseIds: ["v1#6", "v1#2"] },
      phrases,
      5,
    );
    expect(ids(out)[1]).toEqual(["a", sceneId, "b", "c"]);
    expect(out.board!.scenes[1]).toMatchObject({
      beat: "เคสจริง",
      kind: "case",
      keepPhraseIds: ["v1#2", "v1#6"],
      captionHighlights: [],
      broll: [],
      note: "เพิ่มเอง",
    });
    expect(out.tightness!.trim!.dropped).toEqual([{ phraseId: "v1#4" }]);

    const pic = addScene(base, { visual: { clipId: "v9", start: 2, end: 2.1 } }, phrases, 6);
    const scene = pic.clip.board!.scenes.at(-1)!;
    expect(scene.beat).toBe("POINT");
    expect(scene.visuals).toEqual([{ clipId: "v9", mode: "main", start: 2, end: 2.3 }]);
  });

  it.each([
    ["HOOK", "hook"],
    ["closer", "closer"],
    ["CTA ท้ายคลิป", "closer"],
    ["ปิดท้าย", "closer"],
    ["เปิดร้าน", "point"],
    ["Case study", "case"],
    ["เคสจริง", "case"],
    ["ราคา", "point"],
  ])("beat %s is a %s scene", (beat, kind) => {
    expect(kindFromBeat(beat)).toBe(kind);
  });

  it("numbers each kept phrase by the first scene that keeps it, past the cold open", () => {
    const c = clip();
    c.board!.scenes.unshift({
      id: "sc-cold",
      beat: "HOOK",
      keepPhraseIds: ["v1#3"],
      coldOpenOf: "b",
    });
    c.scenes.unshift(ui("sc-cold"));
    expect(sceneNumbersOfPhrases(c)).toEqual({
      "v1#1": 2,
      "v1#2": 3,
      "v1#3": 3,
      "v1#4": 3,
      "v1#5": 4,
    });
  });
});
