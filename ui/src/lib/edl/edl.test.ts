// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Edl } from "../../bridge/commands.gen";
import {
  assembleFootage,
  assembleVoiceover,
  boardTimings,
  describeEdlProblems,
  footageCaptions,
  pictureRanges,
  reviewEdl,
  summarizeReview,
  validateEdl,
  voiceoverCaptions,
} from ".";
import { channel, footageClip, footageProject, plan, voiceoverBoard } from "./testFixtures";

const base = (patch: Partial<Edl> = {}): Edl => ({
  version: 1,
  sources: { a: "/a.mp4" },
  ranges: [{ source: "a", start: 0, end: 10 }],
  output: { width: 1080, height: 1920, fps: 30 },
  ...patch,
});

describe("validating an edit list", () => {
  it.each([
    [{ version: 2 }, ["version 2 unsupported"]],
    [{ ranges: [] }, ["no ranges"]],
    [
      { ranges: [{ source: "b", start: -1, end: 2 }] },
      ["ranges[0]: unknown source b", "ranges[0]: bad time"],
    ],
    [
      { ranges: [{ source: "a", start: 2, end: 2, gain: 3 }] },
      ["ranges[0]: end ≤ start", "ranges[0]: gain outside 0–1"],
    ],
    [
      {
        ranges: [
          {
            source: "a",
            start: 0,
            end: 2,
            zoom: {
              keys: [
                { t: 1, z: 3 },
                { t: 0.5, z: 1, x: 2 },
              ],
            },
          },
        ],
      },
      [
        "ranges[0]: zoom key time out of order / outside the range",
        "ranges[0]: zoom outside 1.0–2.5",
        "ranges[0]: zoom focus outside the frame",
      ],
    ],
    [
      { overlays: [{ file: "a.mp4", startInOutput: 0, duration: 1, kind: "logo" }] },
      ["overlays[0]: logo must be an image"],
    ],
    [
      { overlays: [{ file: "c.png", startInOutput: 10.001, duration: 1, kind: "caption" }] },
      ["overlays[0]: starts after the end"],
    ],
    [
      {
        overlays: [
          {
            file: "b.mp4",
            startInOutput: 0,
            duration: 1,
            kind: "broll",
            matteOf: { source: "a", start: 0, end: 2 },
            bubble: { corner: "top-left" },
          },
        ],
      },
      ["overlays[0]: matteOf length ≠ duration", "overlays[0]: bubble only on full-frame B-roll"],
    ],
    [{ output: { width: 0, height: 1920, fps: 30 } }, ["bad output size"]],
    [{ intro: { file: "i.png" } }, ["intro: a still needs a duration ≤ 30 s"]],
    [{ music: { file: "", gain: 3 } }, ["music: no file", "music: gain outside 0–2"]],
    [
      { sfx: [{ sound: "file", at: [1, 11], gain: 1, gains: [1] }] },
      [
        "sfx[0]: a file sound needs a file",
        "sfx[0]: per-hit gains",
        "sfx[0]: time outside the clip",
      ],
    ],
    [
      {
        transitions: [
          { at: 2, kind: "punch" },
          { at: 2.399, kind: "fade", strength: "subtle" },
        ],
      },
      ["transitions: two too close together"],
    ],
    [
      {
        freezes: [
          { at: 1, duration: 1 },
          { at: 1.5, duration: 0.2 },
        ],
      },
      ["freezes[1]: bad duration", "freezes: two overlap"],
    ],
    [{ voiceFx: [{ start: 9.9, end: 10.04, effect: "echo" }] }, []],
    [{ voiceFx: [{ start: 9.95, end: 10.1, effect: "echo" }] }, ["voiceFx[0]: outside the clip"]],
  ] as [Partial<Edl>, string[]][])("%j", (patch, problems) => {
    expect(validateEdl(base(patch))).toEqual(problems);
  });

  it("groups problems of list items by text, with runs of indexes", () => {
    const problems = [2, 3, 4, 7, 9].map((i) => `ranges[${i}]: bad time`);
    expect(describeEdlProblems([...problems, "no ranges", "sfx[1]: bad sound"])).toBe(
      "EDL ไม่ถูกต้อง: ranges[2–4, 7, 9]: bad time (5 รายการ); no ranges; sfx[1]: bad sound",
    );
  });
});

