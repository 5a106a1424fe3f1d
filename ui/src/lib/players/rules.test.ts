// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  PublishGate,
  fitRect,
  markerShares,
  musicNeedsSeek,
  pickPoint,
  playerFrame,
  popupLook,
  seekKey,
  soundsToStart,
} from "./rules";

describe("publishing to the screen", () => {
  it("passes a new key at once and the same key only after 66 ms", () => {
    const gate = new PublishGate();
    expect(gate.due("0|1", 0)).toBe(true);
    expect(gate.due("0|1", 40)).toBe(false);
    expect(gate.due("0|2", 41)).toBe(true);
    expect(gate.due("0|2", 100)).toBe(false);
    expect(gate.due("0|2", 107)).toBe(true);
  });
});

describe("sound effects of the preview", () => {
  const hits = [
    { id: "a", t: 1, gain: 0.5, durationSec: 0.5 },
    { id: "b", t: 2, gain: 2 },
  ];
  it("starts the hits passed since the last frame", () => {
    expect(soundsToStart(hits, 0.9, 1.02, false).start).toEqual([
      { id: "a", offset: 0, gain: 0.5 },
    ]);
    expect(soundsToStart(hits, 1.02, 1.9, false).start).toEqual([]);
  });
  it("seeking back 0.3 s restarts the sounds whose windows cover the new time", () => {
    const r = soundsToStart(hits, 1.5, 1.2, false);
    expect(r.stopAll).toBe(true);
    expect(r.start).toHaveLength(1);
    expect(r.start[0].id).toBe("a");
    expect(r.start[0].offset).toBeCloseTo(0.2, 5);
  });
  it("a hit's own lead starts it that much before its time", () => {
    const whoosh = [{ id: "w", t: 2, gain: 1, durationSec: 0.6, lead: 0.2 }];
    expect(soundsToStart(whoosh, 1.7, 1.81, false).start).toEqual([
      { id: "w", offset: 0, gain: 1 },
    ]);
    expect(soundsToStart(whoosh, 0, 2.3, true).start[0]?.offset).toBeCloseTo(0.5, 5);
  });
  it("an unknown length counts 0.3 s and the gain stays within 0–1", () => {
    expect(soundsToStart(hits, 0, 2.29, true).start).toEqual([
      { id: "b", offset: expect.closeTo(0.29, 5), gain: 1 },
    ]);
    expect(soundsToStart(hits, 0, 2.31, true).start).toEqual([]);
  });
});

describe("music re-seek", () => {
  const base = { paused: false, jumped: 0.02, elementTime: 10, target: 10.1, songSec: 30 };
  it.each([
    ["in step", base, false],
    ["paused", { ...base, paused: true }, true],
    ["after a jump", { ...base, jumped: 0.7 }, true],
    ["drifting", { ...base, target: 10.4 }, true],
    ["wrapping the loop", { ...base, elementTime: 29.95, target: 0 }, false],
  ])("%s", (_name, input, seek) => {
    expect(musicNeedsSeek(input)).toBe(seek);
  });
});

describe("keyword pop-up entrance and exit", () => {
  it.each([
    [-0.01, 1, null],
    [0, 1, { scale: 0.35 + 0.65 * (1 - 2.9 + 1.9), opacity: 0 }],
    [0.25, 1, { scale: 1, opacity: 1 }],
    [0.91, 1, { scale: 0.88 + 0.12 * 0.5, opacity: 0.5 }],
    [1, 1, null],
  ])("at %s s of %s s", (s, d, look) => {
    const got = popupLook(s, d);
    if (look === null) expect(got).toBeNull();
    else {
      expect(got?.scale).toBeCloseTo(look.scale, 3);
      expect(got?.opacity).toBeCloseTo(look.opacity, 3);
    }
  });
});

describe("seek bar keys", () => {
  const markers = [{ start: 0 }, { start: 4 }, { start: 9 }];
  it.each([
    ["ArrowRight", false, 3, 5],
    ["ArrowRight", true, 3, 8],
    ["ArrowLeft", false, 1, 0],
    ["End", false, 3, 12],
    ["Home", false, 3, 0],
    ["PageDown", false, 4, 9],
    ["PageUp", false, 5, 4],
    ["x", false, 3, null],
  ])("%s (shift %s) at %s → %s", (key, shift, time, want) => {
    expect(seekKey(key as string, shift as boolean, time as number, 12, markers)).toBe(want);
  });
  it("scene buttons take their share, at least 5 %", () => {
    expect(
      markerShares([
        { start: 0, end: 0.1 },
        { start: 0.1, end: 10 },
      ]),
    ).toEqual([0.05, expect.closeTo(0.99, 5)]);
  });
});

describe("geometry", () => {
  it("fits media into a box as CSS object-fit does", () => {
    expect(fitRect("contain", 1920, 1080, 540, 960)).toEqual({
      x: 0,
      y: 328.125,
      width: 540,
      height: 303.75,
    });
    expect(fitRect("cover", 1920, 1080, 540, 960).height).toBe(960);
    expect(fitRect("fill", 1, 1, 50, 60)).toEqual({ x: 0, y: 0, width: 50, height: 60 });
  });
  it("clamps a tap to the frame, to thousandths", () => {
    expect(pickPoint(150, 30, { left: 100, top: 0, width: 300, height: 600 })).toEqual({
      x: 0.167,
      y: 0.05,
    });
    expect(pickPoint(0, 700, { left: 100, top: 0, width: 300, height: 600 })).toEqual({
      x: 0,
      y: 1,
    });
  });
  it("sizes the frame by ratio and kind", () => {
    expect(playerFrame("9:16", "scene")).toEqual({ width: 276, aspect: "9 / 16", radius: 28 });
    expect(playerFrame("16:9", "voiceover", 200)).toEqual({
      width: 200,
      aspect: "16 / 9",
      radius: 18,
    });
  });
});
