// @vitest-environment node
// The finish step's clip edits beside its `finish` settings: freezes added switch the clip's
// freezes on only where the channel has them off, the last one removed leaves no list, and
// emptied texts and effects go instead of being stored empty; a screen frame chosen keeps every
// render, stale only where a screen recording is framed.
import { describe, expect, it } from "vitest";
import type { ClipFreeze } from "../lib/popups";
import { defaultChannel } from "../lib/project/defaults";
import type { Channel, Clip } from "../lib/project/types";
import {
  withFreezesAdded,
  withHookText,
  withoutFreeze,
  withVoiceFx,
  withFinishKey,
  withScreenFrame,
} from "./finishEdits";
import { renderIsStale } from "../screens/render/renderRules";

const clip: Clip = {
  id: "c1",
  storyOptionId: "o1",
  title: "กาแฟ",
  ratios: ["9:16"],
  scenes: [],
};
const channelWith = (freeze: { on: boolean }): Channel => {
  const channel = defaultChannel("ch1", "ร้านกาแฟ", "รก", ["#111111", "#222222"]);
  return { ...channel, style: { ...channel.style, freeze } };
};
const freeze = (id: string): ClipFreeze => ({ id, sceneId: "s1", offsetSec: 1, durationSec: 1 });

describe("the finish step's clip edits", () => {
  it.each([
    ["off on the channel: the clip's own switch on", { on: false }, undefined, { freeze: true }],
    ["on on the channel: nothing of the clip's own", { on: true }, undefined, undefined],
    ["off by the clip's own switch: turned on", { on: true }, { freeze: false }, undefined],
    ["on by the clip's own switch: kept", { on: false }, { freeze: true }, { freeze: true }],
  ])("freezes added, %s", (_, style, finish, expected) => {
    const start: Clip = finish ? { ...clip, finish } : clip;
    const next = withFreezesAdded(start, channelWith(style), [freeze("f1")]);
    expect(next.freezes).toEqual([freeze("f1")]);
    expect(next.finish).toEqual(expected);
  });

  it("removes one freeze, and the list with the last", () => {
    const two = { ...clip, freezes: [freeze("f1"), freeze("f2")] };
    expect(withoutFreeze(two, "f1").freezes).toEqual([freeze("f2")]);
    expect("freezes" in withoutFreeze(withoutFreeze(two, "f1"), "f2")).toBe(false);
    expect(withoutFreeze(two, "gone").freezes).toEqual(two.freezes);
  });

  it.each([
    ["a hook of spaces", withHookText({ ...clip, hookText: "เดิม" }, "   "), "hookText"],
    ["no voice effects", withVoiceFx({ ...clip, voiceFx: [] }, undefined), "voiceFx"],
    [
      "the last finish key",
      withFinishKey({ ...clip, finish: { logo: false } }, "logo", undefined),
      "finish",
    ],
  ])("%s leaves no record behind", (_, next, key) => {
    expect(key in next).toBe(false);
    expect(next.title).toBe(clip.title);
  });

  describe("a screen frame chosen", () => {
    const render = (ratio: string) => ({
      outPath: `/p/render/c1/${ratio.replace(":", "x")}.mp4`,
      durationSec: 12,
      width: 1080,
      height: 1920,
      size: 1000,
      captions: 3,
    });
    const renders = { "9:16": render("9:16"), "1:1": render("1:1") };
    const voClip = (visual: Record<string, unknown>): Clip => ({
      ...clip,
      ratios: ["9:16", "1:1"],
      renders,
      voiceover: { scenes: [{ id: "s1", text: "สวัสดี", visual }] } as never,
    });
    const stock = { kind: "video", source: "stock", path: "/p/stock.mp4" };
    const screen = {
      kind: "video",
      source: "screen",
      path: "/p/rec.mp4",
      width: 1920,
      height: 1080,
    };

    it.each([
      ["no screen recording: every render stays current", stock, false],
      ["a screen recording: every render stays, marked stale", screen, true],
    ])("%s", (_, visual, stale) => {
      const next = withScreenFrame(voClip(visual), "phone");
      expect(next.voiceover?.screenFrame).toBe("phone");
      expect(Object.keys(next.renders ?? {})).toEqual(["9:16", "1:1"]);
      for (const record of Object.values(next.renders ?? {})) {
        expect(record?.outPath).toMatch(/\.mp4$/u);
        expect(renderIsStale(record, {})).toBe(stale);
      }
    });

    it("the frame it already has changes nothing", () => {
      const framed = withScreenFrame(voClip(screen), "phone");
      const again = withScreenFrame({ ...framed, renders }, "phone");
      expect(renderIsStale(again.renders?.["9:16"], {})).toBe(false);
    });
  });
});