describe("footage clips", () => {
  const plans = [plan("s1", 0, [["f1", 1, 4]]), plan("s2", 3, [["f1", 6, 9.5]])];
  const clip = footageClip(plans);
  const project = footageProject(clip);

  it("refuses a storyboard whose plans have no ranges, and names missing sources", () => {
    expect(() =>
      assembleFootage({ project, clip: footageClip([plan("s1", 0, [])]), ratio: "9:16" }),
    ).toThrow(
      expect.objectContaining({
        code: "invalid_request",
        message: "ยังไม่มีฉากที่ใช้ฟุตเทจจริง สร้าง Storyboard ใหม่ก่อนตัดต่อ",
      }),
    );
    expect(() =>
      assembleFootage({ project: footageProject(clip, []), clip, ratio: "9:16" }),
    ).toThrow(expect.objectContaining({ code: "not_found", message: "ไม่พบไฟล์ต้นฉบับของคลิป f1" }));
  });

  it("cuts the ranges into a portrait list with the output plan over it", () => {
    const { edl } = assembleFootage({
      project,
      clip,
      ratio: "9:16",
      output: { quality: "high", fps: 25 },
    });
    expect(edl.sources).toEqual({ f1: "/p/footage/a.mp4" });
    expect(edl.ranges).toEqual([
      { source: "f1", start: 1, end: 4 },
      { source: "f1", start: 6, end: 9.5 },
    ]);
    expect(edl.output).toEqual({
      width: 1080,
      height: 1920,
      fps: 25,
      fit: "crop-center",
      quality: "high",
    });
    expect(edl.audio).toEqual({ fadeMs: 30, loudnorm: true });
  });

  it("drops a caption at total − 0.0005, cuts one 0.002 s earlier, and puts b-roll before captions", () => {
    const cap = (start: number) => ({
      file: `c${start}.png`,
      startInOutput: start,
      duration: 1,
      kind: "caption" as const,
    });
    const { edl } = assembleFootage({
      project,
      clip,
      ratio: "9:16",
      captions: [cap(1), cap(6.4995), cap(6.4975)],
      cards: [{ file: "cards/x.mp4", startInOutput: 1, duration: 1, kind: "broll" }],
    });
    expect(edl.overlays!.map((o) => [o.kind, o.startInOutput, o.duration])).toEqual([
      ["broll", 1, 1],
      ["caption", 1, 1],
      ["caption", 6.4975, 0.003],
    ]);
  });

  it("keeps a transition at 0.31 s and drops one at 0.3 s", () => {
    const { edl } = assembleFootage({
      project,
      clip,
      ratio: "9:16",
      branding: {
        transitions: [
          { at: 0.3, kind: "punch" },
          { at: 3, kind: "whip" },
          { at: 6.2, kind: "flash" },
        ],
      },
    });
    expect(edl.transitions).toEqual([{ at: 3, kind: "whip" }]);
    const early = assembleFootage({
      project,
      clip,
      ratio: "9:16",
      branding: { transitions: [{ at: 0.31, kind: "punch" }] },
    });
    expect(early.edl.transitions).toEqual([{ at: 0.31, kind: "punch" }]);
  });

  it("zooms the ranges when asked", () => {
    const { edl } = assembleFootage({
      project,
      clip,
      ratio: "9:16",
      zoom: { intensity: "subtle", pops: [] },
    });
    expect(edl.ranges[1]!.zoom?.keys[0]).toEqual({ t: 0, z: 1.08 });
  });

  it("builds captions over the ranges, without the creator's cut words", () => {
    const words = ["หนึ่ง", "สอง", "สาม", "สี่", "ห้า", "หก", "เจ็ด"].map((text, i) => ({
      text,
      start: 1 + i * 0.4,
      end: 1.35 + i * 0.4,
    }));
    const cut = {
      ...clip,
      tightness: { level: 2, manual: [{ sourceId: "f1", firstWord: 1, lastWord: 1, text: "สอง" }] },
    };
    const { cues } = footageCaptions(cut, channel(), "9:16", {
      f1: { language: "th", duration: 20, words },
    });
    const text = cues.map((c) => c.text).join(" ");
    expect(text).toContain("หนึ่ง");
    expect(text).not.toContain("สอง");
    expect(cues[0]!.start).toBe(0);
  });
});

