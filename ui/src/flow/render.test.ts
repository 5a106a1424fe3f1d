// A footage clip's render with speakers cut out in front of its b-roll, against a scripted shell:
// the cut-outs are made first under the render's job with the render's options, their progress
// fills their own band of the bar, a cancel stops them and renders nothing, a failed one fails
// the render with its message, and the summary tells how they were made.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell, forgetDevFlags, uninstallShell, type RecordedCall } from "../bridge/testing";
import { newProject, sampleChannel } from "../lib/project";
import type { Clip, FootageItem } from "../lib/project/types";
import { memoryBackend, ProjectStore } from "../store";
import { JobBoard } from "./board";
import { createFlowOperations, type FlowOperations } from "./operations";

const channel = sampleChannel();

const footage: FootageItem = {
  id: "v1",
  name: "talk.mp4",
  duration: "0:06",
  note: "",
  beatTag: { text: "", tone: "plain" },
  media: {
    path: "/p/talk.mp4",
    hash: "h1",
    width: 1080,
    height: 1920,
    durationSec: 6,
    hasAudio: true,
  },
  transcriptStatus: "paused",
  sourceState: "ok",
};

const cutOut = (id: string, offsetSec: number) => ({
  id,
  sceneId: "s1",
  keyword: "",
  query: "coffee",
  offsetSec,
  durationSec: 1.5,
  zoom: 1.15,
  matte: true,
  asset: {
    kind: "stock",
    path: `/p/broll/${id}.mp4`,
    relPath: `broll/${id}.mp4`,
    label: id,
    durationSec: 4,
  },
});

const clip: Clip = {
  id: "c1",
  storyOptionId: "o1",
  title: "กาแฟตอนเช้า",
  ratios: ["9:16"],
  scenes: [],
  board: {
    scenes: [],
    plans: [
      {
        sceneId: "s1",
        beat: "HOOK",
        ranges: [{ source: "v1", start: 0, end: 6 }],
        outStart: 0,
        outEnd: 6,
        highlights: [],
        brollSlots: [],
      },
    ],
    totalSec: 6,
    warnings: [],
  },
  broll: [cutOut("b1", 0.5), cutOut("b2", 3)],
};

type MatteAnswer = (call: RecordedCall, index: number) => unknown;

let shell: FakeShell;
let store: ProjectStore;
let board: JobBoard;
let flow: FlowOperations;
let cancels: string[];

/** Sends a progress event to every subscription the page holds, as the back end would. */
function emit(payload: { jobId: string; phase: string; pct: number; message?: string }) {
  for (const call of shell.calls) {
    const args = call.args as { event?: string; handler?: number };
    if (call.cmd === "plugin:event|listen" && args.event === "media://progress")
      shell.call(args.handler!, { event: "media://progress", id: 0, payload });
  }
}

async function start(matte: MatteAnswer) {
  forgetDevFlags();
  shell = new FakeShell().install();
  let mattes = 0;
  shell.answer = (call) => {
    const args = call.args as Record<string, unknown>;
    switch (call.cmd) {
      case "files_dev_flags":
        return { fixtures: false, stubLlm: false };
      case "files_ensure_dir":
        return `${args.projectDir}/${args.relPath}`;
      case "media_engine_info":
        return {
          ffmpeg: { path: "/usr/bin/ffmpeg", source: "path" },
          ffprobe: { path: "/usr/bin/ffprobe", source: "path" },
          version: "7.1",
          hasZscale: false,
          hasLibx264: true,
          hasLibx265: false,
        };
      case "matte_segment":
        return matte(call, mattes++);
      case "media_render": {
        const edl = args.edl as { output: { width: number; height: number } };
        return {
          outPath: args.outPath,
          duration: 6,
          expectedDuration: 6,
          introDuration: 0,
          width: edl.output.width,
          height: edl.output.height,
          size: 600_000,
          fps: 30,
          bitRate: 800_000,
          videoCodec: "h264",
        };
      }
      case "font_lib_installed":
        return [];
      case "files_write_png":
        return `${args.projectDir}/${args.relPath}`;
      default:
        return null;
    }
  };
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  const project = {
    ...newProject(channel, "p1", "footage", "ทดสอบ"),
    footage: [footage],
    clips: [clip],
  };
  map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: project }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  cancels = [];
  board = new JobBoard({
    cancelCommand: async (id) => cancels.push(id),
    observe: () => undefined,
  });
  flow = createFlowOperations({ board, store, inShell: false });
}

const segmentReply = (args: Record<string, unknown>, cached = false) => ({
  path: `/p/matte/${String(args.start)}.mov`,
  relPath: `matte/${String(args.start)}.mov`,
  key: `k${String(args.start)}`,
  cached,
  width: 1080,
  height: 1920,
  fps: 30,
  frames: 45,
  start: args.start,
  end: args.end,
  downsampleRatio: 0.25,
  provider: "cpu",
  precision: "fp32",
  gpuNodes: null,
  cpuNodes: null,
  hwaccel: null,
  inferFps: 20,
  speedFps: 15,
  elapsedSec: 3,
});

