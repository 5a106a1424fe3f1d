// The cut tools as the flow offers them: the AI trim as a `trim` job on the board that lands as
// one labelled step, and a cancelled smoothing that ends `cancelled` and leaves the clip alone.
import { afterEach, describe, expect, it } from "vitest";
import { fakeModel } from "../bridge/fakeModel.test-util";
import { uninstallShell } from "../bridge/testing";
import { talk } from "../lib/cut/testFixtures";
import { newProject, sampleChannel } from "../lib/project";
import type { Clip, FootageItem, Project, Word } from "../lib/project/types";
import { buildPhrases } from "../lib/thai/phrases";
import { memoryBackend, ProjectStore } from "../store";
import { JobBoard } from "./board";
import { createFlowOperations, type FlowOperations } from "./operations";

const channel = sampleChannel();
let store: ProjectStore;
let board: JobBoard;
let flow: FlowOperations;

const clipNow = (): Clip => store.state.projects[0]!.clips[0]!;
const steps = () => store.state.history.p1?.undo.map((step) => step.label) ?? [];

const footage: FootageItem = {
  id: "v1",
  name: "talk.mp4",
  duration: "0:10",
  note: "",
  beatTag: { text: "", tone: "plain" },
  media: {
    path: "/p/t.mp4",
    hash: "h1",
    width: 1080,
    height: 1920,
    durationSec: 10,
    hasAudio: true,
  },
  transcriptStatus: "done",
  sourceState: "ok",
} as FootageItem;

/** A clip of two scenes over `words`, the hook keeping the first sentence. */
async function start(words: Word[], tightness: Clip["tightness"]) {
  const ids = buildPhrases(words, "v1").map((p) => p.id);
  const clip = {
    id: "c1",
    storyOptionId: "o1",
    title: "กาแฟ",
    ratios: ["9:16"],
    scenes: [],
    tightness,
    board: {
      scenes: [
        { id: "sc1", beat: "HOOK", kind: "hook", keepPhraseIds: ids.slice(0, 1) },
        { id: "sc2", beat: "POINT", kind: "point", keepPhraseIds: ids.slice(1) },
      ],
      plans: [],
      totalSec: 0,
    },
  } as unknown as Clip;
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  const p: Project = {
    ...newProject(channel, "p1", "footage", "ร้าน"),
    footage: [footage],
    clips: [clip],
  };
  map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: true, storage: null });
  await store.start();
  board = new JobBoard({ observe: () => undefined, cancelCommand: async () => undefined });
  flow = createFlowOperations({ board, store, inShell: false });
  return ids;
}

/** The fake model, with the footage's stored transcript answered as the back end does. */
function model(words: Word[], replies: Parameters<typeof fakeModel>[0]) {
  const fake = fakeModel(replies);
  const answer = fake.shell.answer;
  fake.shell.answer = (call) =>
    call.cmd === "media_transcribe"
      ? {
          words: words.map((x) => ({ ...x, type: "word", speaker: null })),
          language: "th",
          duration: 10,
          text: "",
          model: "scribe_v1",
          chunks: 1,
        }
      : answer(call);
  return fake;
}

afterEach(() => uninstallShell());

describe("the flow's cut tools", () => {
  it("trims with AI as a trim job and keeps the dropped sentence as one labelled step", async () => {
    const words = talk([
      ["วันนี้", "มา", "ชิม", "กาแฟ"],
      ["ร้าน", "นี้", "เปิด", "ใหม่"],
      ["ราคา", "ไม่", "แพง", "เลย"],
    ]);
    const ids = await start(words, { level: 2 });
    model(words, [{ drop: [{ phraseId: ids[1], reason: "ไม่จำเป็น" }], reply: "ตัดหนึ่งประโยคครับ" }]);

    await flow.tightness.trim("p1", "c1", 5);

    const jobs = Object.values(board.getView().jobs);
    expect(jobs.map((j) => [j.kind, j.label, j.status, j.message])).toEqual([
      ["trim", "AI ตัดให้สั้นลง · กาแฟ", "done", "ตัดหนึ่งประโยคครับ"],
    ]);
    const { tightness, board: cut } = clipNow();
    expect(tightness).toMatchObject({ level: 5, trim: { targetSec: 5 } });
    expect(tightness?.trim?.dropped.map((d) => d.phraseId)).toEqual([ids[1]]);
    // Re-planned without the sentence: the second scene plays only the third one.
    const sc2 = (cut?.plans as { sceneId: string; ranges: { start: number }[] }[]).find(
      (plan) => plan.sceneId === "sc2",
    );
    expect(sc2?.ranges[0]?.start).toBeGreaterThan(words[8]!.start - 0.3);
    expect(steps()).toEqual(["AI ตัดให้สั้นลงแล้ว"]);
  });

  it.each([
    ["a project that is gone", "p9", "c1", "ไม่พบโปรเจกต์นี้"],
    ["a clip that is gone", "p1", "c9", "ไม่พบคลิปนี้ในโปรเจกต์"],
  ])("refuses %s and starts no job", async (_case, projectId, clipId, message) => {
    await start(talk([["วันนี้", "มา", "ชิม", "กาแฟ"]]), { level: 2 });
    await expect(flow.tightness.trim(projectId, clipId, 5)).rejects.toMatchObject({
      code: "not_found",
      message,
    });
    expect(board.getView().jobs).toEqual({});
  });

  it("ends a cancelled smoothing cancelled and leaves the clip as it was", async () => {
    const words = talk([
      ["คือ", "ร้าน", "นี้", "แบบ", "อร่อย", "มาก"],
      ["แล้ว", "เจอ", "กัน", "ครับ"],
    ]);
    await start(words, { level: 3 });
    let asked: () => void = () => undefined;
    const askedNow = new Promise<void>((resolve) => (asked = resolve));
    let release: () => void = () => undefined;
    model(words, [
      () => {
        asked();
        return new Promise<string>(
          (resolve) =>
            (release = () => resolve(JSON.stringify({ drop: [{ id: "c1" }], reply: "ตัดครับ" }))),
        );
      },
    ]);
    const before = clipNow().tightness;

    const smoothing = flow.tightness.smooth("p1", "c1");
    await askedNow;
    const [job] = Object.values(board.getView().jobs);
    expect(job).toMatchObject({ kind: "smooth", label: "AI ตัดให้ลื่น · กาแฟ", status: "running" });
    board.cancel(job!.id);
    release();

    await expect(smoothing).rejects.toMatchObject({ code: "cancelled" });
    expect(board.getView().jobs[job!.id]?.status).toBe("cancelled");
    expect(clipNow().tightness).toEqual(before);
    expect(steps()).toEqual([]);
  });
});
