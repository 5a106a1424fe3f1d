// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  candidateTimes,
  channelGridCovers,
  coverTitleFacts,
  coverWindow,
  voiceoverAt,
} from "../../lib/cover/clipCover";
import type { FrameMetrics } from "../../lib/cover/frames";
import { templateFromPreset } from "../../lib/cover/templates";
import type { CoverJpegInput } from "../../lib/cover/render";
import type { Clip, FootageItem, Project } from "../../lib/project/types";
import { grabCandidates } from "./candidates";
import { saveCoverSet } from "./saveCovers";

const plan = (beat: string, source: string, start: number, end: number, outStart: number) => ({
  sceneId: `s-${outStart}`,
  beat,
  ranges: [{ source, start, end }],
  outStart,
  outEnd: outStart + (end - start),
  highlights: [],
  brollSlots: [],
});

const clip = {
  id: "c1",
  title: "คลิป",
  ratios: ["9:16"],
  scenes: [],
  board: {
    scenes: [],
    warnings: [],
    totalSec: 9,
    plans: [plan("HOOK", "f1", 20, 26, 0), plan("POINT", "f1", 40, 43, 6)],
  },
  renders: { "9:16": { outPath: "/p/render/c1.mp4", introSec: 1.5, durationSec: 10.5 } },
} as unknown as Clip;

describe("the cover window", () => {
  it("holds a longer hook scene only when the style asks, within the clip", () => {
    const style = { ...templateFromPreset("talk"), durationSec: 3 };
    expect(coverWindow(style, clip)).toBe(3);
    expect(coverWindow({ ...style, holdHookScene: true }, clip)).toBe(6);
    const short = { ...clip, board: { ...clip.board!, totalSec: 2 } };
    expect(coverWindow({ ...style, holdHookScene: true }, short)).toBe(2);
  });

  it("spreads ten candidates between 0.1 s and just before the window's end", () => {
    const times = candidateTimes(3);
    expect(times).toHaveLength(10);
    expect(times[0]).toBeCloseTo(0.2425, 2);
    expect(times[9]).toBeCloseTo(2.8075, 2);
    // A window shorter than the margins still samples between 0.1 and 0.2 s.
    expect(candidateTimes(0.1).every((t) => t > 0.1 && t < 0.2)).toBe(true);
  });
});

const metrics = (brightness: number): FrameMetrics => ({
  sharpness: 10,
  brightness,
  dark: 0,
  bright: 0,
  skin: 0,
});

describe("frame candidates", () => {
  const footage = [{ id: "f1", media: { path: "/p/f1.mp4" } }] as unknown as FootageItem[];

  it("grabs footage through the board's ranges and ranks the pictures", async () => {
    const asked: { path: string; t: number }[] = [];
    const fifth = candidateTimes(3)[4]!;
    const sharpest = `,${Math.round((20 + fifth) * 1000) / 1000}`;
    const found = await grabCandidates({
      clip,
      footage,
      ratio: "9:16",
      window: 3,
      frames: async (items) => {
        asked.push(...items);
        return items.map((i) => ({ t: i.t, data: `data:image/jpeg;base64,${i.t}` }));
      },
      measure: async (data) => metrics(data.endsWith(sharpest) ? 0.5 : 0.2),
    });
    expect(asked.every((a) => a.path === "/p/f1.mp4" && a.t >= 20 && a.t <= 23)).toBe(true);
    expect(found.fromRender).toBe(false);
    expect(found.list).toHaveLength(10);
    expect(found.list[0]!.t).toBe(fifth);
    expect(found.list[1]!.notes).toContain("มืดไป");
  });

  it("falls back to the render, past its intro, when the footage gives no picture", async () => {
    const moved = [{ id: "f1", media: { path: "" } }] as unknown as FootageItem[];
    const asked: string[] = [];
    const found = await grabCandidates({
      clip,
      footage: moved,
      ratio: "9:16",
      window: 3,
      frames: async (items) => {
        asked.push(...items.map((i) => `${i.path}@${i.t}`));
        return items.map((i) => ({ t: i.t, data: "data:image/jpeg;base64,AA" }));
      },
      measure: async () => metrics(0.5),
    });
    expect(found.fromRender).toBe(true);
    expect(asked[0]).toBe(
      `/p/render/c1.mp4@${Math.round((candidateTimes(3)[0]! + 1.5) * 1000) / 1000}`,
    );
    const lost = await grabCandidates({
      clip: { ...clip, renders: {} },
      footage: moved,
      ratio: "9:16",
      window: 3,
      frames: async () => [],
      measure: async () => metrics(0.5),
    });
    expect(lost).toEqual({ list: [], fromRender: false });
  });
});

