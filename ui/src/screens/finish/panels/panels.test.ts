// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { ModelAnswer } from "../../../lib/ai";
import type { Clip, Project } from "../../../lib/project/types";
import type { SpokenWord } from "../../../lib/popups";
import {
  applyPreset,
  autoColor,
  channelLookTables,
  channelLuts,
  clipColor,
  colorSamplePoints,
  colorSampleRanges,
  setLook,
  withColor,
  withLut,
} from "../../../lib/finish/color";
import { acceptTransitions, suggestTransitions, transitionsUserMessage } from "./transitionsAi";
import {
  acceptFreezes,
  acceptKeywords,
  appendFreezes,
  keywordUserMessage,
  suggestKeywords,
} from "./popupAi";
import { mergeFinish, setCutTransition, skipSound, swapSound } from "../../../flow/finishEdits";
import {
  addKeywordAt,
  setKeywordEmoji,
  setKeywordLook,
  withKeywords,
} from "../../../flow/keywordEdits";
import type { PopupKeyword } from "../../../lib/popups";

const answer = (value: unknown): ModelAnswer => ({
  text: JSON.stringify(value),
  inputTokens: 1,
  outputTokens: 1,
  model: "m",
  provider: "anthropic",
  stopReason: "end_turn",
  truncated: false,
});

const clip = (extra: Partial<Clip> = {}): Clip => ({
  id: "c1",
  storyOptionId: "o",
  title: "t",
  ratios: ["9:16"],
  scenes: [],
  ...extra,
});

describe("clip colour", () => {
  it("stores nothing at the defaults and keeps the look through presets", () => {
    const graded = applyPreset(setLook(clipColor({ vignette: true }), "teal_orange"), "food");
    expect(graded).toMatchObject({
      preset: "food",
      saturation: 30,
      look: "teal_orange",
      vignette: true,
    });
    expect(setLook({ ...graded, strength: 40 }, undefined)).not.toHaveProperty("strength");
    expect(withColor(clip({ color: { contrast: 3 } }), clipColor({}))).not.toHaveProperty("color");
    // Unknown looks and out-of-range values never reach the render.
    expect(clipColor({ look: "lut:xyz", brightness: 400, sharpness: -5 })).toEqual({
      brightness: 100,
      contrast: 0,
      saturation: 0,
      temperature: 0,
      sharpness: 0,
    });
  });

  it("keeps an imported look's file and preview on the channel, dropping a broken preview", () => {
    const id = "0123456789abcdef0123456789abcdef";
    const curve = Array.from({ length: 17 }, (_, i) => i / 16);
    const matrix = [1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0];
    const lut = { id, name: "Teal", path: "/looks/x.cube", preview: { table: [curve, curve, curve], matrix } }; // prettier-ignore
    const channel = withLut({ id: "ch", luts: [{ id, name: "old" }] } as never, lut);
    expect(channelLuts(channel)).toEqual([lut]);
    expect(channelLookTables(channel)).toEqual({ [`lut:${id}`]: lut.preview });
    const broken = { ...lut, preview: { table: [curve], matrix } };
    expect(channelLuts({ luts: [broken, { id: "nothex", name: "x" }] } as never)).toEqual([
      { id, name: "Teal", path: "/looks/x.cube" },
    ]);
  });

  it("adjusts toward the targets, keeping look, strength, vignette and grain", () => {
    const current = { ...clipColor({ look: "golden", strength: 50, grain: true }) };
    expect(
      autoColor({ brightness: 90, contrast: 30, saturation: 0.2, warmth: 2 }, current),
    ).toEqual({
      preset: "auto",
      brightness: 35,
      contrast: 60,
      saturation: 50,
      temperature: 10,
      sharpness: 15,
      look: "golden",
      strength: 50,
      grain: true,
    });
    // A cold, well-exposed picture only cools down a little less than it could warm.
    expect(
      autoColor({ brightness: 120, contrast: 60, saturation: 0.36, warmth: 60 }, current),
    ).toMatchObject({
      brightness: 0,
      temperature: -15,
      sharpness: 5,
    });
  });

  it("samples six points across the clip's ranges; missing sources give none", () => {
    const project = {
      footage: [{ id: "f1", media: { path: "/a.mp4", hash: "h1", durationSec: 20 } }],
    } as unknown as Project;
    const board = (source: string) =>
      clip({
        board: {
          scenes: [],
          plans: [
            { sceneId: "s1", ranges: [{ source, start: 2, end: 5 }] },
            { sceneId: "s2", ranges: [{ source: "h1", start: 10, end: 13 }] },
          ],
          totalSec: 6,
          warnings: [],
        },
      });
    const points = colorSamplePoints(colorSampleRanges(project, board("f1")));
    expect(points.map((p) => p.at)).toEqual([2.5, 3.5, 4.5, 10.5, 11.5, 12.5]);
    const gone = { footage: [] } as unknown as Project;
    expect(colorSamplePoints(colorSampleRanges(gone, board("f1")))).toEqual([]);
  });
});

