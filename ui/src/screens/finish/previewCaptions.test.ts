import { describe, expect, it } from "vitest";
import type { CaptionBuild } from "../../lib/edl/footage";
import { captionLook } from "../../lib/style";
import { captionAtOf } from "./previewCaptions";

const frame = { width: 1080, height: 1920 };
const token = (text: string, start: number, end: number) => ({
  text,
  kind: "thai" as const,
  start,
  end,
});
const captions: CaptionBuild = {
  cues: [
    {
      start: 1,
      end: 2,
      text: "ร้าน กาแฟ",
      lines: ["ร้าน กาแฟ"],
      tokens: [token("ร้าน", 1, 1.4), token(" ", 1.4, 1.5), token("กาแฟ", 1.5, 2)],
      group: 0,
    },
    { start: 3, end: 4, text: "เปิดใหม่", lines: ["เปิดใหม่"], tokens: [token("เปิดใหม่", 3, 4)], group: 0 }, // prettier-ignore
  ],
  pops: [],
};

describe("the finish preview's subtitles", () => {
  it("shows each cue only over its own time, keyed by the cue", () => {
    const at = captionAtOf(
      captions,
      captionLook(undefined, "minimal-clean", "#2563EB", frame),
      frame,
    );
    expect(at(0.5)).toBeNull();
    expect(at(1.2)?.key).toBe(at(1.9)?.key);
    expect(at(3.5)?.key).not.toBe(at(1.2)?.key);
    expect(at(2.5)).toBeNull();
  });

  it("draws again when a karaoke look moves to the next word, not in between", () => {
    const look = captionLook({ emphasis: "karaoke" }, "minimal-clean", "#2563EB", frame);
    const at = captionAtOf(captions, look, frame);
    expect(at(1.1)?.key).toBe(at(1.3)?.key);
    expect(at(1.6)?.key).not.toBe(at(1.3)?.key);
  });
});
