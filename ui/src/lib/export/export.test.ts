// @vitest-environment node
import { describe, expect, it } from "vitest";
import { channel, footageClip, footageProject, plan, voiceoverBoard } from "../edl/testFixtures";
import { finishPlan } from "../finish";
import { captionLook } from "../style";
import type { SubtitleCue } from "../thai";
import {
  absolutePath,
  captionStyle,
  footageExportTimeline,
  reviewExportTimeline,
  voiceFxExportNote,
  voiceoverExportTimeline,
} from ".";

const plans = [plan("s1", 0, [["f1", 1, 4]]), plan("s2", 3, [["f1", 6, 9]])];
const cue = (start: number, end: number, text: string): SubtitleCue => ({
  start,
  end,
  text,
  lines: [text],
  tokens: [],
  group: 0,
});

describe("footage export timeline", () => {
  it("is named Zorvik without a title or dub, with absolute paths and base caption images", () => {
    const clip = { ...footageClip(plans), title: "  " };
    const { timeline } = footageExportTimeline({
      project: footageProject(clip),
      clip,
      ratio: "9:16",
      projectDir: "C:\\Projects\\p1\\",
      cues: [cue(0, 1, "หนึ่ง"), cue(5, 8, "สอง")],
      captionImages: [
        {
          file: "render/clip-1/captions/1080x1920/012_m03.png",
          startInOutput: 0.001,
          duration: 1,
          kind: "caption",
        },
      ],
    });
    expect(timeline.name).toBe("Zorvik");
    expect(timeline.captions).toEqual([
      {
        start: 0,
        end: 1,
        text: "หนึ่ง",
        image: "C:\\Projects\\p1\\render\\clip-1\\captions\\1080x1920\\012.png",
      },
      { start: 5, end: 6, text: "สอง" },
    ]);
    expect(timeline.video).toEqual([
      { source: "f1", start: 1, end: 4 },
      { source: "f1", start: 6, end: 9 },
    ]);
  });

  it("leaves a brand font out of the hook but keeps its weight, and groups pop-up frames", () => {
    const c = channel();
    c.style.hook.font = "brand:Acme";
    const clip = footageClip(plans);
    const finish = finishPlan({ channel: c, clip, totalSec: 6, scenes: [], words: [], pops: [] });
    const frames = [0, 1, 2, 3].map((k) => ({
      file: `render/clip-1/popups/1080x1920/p03_00${k}.png`,
      startInOutput: 2 + k * 0.1,
      duration: k === 2 ? 0.8 : 0.1,
      kind: "keyword",
    }));
    const { timeline } = footageExportTimeline({
      project: footageProject(clip),
      clip,
      ratio: "9:16",
      branding: { plan: finish, assets: { overlays: frames } },
    });
    expect(timeline.hook).toMatchObject({ weight: 700, start: 0 });
    expect("font" in timeline.hook!).toBe(false);
    expect(timeline.keywords).toEqual([
      { path: "render/clip-1/popups/1080x1920/p03_002.png", at: 2, duration: 1 },
    ]);
  });

  it("writes no stroke percentage for 9", () => {
    const look = captionLook(channel().style.subtitle, "bold-pop", "#E11D48", {
      width: 1080,
      height: 1920,
    });
    expect("strokePct" in captionStyle(look, [])).toBe(false);
    expect(
      captionStyle({ ...look, strokePct: 12 }, [{ id: "caption", family: "Kanit", weight: 600 }]),
    ).toMatchObject({ strokePct: 12, fontId: "caption" });
  });
});

