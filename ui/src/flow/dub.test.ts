import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeModel, type FakeModel } from "../bridge/fakeModel.test-util";
import { FakeShell, forgetDevFlags, uninstallShell } from "../bridge/testing";
import { storyboardFingerprint } from "../lib/dub";
import { newProject, sampleChannel } from "../lib/project";
import type { Clip, FootageItem, Project } from "../lib/project/types";
import type { DubRecord } from "../lib/project/records";
import { memoryBackend, ProjectStore } from "../store";
import { JobBoard } from "./board";
import { createFlowOperations, type FlowOperations } from "./operations";

const channel = sampleChannel();
let model: FakeModel;
let store: ProjectStore;
let board: JobBoard;
let flow: FlowOperations;

// Two sentences with a pause between them: two segments.
const SPOKEN = [
  ["กาแฟ", 0, 0.5],
  ["คั่ว", 0.5, 0.9],
  ["สด", 0.9, 1.4],
  ["ทุก", 2.4, 2.8],
  ["เช้า", 2.8, 3.4],
] as const;

const footage: FootageItem = {
  id: "v1",
  name: "talk.mp4",
  duration: "0:06",
  note: "ถอดเสียงแล้ว · 5 คำ",
  beatTag: { text: "ถอดเสียงแล้ว", tone: "green" },
  media: {
    path: "/p/talk.mp4",
    hash: "h1",
    width: 1080,
    height: 1920,
    durationSec: 6,
    hasAudio: true,
  },
  transcriptStatus: "done",
  transcriptModel: "scribe_v1",
  sourceState: "ok",
};

const clip = (change: Partial<Clip> = {}): Clip => ({
  id: "c1",
  storyOptionId: "o1",
  title: "กาแฟตอนเช้า",
  ratios: ["9:16"],
  scenes: [],
  hookText: "กาแฟดีต้องลอง",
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
  dubs: [{ lang: "en", captions: "dual", track: { path: "/p/dub/en.m4a", placements: [] } }],
  ...change,
});

async function start(
  project: Partial<Project>,
  words: readonly (readonly [string, number, number])[] = SPOKEN,
) {
  model = fakeModel([
    {
      segments: [
        { id: "s1", text: "Fresh coffee" },
        { id: "s2", text: "Mornings" },
        { id: "hook", text: "Try it" },
      ],
    },
  ]);
  const answer = model.shell.answer;
  model.shell.answer = (call) =>
    call.cmd === "media_transcribe"
      ? {
          words: words.map(([text, s, e]) => ({
            text,
            start: s,
            end: e,
            type: "word",
            speaker: null,
          })),
          language: "th",
          duration: 6,
          text: "",
          model: "scribe_v1",
          chunks: 1,
        }
      : call.cmd === "media_speech_energy"
        ? Promise.reject({ code: "unsupported", message: "x" })
        : answer(call);
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  const p = { ...newProject(channel, "p1", "footage", "ทดสอบ"), footage: [footage], ...project };
  map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  board = new JobBoard({ observe: () => undefined });
  flow = createFlowOperations({ board, store, inShell: false });
}

beforeEach(() => localStorage.clear());
afterEach(() => uninstallShell());

const job = () => Object.values(board.getView().jobs)[0]!;

