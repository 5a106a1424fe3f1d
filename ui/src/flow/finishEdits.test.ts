// @vitest-environment node
// The finish step's clip edits beside its `finish` settings: freezes added switch the clip's
// freezes on only where the channel has them off, the last one removed leaves no list, and
// emptied texts and effects go instead of being stored empty.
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
} from "./finishEdits";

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
});
