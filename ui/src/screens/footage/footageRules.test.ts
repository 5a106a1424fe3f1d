// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { FootageItem } from "../../lib/project/types";
import { advanceDemo } from "../../flow/footageEdits";
import { gridHeading, transcriptionPill, voiceOverRecommended } from "./footageRules";

const clip = (kind: "speech" | "visual", speechSec = 0, over: Partial<FootageItem> = {}) =>
  ({
    id: "v",
    name: "a.mp4",
    duration: "0:10",
    media: { hash: `h${Math.random()}`, durationSec: 10 },
    transcriptStatus: "done",
    visual: { kind, speechSec, words: 0 },
    ...over,
  }) as FootageItem;

describe("footage step rules", () => {
  it.each([
    [
      "four picture clips and one speech clip of 25 s",
      [...Array(4)].map(() => clip("visual")).concat(clip("speech", 25)),
      true,
    ],
    [
      "three picture clips and two speech clips of 30 s",
      [...Array(3)].map(() => clip("visual")).concat(clip("speech", 15), clip("speech", 15)),
      false,
    ],
    ["two picture clips", [clip("visual"), clip("visual")], false],
  ])("recommends voice-over for %s: %s", (_name, footage, expected) => {
    expect(voiceOverRecommended(footage)).toBe(expected);
  });

  it("counts finished media in the pill, paused or running", () => {
    const footage = [clip("speech", 5), clip("speech", 5, { transcriptStatus: "queued" })];
    expect(transcriptionPill(footage, false)).toEqual({ text: "กำลังถอดเสียง 1/2 คลิป", busy: true });
    expect(transcriptionPill(footage, true).text).toBe("หยุดถอดเสียงชั่วคราว 1/2 คลิป");
    expect(transcriptionPill([], false).text).toBe("ยังไม่มีคลิป");
    expect(transcriptionPill([footage[0]], false).text).toBe("ถอดเสียงครบ 1 คลิปแล้ว");
    const failed = clip("speech", 5, { transcriptStatus: "error" });
    expect(transcriptionPill([footage[0], failed], false)).toEqual({
      text: "ถอดเสียงแล้ว 1 คลิป · ถอดไม่สำเร็จ 1 คลิป",
      busy: false,
    });
  });

  it("sums imported durations and the demo items' m:ss", () => {
    const demo = {
      ...clip("visual"),
      media: undefined,
      duration: "1:05",
    } as unknown as FootageItem;
    expect(gridHeading([clip("speech", 4), demo]).heading).toBe("2 คลิป · รวม 1:15");
  });
});

describe("demo clips outside the app", () => {
  it("advance by 4 and end transcribed at 100; imported media are left alone", () => {
    const demo = {
      id: "d",
      name: "demo.mp4",
      duration: "0:10",
      transcribing: 96,
      note: "",
    } as unknown as FootageItem;
    const [done] = advanceDemo([demo])!;
    expect(done).toMatchObject({
      transcribing: 100,
      note: "ถอดเสียงแล้ว (ตัวอย่าง)",
      beatTag: { text: "ตัวอย่าง" },
    });
    expect(advanceDemo([done])).toBeNull();
    expect(advanceDemo([clip("speech", 1, { transcribing: 10 })])).toBeNull();
  });
});
