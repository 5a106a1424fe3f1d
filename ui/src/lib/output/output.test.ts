// @vitest-environment node
import { describe, expect, it } from "vitest";
import { defaultChannel } from "../project/defaults";
import type { Clip, FootageItem, Project } from "../project/types";
import {
  renderLength,
  renderFacts,
  computeRenderKey,
  effectiveExportSettings,
  estimateRenderSize,
  exportSettingsOverrides,
  formatBytes,
  formatSizeRange,
  frameSize,
  framingHint,
  currentSettingsKey,
  outputPlan,
  peakKbps,
  renderOutputPath,
  renderSettingsKey,
  renderSummary,
  snapFps,
  stabilizeApplies,
  stabilizeStatus,
  stableKeyJson,
} from ".";
import { RATE_SAMPLES } from "./rateRule.gen";

describe("export settings", () => {
  it("ignores stored values outside their sets, field by field", () => {
    expect(
      effectiveExportSettings(
        { resolution: 1440, quality: "best" },
        { resolution: 1000, codec: "hevc" },
      ),
    ).toEqual({
      resolution: 1440,
      fps: 30,
      quality: "standard",
      codec: "hevc",
    });
    expect(exportSettingsOverrides({ fps: 60 }, { fps: 60, quality: "high" })).toEqual(["quality"]);
  });

  it.each([
    ["4:5", 720, { width: 720, height: 900 }],
    ["16:9", 1440, { width: 2560, height: 1440 }],
    ["9:16", 1080, { width: 1080, height: 1920 }],
    ["1:1", 2160, { width: 2160, height: 2160 }],
  ])("frames %s at %s", (ratio, resolution, frame) => {
    expect(frameSize(ratio, resolution)).toEqual(frame);
  });

  it.each([
    [29.97, 29.97],
    [29.5, 29.97],
    [27, 27],
    [120, 60],
    [23.9, 23.976],
  ])("snaps %s fps to %s", (rate, snapped) => {
    expect(snapFps(rate)).toBe(snapped);
  });

  it("estimates a 60 s portrait render at standard quality", () => {
    const o = {
      width: 1080,
      height: 1920,
      fps: 30,
      quality: "standard" as const,
      codec: "h264" as const,
    };
    expect(peakKbps(o)).toBe(8000);
    expect(estimateRenderSize({ ...o, durationSec: 60 }).bytes).toBe(22_440_000);
    expect(peakKbps({ ...o, width: 10, height: 10 })).toBe(500);
  });

  // The samples are the caps the back end's encoder settings give these outputs.
  it.each(RATE_SAMPLES)(
    "peaks at the render's cap for $width×$height at $fps fps, $quality $codec",
    ({ kbps, ...output }) => {
      expect(peakKbps(output)).toBe(kbps);
    },
  );

  it("writes sizes and ranges", () => {
    expect([
      formatBytes(22_440_000),
      formatBytes(2_500_000),
      formatBytes(1_234_000_000),
      formatBytes(200),
    ]).toEqual(["22 MB", "2.5 MB", "1.2 GB", "1 KB"]);
    expect(formatSizeRange(13_000_000, 35_000_000)).toBe("ราว 13–35 MB");
    expect(formatSizeRange(900_000, 1_500_000)).toBe("ราว 900 KB–1.5 MB");
    expect(formatSizeRange(13_200_000, 13_400_000)).toBe("ราว 13 MB");
  });

  it("summarises a render and keys its settings", () => {
    const plan = {
      width: 1080,
      height: 1920,
      fps: 29.97,
      quality: "high" as const,
      codec: "h264" as const,
    };
    expect(
      renderSummary({ width: 1080, height: 1920, fps: 29.97, bitRate: 12_400_000 }, plan),
    ).toBe("1080×1920 · 29.97 fps · คุณภาพสูง · H.264 · 12.4 Mbps");
    expect(renderSettingsKey(plan)).toBe("1080x1920@29.97/high/h264");
  });
});

