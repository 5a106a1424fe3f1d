import { afterEach, describe, expect, it } from "vitest";
import { FakeShell, type RecordedCall, uninstallShell } from "../bridge/testing";
import { newProject, sampleChannel } from "../lib/project";
import type { Clip, FootageItem, Project } from "../lib/project/types";
import { versionSettings } from "../lib/revise";
import { memoryBackend, ProjectStore } from "../store";
import { JobBoard } from "./board";
import { createFlowOperations, type FlowOperations } from "./operations";

const channel = {
  ...sampleChannel(),
  voice: { ...sampleChannel().voice, voiceId: "EXAVITQu4vr4xnSDxMaL", provider: "elevenlabs" },
};
const V1 = "/p/one/render/clip-1/v1/clip-1_9x16.mp4";

/** A clip whose render of version 1 was kept before a second render started. */
const keptClip = (): Clip => {
  const clip = keptClipWithout();
  (clip.versions![0] as { settings: unknown }).settings = versionSettings(clip);
  return clip;
};

const keptClipWithout = (): Clip => ({
  id: "clip-1",
  storyOptionId: "o1",
  title: "กาแฟ",
  ratios: ["9:16"],
  scenes: [],
  renders: {
    "9:16": { outPath: V1, durationSec: 5, width: 1080, height: 1920, size: 9, captions: 0 },
  },
  versions: [
    {
      n: 1,
      keptAt: 1,
      renders: {
        "9:16": { outPath: V1, durationSec: 5, width: 1080, height: 1920, size: 9, captions: 0 },
      },
      settings: {},
    },
  ],
  renderVersion: 2,
});

const runningItem: FootageItem = {
  id: "v1",
  name: "talk.mp4",
  duration: "0:12",
  note: "กำลังถอดเสียง 40%",
  beatTag: { text: "กำลังถอด…", tone: "cyan" },
  media: { path: "/p/talk.mp4", hash: "h1", width: 1, height: 1, durationSec: 12, hasAudio: true },
  transcriptStatus: "running",
  transcriptJob: "transcribe-abc",
  sourceState: "ok",
} as FootageItem;

interface Setup {
  /** The jobs the back end runs, as media_jobs_running lists them. */
  running: { jobId: string; phase: string | null; pct: number }[];
  project: Partial<Project>;
  /** media_probe's answer for the render's file; none when it was never written. */
  written?: boolean;
}

let shell: FakeShell;
let store: ProjectStore;
let board: JobBoard;
let flow: FlowOperations;
let backEnd: Setup["running"];

const project = (): Project => store.state.projects.find((p) => p.id === "p1")!;
const calls = (cmd: string): RecordedCall[] => shell.calls.filter((call) => call.cmd === cmd);
const tick = () => new Promise((resolve) => setTimeout(resolve, 0));
async function until(check: () => boolean, tries = 2000) {
  for (let i = 0; i < tries && !check(); i += 1) await tick();
  expect(check()).toBe(true);
}

async function open(setup: Setup) {
  backEnd = setup.running;
  shell = new FakeShell({
    answer: (call) => {
      switch (call.cmd) {
        case "plugin:event|listen":
          return 1;
        case "media_jobs_running":
          return backEnd;
        case "media_cancel": {
          const id = (call.args as { jobId: string }).jobId;
          backEnd = backEnd.filter((job) => job.jobId !== id);
          return true;
        }
        case "media_probe":
          if (!setup.written) throw { code: "not_found", message: "ไม่พบไฟล์" };
          return {
            path: (call.args as { path: string }).path,
            duration: 4.9,
            width: 1080,
            height: 1920,
            codedWidth: 1080,
            codedHeight: 1920,
            sar: [1, 1],
            rotation: 0,
            orientation: "portrait",
            fps: 30,
            hasVideo: true,
            hasAudio: true,
            videoCodec: "h264",
            audioCodec: "aac",
            pixFmt: "yuv420p",
            colorTransfer: null,
            colorSpace: null,
            colorRange: null,
            hdr: false,
            audioSampleRate: 48000,
            audioChannels: 2,
            formatName: "mov",
            size: 1234,
            bitRate: null,
          };
        case "media_check_sources":
          return [];
        case "media_transcribe":
          return new Promise(() => undefined);
        case "voice_synthesize": {
          // The back end's voice cache answers the line the gone page's call had voiced.
          const { lines } = call.args as { lines: { id: string }[] };
          return lines.map((line) => ({
            id: line.id,
            path: `/p/one/voice/${line.id}.mp3`,
            durationSec: 1.2,
            cached: true,
            alignment: null,
            chargedMc: null,
          }));
        }
        default:
          return null;
      }
    },
  }).install();
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  const p = { ...newProject(channel, "p1", "footage", "ทดสอบ"), ...setup.project };
  map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  const backend = { ...memoryBackend(map), projectDir: async () => "/p/one" };
  store = new ProjectStore({ backend, inShell: false, storage: null });
  await store.start();
  board = new JobBoard({ observe: () => undefined });
  flow = createFlowOperations({ board, store, inShell: true });
  await flow.openProject("p1");
}