describe("voice-over clips", () => {
  const board = voiceoverBoard([
    { id: "a", beat: "HOOK", text: "สวัสดีครับ", voice: { path: "/v/a.wav", durationSec: 2 } },
    { id: "b", beat: "POINT", text: "วันนี้มาเล่า", voice: { path: "/v/b.wav", durationSec: 3 } },
  ]);

  it("starts the first line 0.15 s in and ends the last scene 0.6 s after its line", () => {
    expect(boardTimings(board)).toEqual([
      { sceneId: "a", start: 0, end: 2.4, voiceAt: 0.15, voiceSec: 2, estimated: false },
      { sceneId: "b", start: 2.4, end: 6, voiceAt: 2.4, voiceSec: 3, estimated: false },
    ]);
  });

  it.each([
    [
      { kind: "video", durationSec: 2 },
      5.3,
      [
        [0, 1.767],
        [0, 1.767],
        [0, 1.766],
      ],
    ],
    [{ kind: "video", durationSec: 6, startSec: 4 }, 2.3, [[3.7, 6]]],
    [{ kind: "video", durationSec: 10 }, 4, [[0.3, 4.3]]],
    [{ kind: "image" }, 3, [[0, 3]]],
  ] as const)("fills a slot with %j for %s s", (visual, seconds, ranges) => {
    expect(pictureRanges(visual, seconds).map((r) => [r.start, r.end])).toEqual(ranges);
  });

  it("refuses a scene without voice or picture, with its number", () => {
    const silent = voiceoverBoard([{ id: "a", text: "x" }]);
    expect(() => assembleVoiceover({ board: silent, ratio: "9:16", visuals: {} })).toThrow(
      expect.objectContaining({
        code: "invalid_request",
        message: 'ฉากที่ 1 ยังไม่มีเสียงพากย์ กด "สร้างเสียงพากย์" ก่อนตัดต่อ',
      }),
    );
    expect(() => assembleVoiceover({ board, ratio: "9:16", visuals: {} })).toThrow(
      expect.objectContaining({ message: "ฉากที่ 1 ยังไม่มีภาพ เลือกภาพหรือให้ AI หาภาพก่อน" }),
    );
  });

  it("refuses a voice made for another text, by its scene's number", () => {
    const keyed = voiceoverBoard([
      { id: "a", text: "สวัสดีครับ", voice: { path: "/v/a.wav", durationSec: 2, key: "k:สวัสดีครับ" } },
      {
        id: "b",
        text: "วันนี้มาเล่าใหม่",
        voice: { path: "/v/b.wav", durationSec: 3, key: "k:วันนี้มาเล่า" },
      },
    ]);
    const visuals = {
      a: { file: "/s/a.jpg", kind: "image" },
      b: { file: "/s/b.jpg", kind: "image" },
    } as const;
    const voiceKey = (text: string) => `k:${text}`;
    expect(() => assembleVoiceover({ board: keyed, ratio: "9:16", visuals, voiceKey })).toThrow(
      expect.objectContaining({
        code: "invalid_request",
        message: 'ฉากที่ 2 ข้อความเปลี่ยน แต่เสียงพากย์ยังเป็นของข้อความเดิม กด "สร้างเสียงใหม่" ก่อนตัดต่อ',
      }),
    );
    // Without the voice of now to compare with, the stored voices are used as they are.
    expect(assembleVoiceover({ board: keyed, ratio: "9:16", visuals }).edl.ranges.length).toBe(2);
  });

  it("assembles the pictures, the voice lines and the music's speech", () => {
    const { edl, looped } = assembleVoiceover({
      board,
      ratio: "16:9",
      visuals: {
        a: { file: "/s/a.jpg", kind: "image" },
        b: { file: "/s/b.mp4", kind: "video", durationSec: 2 },
      },
      branding: { music: { file: "/m.mp3", gain: 0.35 } },
    });
    expect(edl.sources).toEqual({ s1: "/s/a.jpg", s2: "/s/b.mp4" });
    expect(edl.ranges.map((r) => [r.source, r.start, r.end, r.motion ?? null])).toEqual(
      [
        ["s1", 0, 2.4, "zoom-in"],
        ["s2", 0, 1.8],
        ["s2", 0, 1.8],
      ].map((x) => (x.length === 3 ? [...x, null] : x)),
    );
    expect(looped).toEqual(["b"]);
    expect(edl.voice).toEqual([
      { file: "/v/a.wav", at: 0.15 },
      { file: "/v/b.wav", at: 2.4 },
    ]);
    expect(edl.music!.speech).toEqual([
      { start: 0.15, end: 2.15 },
      { start: 2.4, end: 5.4 },
    ]);
    expect(edl.output).toMatchObject({ width: 1920, height: 1080 });
  });

  it("spreads caption words over each voice line", () => {
    const { cues, words } = voiceoverCaptions(board, channel(), "9:16");
    expect(words[0]!.start).toBeGreaterThanOrEqual(0.15);
    expect(words.at(-1)!.end).toBeLessThanOrEqual(5.4);
    expect(cues.length).toBeGreaterThan(0);
  });
});