function footageItem(
  patch: Omit<Partial<FootageItem>, "media"> & { media?: Partial<FootageItem["media"]> } = {},
): FootageItem {
  return {
    id: "f1",
    name: "a",
    duration: "0:10",
    note: "",
    beatTag: { text: "", tone: "plain" },
    transcriptStatus: "done",
    sourceState: "ok",
    ...patch,
    media: {
      path: "/f/a.mp4",
      hash: "h1",
      width: 720,
      height: 1280,
      durationSec: 10,
      hasAudio: true,
      ...patch.media,
    },
  } as FootageItem;
}

function clipWith(sources: [string, number, number][]): Clip {
  return {
    id: "c1",
    storyOptionId: "s",
    title: "t",
    ratios: ["9:16"],
    scenes: [],
    board: {
      scenes: [],
      plans: [
        {
          sceneId: "s1",
          beat: "",
          ranges: sources.map(([source, start, end]) => ({ source, start, end })),
          outStart: 0,
          outEnd: 10,
          highlights: [],
          brollSlots: [],
        },
      ],
      totalSec: 10,
      warnings: [],
    },
  };
}

describe("output plan", () => {
  it("warns that 720 × 1280 footage is native only at 720p", async () => {
    const project = { footage: [footageItem()] } as unknown as Project;
    const plan = await outputPlan(
      project,
      defaultChannel("c", "c", "c", ["#000000", "#000000"]),
      clipWith([["f1", 0, 8]]),
      "9:16",
      {
        hasHevc: async () => true,
        probeFps: async () => undefined,
      },
    );
    expect(plan.upscale).toEqual({ scale: 1.5, native: 720, warning: true });
    expect(plan.notes).toEqual([
      "ฟุตเทจ 720×1280 มีรายละเอียดพอสำหรับ 720p — 1080p ต้องขยายภาพ 1.5 เท่า ไฟล์ใหญ่ขึ้นแต่ไม่คมขึ้น",
    ]);
    expect(plan.output).toEqual({
      width: 1080,
      height: 1920,
      fps: 30,
      quality: "standard",
      codec: "h264",
    });
  });

  it("takes the footage's snapped rate for `source`, probing it once, and falls back to H.264", async () => {
    const channel = defaultChannel("c", "c", "c", ["#000000", "#000000"]);
    channel.style.export = { fps: "source", codec: "hevc" };
    const project = {
      footage: [footageItem({ media: { width: 1080, height: 1920 } })],
    } as unknown as Project;
    const probed: string[] = [];
    const plan = await outputPlan(project, channel, clipWith([["f1", 0, 5]]), "9:16", {
      hasHevc: async () => false,
      probeFps: async (path) => (probed.push(path), 59.9),
    });
    expect([plan.output.fps, plan.output.codec, plan.fixedFps, probed]).toEqual([
      59.94,
      "h264",
      false,
      ["/f/a.mp4"],
    ]);
    expect(plan.notes).toEqual(["ffmpeg ที่ใช้อยู่ไม่มี HEVC ใช้ H.264 แทน"]);
  });

  it.each([
    [
      "a fixed rate and H.264",
      { fps: 30, codec: "h264" },
      undefined,
      30,
      "1080x1920@30/standard/h264",
    ],
    ["HEVC that ffmpeg has", { codec: "hevc" }, true, 30, "1080x1920@30/standard/hevc"],
    ["HEVC that ffmpeg lacks", { codec: "hevc" }, false, 30, "1080x1920@30/standard/h264"],
    ["HEVC before ffmpeg has answered", { codec: "hevc" }, undefined, 30, null],
    ["the source's rate, known", { fps: "source" }, true, 25, "1080x1920@25/standard/h264"],
    ["the source's rate, unknown", { fps: "source" }, true, undefined, null],
  ] as const)(
    "keys what a render would make now only when nothing of it is a guess: %s",
    async (_name, exportSettings, hevc, fps, key) => {
      const channel = defaultChannel("c", "c", "c", ["#000000", "#000000"]);
      channel.style.export = { ...exportSettings };
      const project = {
        footage: [footageItem({ media: { width: 1080, height: 1920, fps } })],
      } as unknown as Project;
      const plan = await outputPlan(project, channel, clipWith([["f1", 0, 5]]), "9:16", {
        hasHevc: async () => hevc,
        probeFps: async () => undefined,
      });
      expect(currentSettingsKey(plan)).toBe(key);
    },
  );
});