const job = () => Object.values(board.getView().jobs)[0]!;
const commands = () => shell.calls.map((c) => c.cmd).filter((c) => /^(matte|media_render)/.test(c));
const calls = (cmd: string) =>
  shell.calls.filter((c) => c.cmd === cmd).map((c) => c.args as Record<string, unknown>);

// jsdom draws nothing: the hook and logo pictures come out empty.
beforeEach(() => {
  localStorage.clear();
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
  vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockReturnValue("data:,");
});
afterEach(() => {
  vi.restoreAllMocks();
  uninstallShell();
});

describe("a render with cut-out speakers", () => {
  it("makes each cut-out first, under the render's job, in its band of the bar", async () => {
    const seen: { pct: number; phase?: string; message?: string }[] = [];
    await start((call, index) => {
      const args = call.args as Record<string, unknown>;
      emit({ jobId: String(args.jobId), phase: "matte", pct: 50 });
      const { pct, phase, message } = job();
      seen.push({ pct, phase, message });
      return segmentReply(args, index === 1);
    });
    await flow.renderClip("p1", "c1", "9:16");

    expect(job()).toMatchObject({ kind: "render", status: "done" });
    expect(commands()).toEqual(["matte_segment", "matte_segment", "media_render"]);
    const [first, second] = calls("matte_segment");
    const [render] = calls("media_render");
    // The render's own id, so a cancel reaches it; the range the list names.
    expect(first).toMatchObject({ jobId: job().id, sourcePath: "/p/talk.mp4", options: {} });
    expect(second!.jobId).toBe(job().id);
    const overlays = (render!.edl as { overlays: { matteOf?: unknown }[] }).overlays;
    expect(overlays.flatMap((o) => (o.matteOf ? [o.matteOf] : []))).toEqual([
      { source: "v1", start: first!.start, end: first!.end },
      { source: "v1", start: second!.start, end: second!.end },
    ]);
    expect(seen).toEqual([
      { pct: 16, phase: "matte", message: "ตัดคนออกจากฉากหลัง 1/2" },
      { pct: 32, phase: "matte", message: "ตัดคนออกจากฉากหลัง 2/2" },
    ]);
    expect(job().phases).toEqual(["captions", "matte", "done"]);
    expect(job().message).toContain("ตัดคนออกจากฉากหลัง 2 จุด · 3 วิ · CPU");
  });

  it("takes the render's events past the band once the cut-outs are made", async () => {
    let renderSeen = 0;
    await start((call) => segmentReply(call.args as Record<string, unknown>));
    const answer = shell.answer;
    shell.answer = (call) => {
      if (call.cmd === "media_render") {
        emit({ jobId: job().id, phase: "matte", pct: 50 });
        renderSeen = job().pct;
      }
      return answer(call);
    };
    await flow.renderClip("p1", "c1", "9:16");
    // Half of the render is half of what the cut-outs left; its cut-out pass shows as composing.
    expect(renderSeen).toBe(70);
    expect(job().phases).toEqual(["captions", "matte", "compose", "done"]);
  });

  it("stops with a cancel while a cut-out is made, and renders nothing", async () => {
    let release: (() => void) | null = null;
    await start(
      () =>
        new Promise((_resolve, reject) => {
          release = () => reject({ code: "cancelled", message: "ยกเลิกแล้ว" });
        }),
    );
    const running = flow.renderClip("p1", "c1", "9:16");
    await vi.waitFor(() => expect(release).not.toBeNull());
    board.cancel(job().id);
    expect(cancels).toEqual([job().id]);
    // A cut-out that registered after the cancel went out hears it again at its first report.
    emit({ jobId: job().id, phase: "download", pct: 0 });
    expect(cancels).toEqual([job().id, job().id]);
    release!();
    await running;
    expect(job().status).toBe("cancelled");
    expect(commands()).toEqual(["matte_segment"]);
    expect(store.state.projects[0]!.status.text).toBe("ยกเลิกการตัดต่อ");
    expect(store.state.projects[0]!.clips[0]!.renders).toBeUndefined();
  });

  it("fails with the cut-out's message and renders nothing", async () => {
    await start(() =>
      Promise.reject({ code: "matte_failed", message: "ตัดพื้นหลังไม่สำเร็จ", hint: "ลองใหม่" }),
    );
    await flow.renderClip("p1", "c1", "9:16");
    expect(job()).toMatchObject({
      status: "error",
      error: {
        code: "matte_failed",
        message: "ตัดคนออกจากฉากหลังจุดที่ 1/2 ไม่สำเร็จ: ตัดพื้นหลังไม่สำเร็จ",
        hint: "ลองใหม่",
      },
    });
    expect(commands()).toEqual(["matte_segment"]);
    expect(store.state.projects[0]!.status.text).toBe("ตัดต่อไม่สำเร็จ");
  });
});