describe("translating a dub", () => {
  it("translates the spoken segments and the headline, and drops the old voice track", async () => {
    await start({ clips: [clip()] });
    await flow.translateDub("p1", "c1", "en");

    expect(job()).toMatchObject({
      kind: "dub",
      status: "done",
      target: "c1:en",
      label: "แปลบท กาแฟตอนเช้า → อังกฤษ",
      message: "แปลแล้ว 2 ท่อน",
    });
    const sent = model.lastUserMessages()[0]!;
    expect(sent).toContain("Target language: English");
    expect(sent).toContain("hook · ");
    const [dub] = store.state.projects[0]!.clips[0]!.dubs as Record<string, unknown>[];
    expect(dub).toMatchObject({
      lang: "en",
      captions: "dual",
      hookText: "Try it",
      segments: [
        { id: "s1", start: 0, end: 1.4, source: "กาแฟคั่วสด", text: "Fresh coffee" },
        { id: "s2", start: 2.4, end: 3.4, text: "Mornings" },
      ],
    });
    expect(typeof dub!.basis).toBe("string");
    expect(dub).not.toHaveProperty("track");
  });

  it.each([
    ["a language it cannot dub", { clips: [clip()] }, "xx", SPOKEN, "ไม่รองรับภาษา xx"],
    [
      "a clip without a storyboard from footage",
      { clips: [clip({ board: undefined })] },
      "en",
      SPOKEN,
      "ยังไม่มี Storyboard จากฟุตเทจจริง",
    ],
    ["a clip nobody speaks in", { clips: [clip()] }, "en", [], "คลิปนี้ไม่มีเสียงพูดให้แปล"],
  ] as const)(
    "refuses %s and leaves the dub alone",
    async (_case, project, lang, words, message) => {
      await start(project as unknown as Partial<Project>, words);
      await flow.translateDub("p1", "c1", lang);
      expect(job()).toMatchObject({ status: "error", error: { message } });
      expect(model.requests()).toHaveLength(0);
      expect(store.state.projects[0]!.clips[0]!.dubs).toEqual(project.clips[0]!.dubs);
    },
  );
});