describe("reviewing an export", () => {
  // The builder ends and drops the cues itself: the review sees only what it changed.
  it.each([
    [
      "a cue running past the end and one starting after it",
      [cue(5, 8, "ต่อท้าย"), cue(6.5, 7, "หลังจบ")],
      [{ start: 5, end: 6, text: "ต่อท้าย" }],
      ["ซับ 1 ชิ้นยาวเกินคลิป → ตัดให้จบพร้อมวิดีโอ", "ซับ 1 ชิ้นเริ่มหลังคลิปจบ → เอาออก"],
    ],
    [
      "two cues after the end, one exactly at it",
      [cue(2, 3, "ใน"), cue(6, 6.8, "ที่ขอบ"), cue(7, 9, "หลัง")],
      [{ start: 2, end: 3, text: "ใน" }],
      ["ซับ 2 ชิ้นเริ่มหลังคลิปจบ → เอาออก"],
    ],
    [
      "a cue inside the slack of the end, and an empty one",
      [cue(5.9995, 7, "ท้ายสุด"), cue(6.5, 7, "  ")],
      [],
      ["ซับ 1 ชิ้นเริ่มหลังคลิปจบ → เอาออก"],
    ],
    [
      "cues inside the clip",
      [cue(0, 1, "หนึ่ง"), cue(5, 6, "สอง")],
      [
        { start: 0, end: 1, text: "หนึ่ง" },
        { start: 5, end: 6, text: "สอง" },
      ],
      [],
    ],
  ])("notes what the clip's end did to %s", (_name, cues, captions, fixes) => {
    const clip = footageClip(plans);
    const built = footageExportTimeline({
      project: footageProject(clip),
      clip,
      ratio: "9:16",
      cues,
    });
    const { timeline: reviewed, report } = reviewExportTimeline(
      built.timeline,
      undefined,
      built.changes,
    );
    expect(reviewed.captions).toEqual(captions);
    expect(report.fixes).toEqual(fixes);
    expect(report.blocking).toBe(false);
  });

  it("ends a caption handed to it at the clip's end and removes one that starts after it", () => {
    const clip = footageClip(plans);
    const { timeline } = footageExportTimeline({
      project: footageProject(clip),
      clip,
      ratio: "9:16",
    });
    const { timeline: reviewed, report } = reviewExportTimeline({
      ...timeline,
      captions: [
        { start: 5, end: 8, text: "a" },
        { start: 6.5, end: 7, text: "b" },
      ],
    });
    expect(reviewed.captions).toEqual([{ start: 5, end: 6, text: "a" }]);
    expect(report.fixes).toEqual([
      "ซับ 1 ชิ้นยาวเกินคลิป → ตัดให้จบพร้อมวิดีโอ",
      "ซับ 1 ชิ้นเริ่มหลังคลิปจบ → เอาออก",
    ]);
  });

  it("notes voice effects that do not go with an export", () => {
    expect(
      voiceFxExportNote([{ effect: "echo" }, { effect: "echo" }, { effect: "robot" }]),
    ).toEqual([
      "เอฟเฟกต์เสียงพูด 3 ช่วง (ก้อง · หุ่นยนต์) ไม่ติดไปในไฟล์นี้ · ใส่เองในโปรแกรมตัดต่อ หรือใช้ MP4 ที่ตัดแล้ว",
    ]);
    expect(absolutePath("/p", "/abs/x.mp4")).toBe("/abs/x.mp4");
  });
});

describe("voice-over export timeline", () => {
  it("gives a scene spoken by the creator's own clip one voice clip of that file", () => {
    const board = voiceoverBoard([
      { id: "a", text: "", selfVoice: true, holdSec: 3 },
      { id: "b", text: "บรรยาย", voice: { path: "v/b.wav", durationSec: 2 } },
    ]);
    const timeline = voiceoverExportTimeline({
      board,
      ratio: "9:16",
      projectDir: "/p",
      clip: {
        id: "vo",
        storyOptionId: "voiceover",
        title: "เสียงพากย์",
        ratios: ["9:16"],
        scenes: [],
      },
      visuals: {
        a: {
          file: "own/a.mp4",
          kind: "video",
          durationSec: 10,
          startSec: 2,
          own: true,
          selfSound: true,
        },
        b: { file: "/s/b.jpg", kind: "image" },
      },
    });
    expect(timeline.audio).toEqual([
      { path: "/p/own/a.mp4", at: 0, duration: 3, sourceStart: 2, role: "voice", volume: 1 },
      { path: "/p/v/b.wav", at: 3, duration: 2, sourceStart: 0, role: "voice", volume: 1 },
    ]);
    expect(timeline.video.every((v) => v.muted)).toBe(true);
  });
});