describe("stabilisation, keys and paths", () => {
  it("shows a steady picture in auto mode and leaves it out", () => {
    const item = footageItem({
      stabilize: "auto",
      stab: { apply: false, shake: 0.1, zoom: 1.02, full: true },
    });
    expect([stabilizeApplies(item), stabilizeStatus(item)]).toEqual([
      false,
      "ภาพนิ่งอยู่แล้ว ไม่ต้องกันสั่น",
    ]);
    const on = footageItem({
      stabilize: "on",
      stab: { apply: false, shake: 2, zoom: 1.08, full: true },
    });
    expect([stabilizeApplies(on), stabilizeStatus(on)]).toEqual([true, "กันสั่นแล้ว · ซูม 1.08×"]);
    expect(
      stabilizeApplies(footageItem({ media: { path: "/f/photo.JPG" }, stabilize: "on" })),
    ).toBe(false);
  });

  it("keys what a render shows and ignores what it does not", () => {
    const channel = defaultChannel("c", "ช่อง", "ช", ["#000000", "#000000"]);
    const project = { override: {} } as unknown as Project;
    const clip = clipWith([["f1", 0, 5]]);
    const key = computeRenderKey({ ratio: "9:16", channel, project, clip });
    expect(key).toMatch(/^k2-[0-9a-f]{16}$/);
    expect(
      computeRenderKey({
        ratio: "9:16",
        channel,
        project,
        clip: { ...clip, renders: {}, postCaption: { caption: "x", hashtags: [], at: 1 } },
      }),
    ).toBe(key);
    expect(
      computeRenderKey({ ratio: "9:16", channel, project, clip: { ...clip, title: "other" } }),
    ).not.toBe(key);
    expect(stableKeyJson({ b: -0, a: 1.23456789, c: undefined })).toBe('{"a":1.234568,"b":0}');
  });

  it("holds only what changes the picture or the sound", () => {
    const channel = defaultChannel("c", "ช่อง", "ช", ["#000000", "#000000"]);
    const project = { override: {} } as unknown as Project;
    const base: Clip = {
      ...clipWith([["f1", 0, 5]]),
      scenes: [
        {
          id: "s1",
          kind: "POINT",
          tone: "plain",
          start: "0:00",
          end: "0:05",
          text: "ร้านนี้คั่วเอง",
          status: "review",
          tags: [],
          framing: "face",
          options: { subtitles: true, broll: false, matte: false, zoom: false },
          chat: [],
        },
      ],
      cover: { line1: "กาแฟ", line2: "คั่วเอง" },
    };
    const keyOf = (c: Clip = base, ch = channel, output: unknown = { width: 1080 }) =>
      computeRenderKey({ ratio: "9:16", channel: ch, project, clip: c, output });
    const key = keyOf();
    const scene = base.scenes[0]!;
    const same: [string, string][] = [
      // Exports: the file saved, the caption written, the cover picture made and kept.
      [
        "a saved file",
        keyOf({
          ...base,
          renders: { "9:16": { outPath: "/r.mp4", savedTo: "/home/u/a.mp4" } },
        } as unknown as Clip),
      ],
      ["a post caption", keyOf({ ...base, postCaption: { caption: "x", hashtags: [], at: 1 } })],
      [
        "the cover's files and frame",
        keyOf({
          ...base,
          cover: { ...base.cover!, frameSec: 2.5, savedAt: 9, files: { "9:16": "c.jpg" } },
        } as Clip),
      ],
      [
        "a saved cover design",
        keyOf(base, { ...channel, style: { ...channel.style, coverTemplates: [{ id: "t1" }] } }),
      ],
      // A restart: the same documents read back, their keys in another order.
      ["a read-back copy", keyOf(JSON.parse(JSON.stringify(base)) as Clip)],
      // The speech engine and the voice of the channel: neither is in a rendered footage clip.
      ["a speech engine", keyOf(base, { ...channel, sttEngine: "whisper" })],
      ["a channel voice", keyOf(base, { ...channel, voice: { ...channel.voice, voiceId: "v2" } })],
      // The storyboard's conversation.
      [
        "a scene's chat and review state",
        keyOf({ ...base, scenes: [{ ...scene, status: "approved", chat: [{ x: 1 }] as never }] }),
      ],
      ["the pasted script", keyOf({ ...base, pastedScript: "บท" })],
    ];
    for (const [what, other] of same) expect(other, what).toBe(key);
    // The cover designer opened on a clip without cover lines keeps only its layout.
    const uncovered = { ...base };
    delete uncovered.cover;
    expect(
      keyOf({
        ...base,
        cover: { line1: "", line2: " ", accent: "", fit: { "9:16": 1.2 } },
      } as Clip),
      "a cover laid out without lines",
    ).toBe(keyOf(uncovered));
    expect(keyOf({ ...uncovered, cover: { line1: "", line2: "", accent: "คั่ว" } })).not.toBe(
      keyOf(uncovered),
    );
    const changed: [string, string][] = [
      ["the frame", keyOf(base, channel, { width: 720 })],
      ["a scene's words", keyOf({ ...base, scenes: [{ ...scene, text: "อื่น" }] })],
      ["the cover lines", keyOf({ ...base, cover: { line1: "ชา", line2: "คั่วเอง" } })],
      ["the hook", keyOf({ ...base, hookText: "เปิดใหม่" })],
      [
        "the caption style",
        keyOf(base, {
          ...channel,
          style: { ...channel.style, subtitle: { ...channel.style.subtitle, size: 99 } },
        }),
      ],
    ];
    for (const [what, other] of changed) expect(other, what).not.toBe(key);
  });

  it("places renders with the folder's separator", () => {
    expect(renderOutputPath("C:\\p\\proj\\", "c1", "9:16")).toBe(
      "C:\\p\\proj\\render\\c1\\c1_9x16.mp4",
    );
    expect(renderOutputPath("/p/proj", "c1", "16:9", "en")).toBe(
      "/p/proj/render/c1/c1_16x9_en.mp4",
    );
  });

  it("hints at framing only when the footage's orientation differs", () => {
    expect(framingHint({ width: 1080, height: 1920 }, { width: 1080, height: 1920 })).toEqual({
      text: "ฟุตเทจเป็นแนวตั้งอยู่แล้ว ไม่ต้องจัดภาพ",
      hidden: true,
    });
    expect(framingHint({ width: 1920, height: 1080 }, { width: 1080, height: 1920 }).text).toBe(
      "จัดภาพ (ฟุตเทจแนวนอน → คลิปแนวตั้ง)",
    );
  });
});

describe("a render's length and file line", () => {
  it.each([
    [3.5, "0:04"],
    [3.49, "0:03"],
    [59.5, "1:00"],
    [125, "2:05"],
    [-1, "0:00"],
    [Number.NaN, "0:00"],
  ])("%s s reads %s", (seconds, text) => expect(renderLength(seconds)).toBe(text));

  it("writes the file line with the frame rate as a whole number or two decimals", () => {
    const record = {
      outPath: "/p/a.mp4",
      durationSec: 3.5,
      width: 1080,
      height: 1920,
      size: 2_460_000,
      captions: 0,
    };
    expect(renderFacts(record)).toBe("0:04 · 1080×1920 · 30fps · 2.5 MB");
    expect(renderFacts({ ...record, fps: 29.97 })).toBe("0:04 · 1080×1920 · 29.97fps · 2.5 MB");
  });
});