describe("saving the cover set", () => {
  it("writes every size and the grid crop, keeping YouTube's to its byte budget", async () => {
    const drawn: CoverJpegInput[] = [];
    const saved: string[] = [];
    const set = await saveCoverSet({
      projectDir: "/p",
      clipId: "c1",
      template: templateFromPreset("talk"),
      lines: { line1: "a", line2: "b", accent: [] },
      picture: { width: 10, height: 10 } as unknown as HTMLImageElement,
      subject: { x: 0.4, y: 0.2, w: 0.2, h: 0.2 },
      render: async (input) => {
        drawn.push(input);
        return {
          dataUrl: `data:image/jpeg;base64,${input.frame.width}x${input.frame.height}`,
          bytes: 1,
          quality: 0.92,
          layout: { scale: 0.9 } as never,
        };
      },
      grid: async (tall) => `${tall}-grid`,
      save: async (_dir, rel, data) => {
        saved.push(`${rel} ${data.slice(23)}`);
        return { path: `/p/${rel}`, size: rel.includes("16x9") ? 1_960_000 : 10 };
      },
    });
    expect(saved).toEqual([
      "render/c1/cover/cover_9x16.jpg 1080x1920",
      "render/c1/cover/cover_16x9.jpg 1280x720",
      "render/c1/cover/cover_4x5.jpg 1080x1350",
      "render/c1/cover/cover_1x1.jpg 1080x1080",
      "render/c1/cover/cover_grid.jpg 1080x1920-grid",
    ]);
    expect(drawn.map((d) => d.maxBytes)).toEqual([undefined, 2_000_000, undefined, undefined]);
    expect(drawn[0]!.subject).toEqual({ x: 0.5, y: 0.30000000000000004 });
    expect(set.youtubeBytes).toBe(1_960_000);
    expect(set.fit["16x9"]).toBe(0.9);
    expect(set.files.grid).toBe("/p/render/c1/cover/cover_grid.jpg");
  });
});

describe("the profile grid", () => {
  it("shows the channel's other saved covers, newest first", () => {
    const withCover = (id: string, at: number, grid?: string) =>
      ({
        id,
        cover: { line1: "", line2: "", savedAt: at, files: grid ? { grid } : {} },
      }) as unknown as Clip;
    const projects = [
      { channelId: "ch", clips: [withCover("c1", 9, "/own"), withCover("a", 1, "/a")] },
      { channelId: "ch", clips: [withCover("b", 5, "/b"), withCover("n", 7)] },
      { channelId: "other", clips: [withCover("x", 8, "/x")] },
    ] as unknown as Project[];
    expect(channelGridCovers(projects, "ch", "c1")).toEqual(["/b", "/a"]);
  });
});

describe("what a clip's headline and pictures come from", () => {
  const vo = {
    ...clip,
    board: undefined,
    voiceover: {
      gapSec: 0,
      tailSec: 0,
      warnings: [],
      createdAt: 1,
      scenes: [
        {
          id: "v1",
          beat: "HOOK",
          text: "",
          holdSec: 2,
          visual: { kind: "image", path: "pics/a.png" },
        },
        {
          id: "v2",
          beat: "POINT",
          text: "",
          holdSec: 3,
          visual: { kind: "video", relPath: "broll/b.mp4", startSec: 4, durationSec: 1 },
        },
      ],
    },
  } as unknown as Clip;

  it("reads a voice-over clip's scene pictures, a video kept short of its end", () => {
    expect(voiceoverAt(vo, 1, "/proj")).toEqual({ path: "/proj/pics/a.png", t: 0 });
    expect(voiceoverAt(vo, 2.5, "/proj")).toEqual({ path: "/proj/broll/b.mp4", t: 4.5 });
    expect(voiceoverAt(vo, 4.9, "/proj")).toEqual({ path: "/proj/broll/b.mp4", t: 4.95 });
    expect(coverWindow({ ...templateFromPreset("talk"), durationSec: 3 }, vo)).toBe(3);
  });

  it("gives the headline task the opening's words and each part, cold opens left out", () => {
    const board = {
      ...clip.board!,
      scenes: [
        { id: "c0", beat: "HOOK", coldOpenOf: "s-0", keepPhraseIds: [] },
        { id: "s-0", beat: "HOOK", keepPhraseIds: [], onScreenText: "ลดจริง" },
        { id: "s-6", beat: "POINT", kind: "tip", keepPhraseIds: [] },
      ],
      plans: [
        {
          ...plan("HOOK", "f1", 20, 26, 0),
          sceneId: "s-0",
          ranges: [{ source: "f1", start: 20, end: 26, quote: "ลดราคาครึ่งหนึ่ง" }],
        },
        {
          ...plan("POINT", "f1", 40, 43, 6),
          ranges: [{ source: "f1", start: 40, end: 43, quote: "วิธีแรก" }],
        },
      ],
    };
    const facts = coverTitleFacts({ ...clip, board } as unknown as Clip);
    expect(facts.opening).toBe("ลดราคาครึ่งหนึ่ง");
    expect(facts.sections).toEqual([
      { kind: "hook", text: "ลดราคาครึ่งหนึ่ง · ลดจริง" },
      { kind: "tip", text: "วิธีแรก" },
    ]);
  });
});
