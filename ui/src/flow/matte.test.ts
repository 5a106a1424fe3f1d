// @vitest-environment node
// The cut-outs a render makes before itself: which ones, with the render's own options, their
// share of the bar, a cancel, a failure, and the summary line.
import { describe, expect, it } from "vitest";
import type { Edl } from "../bridge/commands.gen";
import type { MatteSegment } from "../bridge/broll";
import type { ProgressEvent } from "../bridge/jobs";
import {
  matteBandPct,
  matteOptions,
  matteRequests,
  matteSummary,
  prepareMattes,
  type MatteContext,
  type MatteRequest,
} from "./matte";

const made = (change: Partial<MatteSegment> = {}): MatteSegment => ({
  path: "/p/matte/k.mov",
  key: "k",
  cached: false,
  frames: 60,
  provider: "cpu",
  speedFps: 12,
  elapsedSec: 5,
  ...change,
});

describe("the cut-outs of a list", () => {
  it("are the b-roll with a speaker to cut out, each range once, named by its source's file", () => {
    const edl: Pick<Edl, "sources" | "overlays"> = {
      sources: { v1: "/p/talk.mp4", v2: "/p/walk.mp4" },
      overlays: [
        { file: "cap.png", startInOutput: 0, duration: 1, kind: "caption" },
        { file: "a.mp4", startInOutput: 1, duration: 2, kind: "broll" },
        {
          file: "b.mp4",
          startInOutput: 1,
          duration: 2,
          kind: "broll",
          matteOf: { source: "v2", start: 3, end: 5 },
        },
        {
          file: "c.mp4",
          startInOutput: 4,
          duration: 2,
          kind: "broll",
          matteOf: { source: "v1", start: 0.5, end: 2.5 },
        },
        // The same stretch again under another picture: one cut-out serves both.
        {
          file: "d.mp4",
          startInOutput: 8,
          duration: 2,
          kind: "broll",
          matteOf: { source: "v2", start: 3, end: 5 },
        },
      ],
    };
    expect(matteRequests(edl)).toEqual([
      { sourcePath: "/p/walk.mp4", start: 3, end: 5 },
      { sourcePath: "/p/talk.mp4", start: 0.5, end: 2.5 },
    ]);
  });

  it.each([
    ["a 9:16 1080p frame at 30 fps keeps the usual size and the source's rate", 1080, 1920, 30, {}],
    ["a 4K frame asks for at most 2560", 2160, 3840, 30, { maxSide: 2560 }],
    ["a 1440p frame asks for its own long side", 1440, 2560, 25, { maxSide: 2560 }],
    ["50 fps is asked for", 1080, 1920, 50, { fps: 50 }],
    ["a rate above 60 stops at 60", 720, 1280, 120, { fps: 60 }],
  ])("take the render's options: %s", (_case, width, height, fps, options) => {
    expect(matteOptions({ width, height, fps })).toEqual(options);
  });
});

describe("the band of the bar", () => {
  it.each([
    [0, 1, 0, 8],
    [0, 1, 100, 40],
    [0, 2, 50, 16],
    [1, 2, 0, 24],
    [1, 2, 100, 40],
    [3, 4, 50, 36],
    // A report past 100 % or none at all stays inside the cut-out's share.
    [0, 2, 140, 24],
    [1, 2, Number.NaN, 24],
  ])("cut-out %i of %i at %d %% stands at %d %%", (index, count, pct, at) => {
    expect(matteBandPct(index, count, pct)).toBeCloseTo(at, 6);
  });
});

/** A scripted run: each cut-out answers through `answer`, with the events it sends first. */
function scripted(answer: (request: MatteRequest, send: (e: ProgressEvent) => void) => unknown) {
  let handler: ((event: ProgressEvent) => void) | null = null;
  let cancelled = false;
  const reports: [number, string][] = [];
  const asked: MatteRequest[] = [];
  const ctx: MatteContext = {
    segment: async (request) => {
      asked.push(request);
      return (await answer(request, (event) => handler?.(event))) as MatteSegment;
    },
    isCancelled: () => cancelled,
    report: (pct, message) => reports.push([Math.round(pct * 10) / 10, message]),
    follow: (next) => {
      handler = next;
    },
  };
  return {
    ctx,
    reports,
    asked,
    cancel: () => (cancelled = true),
    following: () => handler !== null,
  };
}

