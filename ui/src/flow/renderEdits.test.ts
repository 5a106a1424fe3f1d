// @vitest-environment node
// The render step's clip edits: a clip's own file settings start from what it renders with now
// (its earlier choices over the channel's), and going back to the channel leaves no trace.
import { describe, expect, it } from "vitest";
import type { Clip } from "../lib/project/types";
import { withChannelExport, withOwnExport, withPostReview, withRatios } from "./renderEdits";

const clip: Clip = {
  id: "c1",
  storyOptionId: "o1",
  title: "กาแฟ",
  ratios: ["9:16"],
  scenes: [],
};

describe("the render step's clip edits", () => {
  it.each([
    [
      "the channel's settings under the first change",
      undefined,
      { quality: "high" as const },
      { resolution: 1440, fps: 30, quality: "high", codec: "hevc" },
    ],
    [
      "the clip's earlier choice kept beside a new one",
      { fps: 60 },
      { quality: "small" as const },
      { resolution: 1440, fps: 60, quality: "small", codec: "hevc" },
    ],
    [
      "a stored field no render reads dropped",
      { fps: 12, codec: "av1", resolution: 720 },
      { codec: "h264" as const },
      { resolution: 720, fps: 30, quality: "standard", codec: "h264" },
    ],
  ])("own file settings: %s", (_, own, change, expected) => {
    const channelExport = { resolution: 1440, codec: "hevc" };
    const start: Clip = own ? { ...clip, export: own } : clip;
    expect(withOwnExport(start, channelExport, change).export).toEqual(expected);
  });

  it("goes back to the channel's settings, and keeps the rest of the clip through every edit", () => {
    const own = withOwnExport(clip, undefined, { fps: 24 });
    const back = withChannelExport(own);
    expect("export" in back).toBe(false);
    const review = { score: 82 };
    const next = withPostReview(withRatios(back, ["9:16", "1:1"]), review);
    expect(next).toEqual({ ...clip, ratios: ["9:16", "1:1"], postReview: review });
    expect(clip.ratios).toEqual(["9:16"]);
  });
});