afterEach(() => uninstallShell());

const mark = { id: "render-abc", label: "ตัดต่อ กาแฟ · 9:16", target: "clip-1:9:16", startedAt: 1 };
const pending = {
  clipId: "clip-1",
  ratio: "9:16" as const,
  outPath: "/p/one/render/clip-1/clip-1_9x16.mp4",
  record: { captions: 3, settingsKey: "1080x1920@30/standard/h264", finishKey: "{}" },
};

describe("opening a project whose last page left a render", () => {
  it("shows a render that no longer runs and wrote nothing as interrupted, back on the kept version", async () => {
    await open({
      running: [],
      project: {
        status: { text: "กำลังตัดต่อ", tone: "cyan" },
        clips: [keptClip()],
        renderJobs: [{ ...mark, pending }],
      },
    });
    expect(project().status).toEqual({ text: "ตัดต่อไม่เสร็จ เพราะปิดแอประหว่างทำ", tone: "red" });
    expect(project().renderJobs).toBeUndefined();
    const clip = project().clips[0]!;
    expect([clip.renderVersion, clip.versions, clip.renders?.["9:16"]?.outPath]).toEqual([
      1,
      [],
      V1,
    ]);
    // The render step shows the failed job with its retry, and the file that is still there.
    const job = board.getView().jobs["render-abc"]!;
    expect(job.error?.hint).toBe('กด "ลองใหม่" เพื่อตัดต่ออีกครั้ง ไฟล์ที่ตัดเสร็จครั้งก่อนยังอยู่');
    expect([job.kind, job.target, job.status, job.error?.code]).toEqual([
      "render",
      "clip-1:9:16",
      "error",
      "interrupted",
    ]);
  });

  it("puts a clip a revision changed back on its last finished version, with that version's settings", async () => {
    const kept = keptClip();
    // The revision kept version 1, changed the title and cleared the renders; its render was
    // under way when the app closed.
    const revised: Clip = { ...kept, title: "กาแฟ (แก้ตามที่ขอ)", renders: {}, revisedFrom: 1 };
    await open({
      running: [],
      project: {
        status: { text: "กำลังตัดต่อ", tone: "cyan" },
        clips: [revised],
        renderJobs: [{ ...mark, pending }],
      },
    });
    const clip = project().clips[0]!;
    expect([
      clip.title,
      clip.renderVersion,
      clip.versions,
      clip.renders?.["9:16"]?.outPath,
    ]).toEqual(["กาแฟ", 1, [], V1]);
    expect("revisedFrom" in clip).toBe(false);
    expect(board.getView().jobs["render-abc"]!.error?.hint).toBe(
      'กด "ลองใหม่" เพื่อตัดต่ออีกครั้ง ไฟล์ที่ตัดเสร็จครั้งก่อนยังอยู่',
    );
  });

  it("says the earlier file is still there only when the size has one", async () => {
    const first = { ...keptClip(), renders: undefined, versions: [], renderVersion: undefined };
    await open({
      running: [],
      project: {
        status: { text: "กำลังตัดต่อ", tone: "cyan" },
        clips: [first],
        renderJobs: [{ ...mark, pending }],
      },
    });
    expect(board.getView().jobs["render-abc"]!.error?.hint).toBe('กด "ลองใหม่" เพื่อตัดต่ออีกครั้ง');
  });

  it("shows again the reason of a render that failed before the restart", async () => {
    const error = { code: "quality", message: "คลิปยาวเกิน", hint: "ย่อบทก่อน", status: 0 };
    await open({
      running: [],
      project: {
        status: { text: "ตัดต่อไม่สำเร็จ", tone: "red" },
        clips: [keptClip()],
        renderFailures: [
          { id: "render-old", label: "ตัดต่อ กาแฟ · 9:16", target: "clip-1:9:16", error },
        ],
      },
    });
    const job = board.getView().jobs["render-old"]!;
    expect([job.kind, job.target, job.status]).toEqual(["render", "clip-1:9:16", "error"]);
    expect(job.error).toMatchObject({ code: "quality", message: "คลิปยาวเกิน", hint: "ย่อบทก่อน" });
  });

  it("records the file of a render that ended while no page followed it", async () => {
    await open({
      running: [],
      written: true,
      project: { clips: [keptClip()], renderJobs: [{ ...mark, pending }] },
    });
    const record = project().clips[0]!.renders!["9:16"]!;
    expect(record).toMatchObject({
      outPath: pending.outPath,
      durationSec: 4.9,
      width: 1080,
      height: 1920,
      size: 1234,
      captions: 3,
      settingsKey: pending.record.settingsKey,
    });
    expect(project().status.text).toBe("พร้อมส่งออก");
    expect(project().renderJobs).toBeUndefined();
  });

  it("follows a render the back end still runs, and a cancel reaches it", async () => {
    await open({
      running: [{ jobId: "render-abc", phase: "compose", pct: 42 }],
      project: { clips: [keptClip()], renderJobs: [{ ...mark, pending }] },
    });
    const job = () => board.getView().jobs["render-abc"]!;
    expect([job().status, job().phase, job().pct]).toEqual(["running", "compose", 42]);
    board.cancel("render-abc");
    await until(() => job().status !== "running");
    expect(calls("media_cancel")).toHaveLength(1);
    expect(job().status).toBe("cancelled");
    expect(project().status.text).toBe("ยกเลิกการตัดต่อ");
    expect(project().clips[0]!.renderVersion).toBe(1);
  });

  it("reads a status left saying a render runs, with no render named, as interrupted", async () => {
    await open({
      running: [],
      project: { status: { text: "กำลังตัดต่อ", tone: "cyan" }, clips: [keptClip()] },
    });
    expect(project().status.text).toBe("ตัดต่อไม่เสร็จ เพราะปิดแอประหว่างทำ");
    expect(project().clips[0]!.renderVersion).toBe(1);
  });
});

