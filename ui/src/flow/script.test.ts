import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { fakeModel } from "../bridge/fakeModel.test-util";
import { uninstallShell } from "../bridge/testing";
import { newProject, sampleChannel } from "../lib/project";
import type { Project } from "../lib/project/types";
import { memoryBackend, ProjectStore } from "../store";
import { JobBoard } from "./board";
import { createFlowOperations, type FlowOperations } from "./operations";

const channel = sampleChannel();
let store: ProjectStore;
let board: JobBoard;
let flow: FlowOperations;
const project = (): Project => store.state.projects.find((p) => p.id === "p1")!;

async function start(change: Partial<Project>) {
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  const p = { ...newProject(channel, "p1", "script", "โปรเจกต์ใหม่"), ...change };
  map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: true, storage: null });
  await store.start();
  board = new JobBoard({ observe: () => undefined });
  flow = createFlowOperations({ board, store, inShell: false });
}

beforeEach(() => undefined);
afterEach(() => uninstallShell());

const beats = [
  { id: "b1", kind: "hook", label: "HOOK", durationSec: 5 },
  { id: "b2", kind: "point", label: "เนื้อหา", durationSec: 25 },
];

describe("writing the script", () => {
  it("refuses without a structure", async () => {
    await start({ templateId: "custom", beats: [], script: [] });
    await expect(flow.writeScript("p1")).rejects.toMatchObject({
      code: "invalid_request",
      message: "ยังไม่มีโครงเรื่อง",
    });
    expect(board.getView().jobs).toEqual({});
  });

  it("lands the written script as one undo step with the title and status", async () => {
    await start({ templateId: "custom", beats, script: [] });
    fakeModel([
      {
        title: "กาแฟแก้วแรก",
        hookType: "question",
        beats: [
          {
            beatId: "b1",
            text: "เคยสงสัยไหมว่าทำไมกาแฟแก้วแรกอร่อยที่สุด",
            onScreenText: "แก้วแรก",
            broll: "",
          },
          { beatId: "b2", text: "เพราะเมล็ดคั่วใหม่ทุกเช้าครับ", onScreenText: "", broll: "" },
        ],
      },
    ]);
    await flow.writeScript("p1");
    const jobs = Object.values(board.getView().jobs);
    expect(jobs.map((job) => [job.kind, job.status])).toEqual([["script", "done"]]);
    expect(project().script.map((line) => line.text)).toEqual([
      "เคยสงสัยไหมว่าทำไมกาแฟแก้วแรกอร่อยที่สุด",
      "เพราะเมล็ดคั่วใหม่ทุกเช้าครับ",
    ]);
    expect(project().title).toBe("กาแฟแก้วแรก");
    expect(project().status).toEqual({ text: "สคริปต์พร้อมแล้ว", tone: "blue" });
    expect(store.state.history.p1?.undo.map((step) => step.label)).toEqual(["AI เขียนสคริปต์แล้ว"]);
    expect(board.getView().scriptDrafts).toEqual({});
  });

  it("keeps the old script when the job is cancelled, and ends cancelled", async () => {
    await start({
      templateId: "custom",
      beats,
      script: [{ beatId: "b1", tag: "", tone: "plain", text: "เดิม" }],
    });
    let release: () => void = () => undefined;
    fakeModel([() => new Promise<string>((resolve) => (release = () => resolve("{}")))]);
    const writing = flow.writeScript("p1");
    await new Promise((resolve) => setTimeout(resolve, 20));
    const [job] = Object.values(board.getView().jobs);
    board.cancel(job.id);
    release();
    await writing;
    expect(board.getView().jobs[job.id].status).toBe("cancelled");
    expect(project().script[0].text).toBe("เดิม");
  });
});

describe("rewriting one section", () => {
  const three = [
    { id: "b1", kind: "hook", label: "HOOK", durationSec: 5 },
    { id: "b2", kind: "point", label: "เนื้อหา", durationSec: 25 },
    { id: "b3", kind: "point", label: "ปิดท้าย", durationSec: 30 },
  ];
  const script = three.map((beat) => ({ beatId: beat.id, tag: "", tone: "plain", text: "เดิม" }));

  it.each([
    ["an instruction without a length keeps every length", "ให้สนุกขึ้น", [5, 25, 30], "25 s"],
    ["a length becomes the section's, the others share the rest", "ขอ 10 วิ", [5, 10, 45], "10 s"],
  ])("%s", async (_name, instruction, lengths, shown) => {
    await start({ templateId: "custom", beats: three, script: script as Project["script"] });
    const model = fakeModel([{ text: "เนื้อหาใหม่", onScreenText: "", reply: "เขียนใหม่แล้วครับ" }]);

    await flow.reviseBeat("p1", "b2", instruction);

    expect(model.lastUserMessages()[0]).toContain(`Beat: เนื้อหา (point, ${shown})`);
    expect(project().beats.map((beat) => beat.durationSec)).toEqual(lengths);
    expect(project().script.map((line) => line.text)).toEqual(["เดิม", "เนื้อหาใหม่", "เดิม"]);
    const [job] = Object.values(board.getView().jobs);
    expect([job.kind, job.label, job.status, job.message]).toEqual([
      "script-revise",
      "แก้ช่วง เนื้อหา",
      "done",
      "เขียนใหม่แล้วครับ",
    ]);
    expect(store.state.history.p1?.undo.map((step) => step.label)).toEqual([
      "AI เขียนช่วง เนื้อหา ใหม่แล้ว",
    ]);
  });
});

describe("proposing stories", () => {
  it("ends a cancelled proposal cancelled and leaves the options untouched", async () => {
    await start({
      startMode: "footage",
      storyOptions: [],
      footage: [
        {
          id: "v1",
          name: "talk.mp4",
          duration: "0:10",
          note: "",
          beatTag: { text: "", tone: "plain" },
          media: {
            path: "/p/t.mp4",
            hash: "h1",
            width: 1,
            height: 1,
            durationSec: 10,
            hasAudio: true,
          },
          transcriptStatus: "done",
          sourceState: "ok",
          visual: { kind: "speech", speechSec: 8, words: 20 },
        },
      ],
    });
    let release: () => void = () => undefined;
    const model = fakeModel([
      () => new Promise<string>((resolve) => (release = () => resolve("{}"))),
    ]);
    const answer = model.shell.answer;
    model.shell.answer = (call) =>
      call.cmd === "media_transcribe"
        ? {
            words: Array.from({ length: 12 }, (_, i) => ({
              text: "คำ",
              start: i,
              end: i + 0.5,
              type: "word",
              speaker: null,
            })),
            language: "th",
            duration: 12,
            text: "",
            model: "scribe_v1",
            chunks: 1,
          }
        : answer(call);
    const proposing = flow.proposeStories("p1");
    for (let i = 0; i < 100 && model.requests().length === 0; i += 1) {
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    const [job] = Object.values(board.getView().jobs);
    board.cancel(job.id);
    release();
    await proposing;
    expect(board.getView().jobs[job.id].status).toBe("cancelled");
    expect(project().storyOptions).toEqual([]);
  });
});
