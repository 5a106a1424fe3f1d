// @vitest-environment node
// The one outcome every render of a size shares: the project's status and step, the job's end
// and summary, and the usage events of the renders that send them.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { pageError } from "../bridge/errors";
import { newProject, sampleChannel } from "../lib/project";
import { memoryBackend, ProjectStore } from "../store";
import { JobBoard } from "./board";
import type { FlowHost } from "./host";
import { renderFailures, startRenderJob } from "./renderJob";

const tracked = vi.hoisted(() => [] as [string, Record<string, unknown>][]);
vi.mock("../lib/analytics", () => ({
  track: (name: string, params: Record<string, unknown>) => tracked.push([name, params]),
}));

const result = {
  outPath: "/p/render/c1/9x16.mp4",
  duration: 6.04,
  expectedDuration: 6,
  introDuration: 0,
  width: 1080,
  height: 1920,
  size: 600_000,
  fps: 30,
  bitRate: 800_000,
  videoCodec: "hevc",
};

let host: FlowHost;

beforeEach(async () => {
  tracked.length = 0;
  const channel = sampleChannel();
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  const project = { ...newProject(channel, "p1", "footage", "ทดสอบ"), step: 3 };
  map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: project }));
  const store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  const board = new JobBoard({ cancelCommand: async () => undefined, observe: () => undefined });
  host = { board, store, inShell: false };
});

const project = () => host.store.state.projects[0]!;
const jobOf = (id: string) => host.board.getView().jobs[id]!;

describe("render job outcome", () => {
  it.each([
    ["a render that reports usage", true],
    ["a render that does not", false],
  ])("shows the running status, then stores the record and marks %s ready", (_name, usage) => {
    const job = startRenderJob(host, {
      projectId: "p1",
      label: "คลิป",
      target: "c1:9:16",
      phase: "captions",
      status: "กำลังทำ",
      usage,
    });
    expect(project().status).toEqual({ text: "กำลังทำ", tone: "cyan" });
    job.planned({ width: 1080, height: 1920, fps: 30, codec: "h264" });
    job.succeed(result, (p) => ({ ...p, title: "ทำแล้ว" }), ["สามบรรทัด", "", "0:06"]);

    expect(project()).toMatchObject({
      title: "ทำแล้ว",
      status: { text: "พร้อมส่งออก", tone: "green" },
      step: 6,
    });
    expect(jobOf(job.jobId)).toMatchObject({ status: "done", message: "สามบรรทัด · 0:06" });
    expect(tracked).toEqual(
      usage
        ? [
            ["render_start", { resolution: "1080p", fps: 30, codec: "h264" }],
            ["render_success", { duration_s: 6, resolution: "1080p", fps: 30, codec: "hevc" }],
          ]
        : [],
    );
  });

  it.each([
    ["a failure", pageError("quality", "ตัดไม่ได้"), false, "ตัดต่อไม่สำเร็จ", "red"],
    ["a cancel", pageError("cancelled", "ยกเลิก"), true, "ยกเลิกการตัดต่อ", "plain"],
  ])(
    "ends %s with its status, reporting only a real failure",
    (_name, error, cancel, text, tone) => {
      const job = startRenderJob(host, {
        projectId: "p1",
        label: "คลิป",
        target: "c1:9:16",
        phase: "captions",
        status: "กำลังทำ",
        usage: true,
      });
      job.fail(error);
      expect(project().status).toEqual({ text, tone });
      expect(project().step).toBe(3);
      expect(jobOf(job.jobId).status).not.toBe("running");
      expect(tracked.map(([name]) => name)).toEqual(cancel ? [] : ["render_fail"]);
      if (!cancel) {
        expect(tracked[0]![1]).toMatchObject({ resolution: "other", error_code: "quality" });
      }
    },
  );

  it("keeps a failure's reason with the project until that size renders again", () => {
    const start = {
      projectId: "p1",
      label: "คลิป",
      target: "c1:9:16",
      phase: "captions",
      status: "กำลังทำ",
      usage: false,
    };
    const failed = startRenderJob(host, start);
    failed.fail(pageError("quality", "คลิปยาวเกิน", { hint: "ย่อบทก่อน", detail: "ffmpeg 1" }));
    expect(renderFailures(project())).toEqual([
      {
        id: failed.jobId,
        label: "คลิป",
        target: "c1:9:16",
        error: pageError("quality", "คลิปยาวเกิน", { hint: "ย่อบทก่อน" }),
      },
    ]);
    // A cancel is no failure to keep; the next render of the size drops the kept one.
    startRenderJob(host, { ...start, target: "c1:1:1" }).fail(pageError("cancelled", "ยกเลิก"));
    expect(renderFailures(project()).map((f) => f.target)).toEqual(["c1:9:16"]);
    startRenderJob(host, start);
    expect(renderFailures(project())).toEqual([]);
  });
});