describe("opening a project whose last page left a transcription", () => {
  it("follows the one the back end still runs instead of starting a second", async () => {
    await open({
      running: [{ jobId: "transcribe-abc", phase: "transcribe", pct: 40 }],
      project: { footage: [runningItem] },
    });
    const job = () => board.getView().jobs["transcribe-abc"]!;
    expect([job().status, job().target]).toEqual(["running", "v1"]);
    expect(project().footage[0]!.transcriptStatus).toBe("running");
    expect(calls("media_transcribe")).toHaveLength(0);
    // Skipping the item cancels the job it follows.
    await flow.skipTranscription("p1", "v1");
    await until(() => project().footage[0]!.transcriptStatus === "paused");
    expect(calls("media_cancel").map((c) => (c.args as { jobId: string }).jobId)).toEqual([
      "transcribe-abc",
    ]);
    expect(calls("media_transcribe")).toHaveLength(0);
    expect(project().footage[0]!.transcriptJob).toBeUndefined();
  });

  it("queues again one whose job no longer runs", async () => {
    await open({ running: [], project: { footage: [runningItem] } });
    await until(() => calls("media_transcribe").length === 1);
    expect(project().footage[0]!.transcriptStatus).toBe("running");
    expect(project().footage[0]!.transcriptJob).not.toBe("transcribe-abc");
  });
});

describe("opening a project whose last page left a voicing", () => {
  const voClip = (): Clip => ({
    id: "clip-vo",
    storyOptionId: "voiceover",
    title: "กาแฟ",
    ratios: ["9:16"],
    scenes: [],
    voiceover: {
      scenes: [
        { id: "a", beat: "HOOK", text: "กาแฟหอมทุกเช้า" },
        { id: "b", beat: "CLOSER", text: "มาชิมได้ทุกวัน" },
      ],
      gapSec: 0.25,
      tailSec: 0.6,
      warnings: [],
      createdAt: 1,
    },
  });
  const left = { voiceJobs: [{ id: "voice-abc", clipId: "clip-vo" }], clips: [voClip()] };

  it("shows one the back end no longer runs as interrupted", async () => {
    await open({ running: [], project: left });
    const job = board.getView().jobs["voice-abc"]!;
    expect([job.kind, job.target, job.status]).toEqual(["voice", "clip-vo", "error"]);
    expect(job.error?.message).toBe("สร้างเสียงพากย์ไม่เสร็จ เพราะปิดแอประหว่างทำ");
    expect(project().voiceJobs).toBeUndefined();
    expect(calls("voice_synthesize")).toHaveLength(0);
  });

  it("follows one the back end still runs, then voices the lines it did not store", async () => {
    await open({ running: [{ jobId: "voice-abc", phase: "voice", pct: 50 }], project: left });
    const job = () => board.getView().jobs["voice-abc"]!;
    expect([job().kind, job().status, job().pct]).toEqual(["voice", "running", 50]);
    expect(calls("voice_synthesize")).toHaveLength(0);
    backEnd = [];
    await until(() => job().status === "done");
    await until(() =>
      (project().clips[0]!.voiceover!.scenes ?? []).every((scene) => scene.voice?.path),
    );
    expect(calls("voice_synthesize")).toHaveLength(2);
    expect(project().voiceJobs).toBeUndefined();
  });
});