describe("rendering a dub", () => {
  const plans = clip().board!.plans as {
    ranges: { source: string; start: number; end: number }[];
  }[];
  const translated = (change: Record<string, unknown> = {}) => ({
    lang: "en",
    captions: "off",
    originalGain: 0.06,
    segments: [
      { id: "s1", start: 0, end: 1.4, source: "กาแฟคั่วสด", text: "Fresh coffee", budget: 18 },
      { id: "s2", start: 2.4, end: 3.4, source: "ทุกเช้า", text: "", budget: 12 },
      { id: "s3", start: 4, end: 5.5, source: "ลองดู", text: "Try it", budget: 19 },
    ],
    basis: storyboardFingerprint(plans),
    voice: { provider: "elevenlabs", voiceId: "voice-abcdefghijklmnop", voiceName: "Nok" },
    ...change,
  });
  let shell: FakeShell;
  /** Holds the synthesis of the first line until the test lets it go. */
  let holdVoice: (() => void) | null = null;

  async function startDub(dub: DubRecord, hold = false) {
    forgetDevFlags();
    shell = new FakeShell().install();
    let held = hold;
    shell.answer = async (call) => {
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
        case "voice_synthesize": {
          if (held) {
            held = false;
            await new Promise<void>((resolve) => (holdVoice = resolve));
          }
          return (args.lines as { id: string }[]).map((line) => ({
            id: line.id,
            path: `/cache/${line.id}.mp3`,
            durationSec: 1,
            cached: false,
            alignment: null,
            chargedMc: null,
          }));
        }
        case "media_probe":
          return { duration: 1.2 };
        case "media_build_dub":
          return { outPath: args.outPath, duration: args.totalSec, pieces: 2 };
        case "media_render": {
          const edl = args.edl as { output: { width: number; height: number; fps: number } };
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
    const p = {
      ...newProject(channel, "p1", "footage", "ทดสอบ"),
      footage: [footage],
      clips: [clip({ dubs: [dub] })],
    };
    map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
    store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
    await store.start();
    board = new JobBoard({ cancelCommand: async () => true, observe: () => undefined });
    flow = createFlowOperations({ board, store, inShell: false });
  }

  const calls = <T = unknown>(cmd: string) =>
    shell.calls.filter((call) => call.cmd === cmd).map((call) => call.args as T);
  const storedClip = () => store.state.projects[0]!.clips[0]!;
  const storedDub = () => (storedClip().dubs as Record<string, unknown>[])[0]!;

  it("voices the translated lines, mixes them and renders the cut over the dub track", async () => {
    await startDub(translated());
    await flow.renderClip("p1", "c1", "9:16", "en");

    expect(job()).toMatchObject({
      kind: "render",
      status: "done",
      target: "c1:9:16:en",
      label: "ตัดต่อ กาแฟตอนเช้า (EN) · 9:16",
    });
    // Only the lines with a translation are voiced, each under its own line id.
    const voiced = calls<{ lines: { id: string; text: string }[]; provider: string }>(
      "voice_synthesize",
    );
    expect(voiced.map((c) => c.lines)).toEqual([
      [{ id: "dub-en-s1", text: "Fresh coffee" }],
      [{ id: "dub-en-s3", text: "Try it" }],
    ]);
    expect(voiced[0]!.provider).toBe("elevenlabs");
    const [mix] = calls<{ pieces: { file: string; at: number }[]; totalSec: number }>(
      "media_build_dub",
    );
    expect(mix!.totalSec).toBe(6);
    expect(mix!.pieces.map((piece) => [piece.file, piece.at])).toEqual([
      ["/cache/dub-en-s1.mp3", 0],
      ["/cache/dub-en-s3.mp3", 4],
    ]);
    const [render] = calls<{ edl: { dub?: unknown; ranges: unknown[] }; outPath: string }>(
      "media_render",
    );
    expect(render!.edl.dub).toEqual({
      file: "projects/p1/render/c1/dub_en.wav",
      originalGain: 0.06,
    });
    expect(render!.outPath).toBe("projects/p1/render/c1/c1_9x16_en.mp4");

    // The track and the file belong to the dub; the clip's own renders and versions stay.
    expect(storedDub()).toMatchObject({
      track: { path: "projects/p1/render/c1/dub_en.wav" },
      renders: { "9:16": { outPath: "projects/p1/render/c1/c1_9x16_en.mp4", durationSec: 6 } },
    });
    expect((storedDub().track as { placements: unknown[] }).placements).toHaveLength(2);
    expect(storedClip().renders).toBeUndefined();
    expect(storedClip().versions).toBeUndefined();
    expect(store.state.projects[0]!.status.text).toBe("พร้อมส่งออก");
  });

  it.each([
    ["a dub never translated", { segments: [] }, "ยังไม่ได้แปลบทภาษานี้"],
    ["a storyboard cut again after translating", { basis: "x-1" }, "Storyboard เปลี่ยนหลังจากแปลบท"],
    ["a dub without a voice", { voice: undefined }, "ยังไม่ได้เลือกเสียงพากย์ของภาษานี้"],
    [
      "an ElevenLabs voice for Khmer",
      { lang: "km" },
      "ElevenLabs ยังพากย์ภาษาเขมรไม่ได้ เลือกเสียง Gemini แทน",
    ],
  ])("refuses %s before any voice is made", async (_case, change, message) => {
    const dub = translated(change);
    await startDub(dub);
    await flow.renderClip("p1", "c1", "9:16", dub.lang);
    expect(job()).toMatchObject({ status: "error", error: { message } });
    expect(calls("voice_synthesize")).toHaveLength(0);
    expect(calls("media_render")).toHaveLength(0);
    expect(store.state.projects[0]!.status.text).toBe("ตัดต่อไม่สำเร็จ");
  });

  it("stops between lines when cancelled, and renders nothing", async () => {
    await startDub(translated(), true);
    const running = flow.renderClip("p1", "c1", "9:16", "en");
    await vi.waitFor(() => expect(holdVoice).not.toBeNull());
    // A second press while it runs starts nothing.
    await flow.renderClip("p1", "c1", "9:16", "en");
    expect(Object.keys(board.getView().jobs)).toHaveLength(1);
    board.cancel(job().id);
    holdVoice!();
    await running;
    expect(job().status).toBe("cancelled");
    expect(calls("voice_synthesize")).toHaveLength(1);
    expect(calls("media_build_dub")).toHaveLength(0);
    expect(calls("media_render")).toHaveLength(0);
    expect(storedDub()).not.toHaveProperty("renders");
  });
});