describe("transition suggestions", () => {
  const cuts = ["s2", "s3", "s4", "s5", "s6"];

  it("keeps two loud kinds, the ending fade only at the last cut, no repeats on neighbours", () => {
    const got = acceptTransitions(
      [
        { scene: "s2", kind: "flash" },
        { scene: "s3", kind: " FLASH " },
        { scene: "s4", kind: "flash" },
        { scene: "s5", kind: "fadeblack" },
        { scene: "s6", kind: "fadewhite" },
        { scene: "s6", kind: "dip" },
        { scene: "s9", kind: "dip" },
      ],
      cuts,
    );
    // s3 repeats s2's kind and is dropped; s4 is the third loud one; s5 is not the last cut.
    expect(got.map((s) => [s.sceneId, s.kind, s.reason])).toEqual([
      ["s2", "flash", "แฟลชขาว"],
      ["s6", "fadewhite", "จางขาว"],
    ]);
    expect(acceptTransitions([{ scene: "s2", kind: "none" }], cuts)[0]!.reason).toBe("ตัดตรง ๆ");
  });

  it("asks nothing without cuts and marks the cut scenes in the message", async () => {
    let called = false;
    const llm = async () => ((called = true), answer({ suggestions: [] }));
    expect(
      await suggestTransitions(
        { context: "", scenes: [], cuts: [], style: "subtle", whoosh: true },
        { llm },
      ),
    ).toEqual([]);
    expect(called).toBe(false);
    const text = transitionsUserMessage({
      context: "",
      scenes: [
        { id: "s1", beat: "HOOK", text: "a  b", lengthSec: 2 },
        { id: "s2", beat: "POINT", text: "c", lengthSec: 3.25 },
      ],
      cuts: ["s2"],
      style: "off",
      whoosh: false,
    });
    expect(text).toContain("- s1 · HOOK · 2.0 s · a b\n- ⟶ s2 · POINT · 3.3 s · c");
    expect(text).toContain("- fade: ละลายภาพ — ");
    expect(text).toMatch(/- fadeblack: .* \(last scene change only\)/);
  });
});

const words = (list: [string, number, number][]): SpokenWord[] =>
  list.map(([text, start, end]) => ({ text, start, end }));

describe("keyword suggestions", () => {
  const scenes = [
    { id: "s1", beat: "HOOK", start: 0, end: 4 },
    { id: "s2", beat: "POINT", start: 4, end: 20 },
  ];
  const spoken = words([
    ["ราคา", 1, 1.5],
    ["ร้อย", 6, 6.4],
    ["บาท", 6.4, 6.8],
    ["ฟรี", 12, 12.4],
    ["ราคา", 15, 15.5],
  ]);
  const input = {
    scenes,
    words: spoken,
    totalSec: 20,
    hookEndSec: 3,
    frequency: "normal" as const,
  };

  it("drops words not heard in their scene or heard only under the opening headline", () => {
    const got = acceptKeywords(
      [
        { scene: "s1", word: "ราคา" },
        { scene: "s2", word: "ไม่มี" },
        { scene: "s2", word: "ร้อยบาท", text: "100฿", emoji: "💰" },
        { scene: "s2", word: "ฟรี", emoji: "ฟรีนะ" },
      ],
      input,
    );
    expect(got.map((k) => [k.sceneId, k.text, k.offsetSec, k.aiEmoji ?? null])).toEqual([
      ["s2", "100฿", 2, "💰"],
      ["s2", "ฟรี", 8, null],
    ]);
  });

  it("asks for one keyword in a 10 s clip and none without words", async () => {
    expect(keywordUserMessage({ ...input, context: "", totalSec: 10 })).toMatch(
      /^Clip length: 10\.0 s\. Wanted: 1 keywords \(about one every 10 s, at least 4 s apart\)\.\nThe opening headline is on screen until 3\.0 s: no keyword before 3\.3 s\./,
    );
    const llm = async () => answer({ keywords: [] });
    expect(await suggestKeywords({ ...input, context: "", words: [] }, { llm })).toEqual([]);
  });
});

