// Changing a rendered clip by a request, through the flow: the waiting plans published as
// `revisePlans` whichever entry made them, applying the waiting plan, a cancelled plan, and the
// live render kept as a version before a new render.
import { afterEach, describe, expect, it } from "vitest";
import { fakeModel } from "../bridge/fakeModel.test-util";
import { uninstallShell } from "../bridge/testing";
import { newProject, sampleChannel } from "../lib/project";
import type { Clip, Project } from "../lib/project/types";
import type { RenderVersion } from "../lib/revise";
import { memoryBackend, ProjectStore } from "../store";
import { JobBoard } from "./board";
import { createFlowOperations, type FlowOperations } from "./operations";

const channel = sampleChannel();
let store: ProjectStore;
let board: JobBoard;
let flow: FlowOperations;

const clipNow = (): Clip => store.state.projects[0]!.clips[0]!;
const plans = () => board.getView().revisePlans;
const mood = { ops: [{ op: "setMusic", mode: "mood", mood: "สดใส" }], reply: "เปลี่ยนเพลงให้ครับ" };

const display = (id: string) => ({
  id,
  kind: "POINT",
  tone: "blue",
  start: "0:00",
  end: "0:03",
  text: "",
  status: "review",
  tags: [],
  framing: "face",
  options: { subtitles: true, broll: false, matte: false, zoom: true },
  chat: [],
});

async function start(renders?: Clip["renders"]) {
  const clip = {
    id: "c1",
    storyOptionId: "o1",
    title: "กาแฟ",
    ratios: ["9:16"],
    scenes: [display("sc1"), display("sc2")],
    board: {
      scenes: [
        { id: "sc1", beat: "HOOK", kind: "hook", keepPhraseIds: [] },
        { id: "sc2", beat: "POINT", kind: "point", keepPhraseIds: [] },
      ],
      plans: [],
      totalSec: 6,
    },
    ...(renders ? { renders } : {}),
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
  const p: Project = { ...newProject(channel, "p1", "footage", "ร้าน"), clips: [clip] };
  map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: true, storage: null });
  await store.start();
  board = new JobBoard({ observe: () => undefined, cancelCommand: async () => undefined });
  flow = createFlowOperations({ board, store, inShell: false });
}

afterEach(() => uninstallShell());

describe("clip revisions through the flow", () => {
  it("publishes the waiting plan, whichever entry made it, until it is applied or dropped", async () => {
    await start();
    fakeModel([mood]);

    const plan = await flow.revise.plan("p1", "c1", "ขอเพลงสดใสกว่านี้");
    expect(plan?.lines).toHaveLength(1);
    expect(plans()["p1:c1"]).toMatchObject({
      request: "ขอเพลงสดใสกว่านี้",
      reply: "เปลี่ยนเพลงให้ครับ",
      ops: mood.ops,
    });
    const [job] = Object.values(board.getView().jobs);
    expect([job!.kind, job!.target, job!.status]).toEqual(["clip-revise", "c1", "done"]);

    // Without chosen operations the waiting plan's are carried out.
    expect(await flow.revise.apply("p1", "c1")).toEqual({ musicMood: "สดใส", rendering: [] });
    expect(plans()).toEqual({});

    // The render step asks per clip; its plan shows the same way and its discard drops it.
    const perClip = await flow.clipRevise("p1", "c1");
    await perClip.plan("ขอเพลงสดใสอีกที");
    expect(Object.keys(plans())).toEqual(["p1:c1"]);
    await flow.revise.discard("p1", "c1");
    expect(plans()).toEqual({});
    expect(perClip.pending()).toBeNull();
  });

  it("ends a cancelled plan cancelled and leaves nothing waiting", async () => {
    await start();
    let asked: () => void = () => undefined;
    const askedNow = new Promise<void>((resolve) => (asked = resolve));
    let release: () => void = () => undefined;
    fakeModel([
      () => {
        asked();
        return new Promise<string>((resolve) => (release = () => resolve(JSON.stringify(mood))));
      },
    ]);

    const planning = flow.revise.plan("p1", "c1", "ขอเพลงสดใส");
    await askedNow;
    const [job] = Object.values(board.getView().jobs);
    board.cancel(job!.id);
    release();

    await expect(planning).rejects.toMatchObject({ code: "cancelled" });
    expect(board.getView().jobs[job!.id]?.status).toBe("cancelled");
    expect(plans()).toEqual({});
  });

  it("keeps the live render of a size as a version before it is rendered again", async () => {
    await start({
      "9:16": {
        outPath: "projects/p1/render/c1/c1_9x16.mp4",
        durationSec: 6,
        width: 1080,
        height: 1920,
        size: 1,
        captions: 0,
      },
    });
    const model = fakeModel([]);
    const answer = model.shell.answer;
    model.shell.answer = (call) =>
      call.cmd === "files_keep_render"
        ? `${(call.args as { relDir: string }).relDir}/c1_9x16.mp4`
        : answer(call);

    await flow.revise.keepBeforeRender("p1", "c1", "9:16");

    expect(model.shell.calls.filter((call) => call.cmd === "files_keep_render")).toHaveLength(1);
    const versions = clipNow().versions as RenderVersion[] | undefined;
    expect(versions).toHaveLength(1);
    expect(versions?.[0]?.renders["9:16"]?.outPath).toContain("render/c1/v1");
  });
});