describe("review before a render", () => {
  it("brings a silent music bed with no fade back to 35 % and 0.5 s, noting two fixes", () => {
    const { edl, report } = reviewEdl(base({ music: { file: "/m.mp3", gain: 0, fadeInMs: 0 } }));
    expect(edl.music).toMatchObject({ gain: 0.35, fadeInMs: 500 });
    expect(report.fixes).toEqual(["ระดับเพลงเป็น 0 → ตั้งกลับเป็น 35%", "เพลงไม่มี fade เข้า → ใส่ 0.5 วิ"]);
    expect(summarizeReview(report)?.line).toBe("ตรวจก่อนส่งออกผ่าน · แก้ให้ 2 จุด");
  });

  it("trims overlays at the end and counts what it removed", () => {
    const { edl, report } = reviewEdl(
      base({
        overlays: [
          { file: "a.png", startInOutput: 9.5, duration: 2, kind: "caption" },
          { file: "b.png", startInOutput: 9.9995, duration: 1, kind: "caption" },
        ],
        sfx: [{ sound: "pop", at: [1, 10], gain: 1 }],
      }),
    );
    expect(edl.overlays).toEqual([
      { file: "a.png", startInOutput: 9.5, duration: 0.5, kind: "caption" },
    ]);
    expect(edl.sfx).toEqual([{ sound: "pop", at: [1], gain: 1 }]);
    expect(report.fixes).toEqual([
      "ซับ 1 ชิ้นยาวเกินคลิป → ตัดให้จบพร้อมวิดีโอ",
      "ซับ 1 ชิ้นเริ่มหลังคลิปจบ → เอาออก",
      "เสียงประกอบ 1 ชิ้นเริ่มหลังคลิปจบ → เอาออก",
    ]);
  });

  it("blocks a clip twice its target and warns one over it", () => {
    const long = reviewEdl(base({ ranges: [{ source: "a", start: 0, end: 70 }] }), {
      sec: 30,
      auto: false,
      kind: "speech",
    });
    expect(long.report.blocking).toBe(true);
    expect(long.report.issues[0]).toMatchObject({
      code: "too_long",
      message:
        "คลิปยาว 70 วิ เกิน 2 เท่าของเป้า 30 วิ — ตัดฉาก/ประโยคที่ไม่จำเป็นออก เลือกเรื่องที่สั้นกว่า หรือตั้งความยาวใหม่",
    });
    const over = reviewEdl(base({ ranges: [{ source: "a", start: 0, end: 40 }] }), {
      sec: 30,
      auto: false,
      kind: "speech",
    });
    expect(over.report.issues[0]!.message).toBe("ยาว 40 วิ เกินเป้า 30 วิ (ช่วงที่รับได้ 24 วิ–36 วิ)");
    expect(
      reviewEdl(base({ ranges: [{ source: "a", start: 0, end: 0.4 }] })).report.issues[0]!.message,
    ).toBe("คลิปยาวแค่ 0.4 วิ — ไม่มีเนื้อหาให้ตัดต่อ");
  });
});
