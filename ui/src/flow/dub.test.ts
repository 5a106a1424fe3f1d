import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { fakeModel, type FakeModel } from "../bridge/fakeModel.test-util";
import { uninstallShell } from "../bridge/testing";
import { newProject, sampleChannel } from "../lib/project";
import type { Clip, FootageItem, Project } from "../lib/project/types";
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
