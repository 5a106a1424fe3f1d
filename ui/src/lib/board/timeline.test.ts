// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { BrollEntry } from "../broll/layers";
import {
  clockSeconds,
  ladderIndex,
  ladderZoom,
  moveSlot,
  nudgeOf,
  sceneWidth,
  slotBlock,
  upscaled,
} from "./timeline";

const slot = (id: string, offsetSec: number, durationSec: number): BrollEntry => ({
  id,
  sceneId: "s1",
  keyword: "",
  query: "",
  offsetSec,
  durationSec,
  zoom: 1.15,
});

describe("timeline", () => {
  it("lays scenes and slots out at 10 pixels a second", () => {
    expect(clockSeconds("1:05")).toBe(65);
    expect(sceneWidth("0:03", "0:10")).toBe(70);
    expect(slotBlock({ offsetSec: 1.2, durationSec: 0.2 })).toEqual({ left: 12, width: 4 });
  });
  it("a block nudged left at offset 0 stays put", () => {
    const d = nudgeOf("ArrowLeft", false)!;
    expect(moveSlot([slot("a", 0, 2)], "a", 8, d, "move")).toBeNull();
    expect(moveSlot([slot("a", 1, 2)], "a", 8, nudgeOf("ArrowRight", true)!, "move")).toMatchObject(
      {
        offsetSec: 2,
        durationSec: 2,
      },
    );
  });
  it("keeps a slot clear of its neighbour and at least 0.8 s long", () => {
    const entries = [slot("a", 0, 2), slot("b", 3, 2)];
    expect(moveSlot(entries, "a", 8, 5, "move")).toMatchObject({ offsetSec: 1 });
    expect(moveSlot(entries, "a", 8, -5, "end")).toMatchObject({ durationSec: 0.8 });
  });
});

describe("zoom ladder", () => {
  it("a zoom of 1.6 sits on the 1.5 rung and one step right saves 1.75", () => {
    expect(ladderIndex(1.6)).toBe(3);
    expect(ladderZoom(ladderIndex(1.6) + 1)).toBe(1.75);
    expect(ladderIndex(8)).toBe(10);
    expect(ladderIndex(1)).toBe(0);
  });
  it("warns when the picture is enlarged past its own pixels", () => {
    expect(upscaled({ width: 1080, height: 1920 }, { width: 1080, height: 1920 }, 1)).toBe(false);
    expect(upscaled({ width: 1080, height: 1920 }, { width: 1080, height: 1920 }, 1.1)).toBe(true);
  });
});