const requests: MatteRequest[] = [
  { sourcePath: "/p/talk.mp4", start: 0, end: 2 },
  { sourcePath: "/p/talk.mp4", start: 4, end: 6 },
];
const event = (phase: string, pct: number): ProgressEvent => ({ jobId: "render-1", phase, pct });

describe("making the cut-outs", () => {
  it("reports each one in its share, with the model's line while it downloads", async () => {
    const run = scripted((request, send) => {
      if (request.start === 0) {
        send(event("download", 0));
        send(event("download", 5));
        send(event("matte", 50));
      } else send(event("done", 100));
      return made({ cached: request.start !== 0 });
    });
    const out = await prepareMattes(requests, {}, run.ctx);
    expect(out.map((m) => m.cached)).toEqual([false, true]);
    expect(run.reports).toEqual([
      [8, "ตัดคนออกจากฉากหลัง 1/2"],
      [8, "ตัดคนออกจากฉากหลัง 1/2"],
      [8.8, "ดาวน์โหลดโมเดลตัดพื้นหลัง (~15 MB ครั้งแรกครั้งเดียว)"],
      [16, "ตัดคนออกจากฉากหลัง 1/2"],
      [24, "ตัดคนออกจากฉากหลัง 2/2"],
      [40, "ตัดคนออกจากฉากหลัง 2/2"],
      [40, "ตัดคนออกจากฉากหลัง 2/2"],
    ]);
    // The job's events go back to the render afterwards.
    expect(run.following()).toBe(false);
  });

  it("stops with a cancel: the running one's own end, and nothing after it", async () => {
    const run = scripted(() => {
      run.cancel();
      // The back end stops the running cut-out; its error may say anything.
      return Promise.reject({ code: "io", message: "ffmpeg ended" });
    });
    await expect(prepareMattes(requests, {}, run.ctx)).rejects.toMatchObject({
      code: "cancelled",
    });
    expect(run.asked).toHaveLength(1);
    expect(run.following()).toBe(false);

    const between = scripted(() => {
      between.cancel();
      return made();
    });
    await expect(prepareMattes(requests, {}, between.ctx)).rejects.toMatchObject({
      code: "cancelled",
    });
    expect(between.asked).toHaveLength(1);
  });

  it("fails with the cut-out's own code and hint, its message naming which one failed", async () => {
    const run = scripted((request) =>
      request.start === 4
        ? Promise.reject({
            code: "invalid_request",
            message: "ตัดพื้นหลังได้ครั้งละไม่เกิน 60 วินาที",
            hint: "แบ่ง B-roll ให้สั้นลง",
          })
        : made(),
    );
    await expect(prepareMattes(requests, {}, run.ctx)).rejects.toMatchObject({
      code: "invalid_request",
      message: "ตัดคนออกจากฉากหลังจุดที่ 2/2 ไม่สำเร็จ: ตัดพื้นหลังได้ครั้งละไม่เกิน 60 วินาที",
      hint: "แบ่ง B-roll ให้สั้นลง",
    });
  });
});

describe("the summary line", () => {
  it.each([
    ["none", [], ""],
    [
      "all made before",
      [made({ cached: true }), made({ cached: true })],
      "ตัดคนออกจากฉากหลัง 2 จุด · ใช้ที่ตัดไว้แล้ว",
    ],
    [
      "on the CPU: the seconds of the new ones only",
      [made({ elapsedSec: 12.4 }), made({ cached: true, elapsedSec: 30 })],
      "ตัดคนออกจากฉากหลัง 2 จุด · 12 วิ · CPU",
    ],
    ["a short one in tenths", [made({ elapsedSec: 2.36 })], "ตัดคนออกจากฉากหลัง 1 จุด · 2.4 วิ · CPU"],
    [
      "on the graphics card: frames per second over the card's runs",
      [
        made({ provider: "directml", frames: 120, elapsedSec: 2 }),
        made({ provider: "directml", frames: 60, elapsedSec: 2 }),
      ],
      "ตัดคนออกจากฉากหลัง 2 จุด · 4 วิ · GPU 45 fps",
    ],
  ])("%s", (_case, list, line) => {
    expect(matteSummary(list)).toBe(line);
  });
});