describe("keyword edits by hand", () => {
  const scenes = [
    { sceneId: "s1", outStart: 0, outEnd: 4 },
    { sceneId: "s2", outStart: 4, outEnd: 9.5 },
  ];
  const base: PopupKeyword[] = [
    { id: "k1", sceneId: "s1", offsetSec: 1, word: "ราคา", text: "ราคา", look: "big" },
    { id: "k2", sceneId: "s2", offsetSec: 2, word: "ฟรี", text: "ฟรี", emoji: "🔥" },
  ];

  it.each([
    ["inside the first scene", 1.25, "s1", 1.25],
    ["on a cut, in the scene that starts there", 4, "s2", 0],
    ["past the end, in the last scene", 12.3456, "s2", 8.346],
  ])("places a keyword typed %s", (_name, t, sceneId, offsetSec) => {
    const next = addKeywordAt(base, scenes, { text: " ส่วนลด ", word: "ส่วนลด", t });
    expect(next?.slice(0, 2)).toEqual(base);
    expect(next?.at(-1)).toMatchObject({ sceneId, offsetSec, text: "ส่วนลด", word: "ส่วนลด" });
  });

  it("adds nothing without a scene or without text to show", () => {
    expect(addKeywordAt(base, [], { text: "ส่วนลด", word: "", t: 1 })).toBeUndefined();
    expect(addKeywordAt(base, scenes, { text: "   ", word: "", t: 1 })).toBeUndefined();
  });

  it("stores only what differs from the defaults and touches one keyword", () => {
    const looked = setKeywordLook(base, "k1", "");
    expect(looked[0]).not.toHaveProperty("look");
    expect(looked[1]).toBe(base[1]);
    expect(setKeywordEmoji(base, "k2", null, true)[1]).toMatchObject({
      emoji: null,
      emojiAt: "after",
    });
    const auto = setKeywordEmoji(base, "k2", undefined, false)[1]!;
    expect(auto).not.toHaveProperty("emoji");
    expect(auto).not.toHaveProperty("emojiAt");
  });

  it("stores copies of the list it is given", () => {
    const clip = withKeywords({ id: "c" } as Clip, base);
    expect(clip.keywords).toEqual(base);
    expect(clip.keywords?.[0]).not.toBe(base[0]);
    expect(withKeywords(clip, undefined)).not.toHaveProperty("keywords");
  });
});

describe("freeze suggestions", () => {
  const scenes = [{ id: "s1", beat: "POINT", start: 0, end: 20 }];
  const spoken = words([
    ["เร็ว", 0.2, 0.5],
    ["หนึ่ง", 3, 3.5],
    ["สอง", 5, 5.3],
    ["สาม", 6.5, 7],
    ["สี่", 10, 10.5],
    ["ห้า", 14, 14.5],
    ["จบ", 18.5, 19],
  ]);
  const input = { scenes, words: spoken, totalSec: 20 };

  it("keeps three, away from both ends and 2 s apart, sorted by time", () => {
    const got = acceptFreezes(
      [
        { scene: "s1", after: "เร็ว" },
        { scene: "s1", after: "จบ" },
        { scene: "s1", after: "ห้า", long: true, point: "FACE", text: "  “ห๊ะ?!” " },
        { scene: "s1", after: "หนึ่ง" },
        { scene: "s1", after: "สอง" },
        { scene: "s1", after: "สาม" },
        { scene: "s1", after: "สี่" },
      ],
      input,
    );
    expect(got.map((f) => [f.at, f.durationSec, f.text ?? null, f.arrow ?? null])).toEqual([
      [3.5, 1, null, null],
      [7, 1, null, null],
      [14.5, 1.5, "ห๊ะ?!", { x: 0.5, y: 0.34 }],
    ]);
    expect(got[0]!.reason).toBe("จังหวะเด่น");
  });

  it("appends to at most eight freezes", () => {
    const existing = Array.from({ length: 7 }, (_, i) => ({
      id: `f${i}`,
      sceneId: "s1",
      offsetSec: i,
      durationSec: 1,
    }));
    const plans = [{ sceneId: "s1", outStart: 0, outEnd: 20 }];
    const more = [
      { sceneId: "s1", at: 12, durationSec: 1.5, reason: "", after: "x" },
      { sceneId: "s1", at: 16, durationSec: 1, reason: "", after: "y" },
    ];
    const got = appendFreezes(existing, more, plans, 1);
    expect(got).toHaveLength(8);
    expect(got[7]).toMatchObject({ offsetSec: 12, durationSec: 1.5, ai: true });
  });
});

describe("finish overrides", () => {
  it("drops the finish object once its last override is removed", () => {
    let c = mergeFinish(clip(), { sfxOff: true });
    c = skipSound(c, "pop:1.00", true);
    c = setCutTransition(c, "s2", "none", { withSound: true });
    expect(c.finish).toEqual({
      sfxOff: true,
      sfxSkip: ["pop:1.00", "whoosh:s2"],
      transitionAt: { s2: "none" },
    });
    c = setCutTransition(c, "s2", undefined, { withSound: true });
    c = skipSound(mergeFinish(c, { sfxOff: undefined }), "pop:1.00", false);
    expect(c).not.toHaveProperty("finish");
  });

  it("swaps a channel pop for a placed sound at the channel volume", () => {
    const plans = [{ sceneId: "s1", outStart: 2, outEnd: 8 }];
    const c = swapSound(
      clip(),
      { key: "pop:5.00", kind: "pop", t: 5, sceneId: "s1" },
      { kind: "builtin", sound: "coin" },
      60,
      plans,
      1,
    );
    expect(c.sfx).toEqual([
      expect.objectContaining({ sceneId: "s1", anchor: { type: "offset", sec: 3 }, volume: 60 }),
    ]);
    expect(c.finish).toEqual({ sfxSkip: ["pop:5.00"] });
  });
});
