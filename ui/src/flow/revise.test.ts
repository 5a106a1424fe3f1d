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
import type { Job } from "./tracker";
import { createFlowOperations, type FlowOperations } from "./operations";

const channel = {
  ...sampleChannel(),
  voice: { ...sampleChannel().voice, voiceId: "EXAVITQu4vr4xnSDxMaL", provider: "elevenlabs" },
};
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

async function start(renders?: Clip["renders"], given?: Clip, cancelThroughShell = false) {
  const clip =
    given ??
    ({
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
    } as unknown as Clip);
  if (renders) clip.renders = renders;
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
  board = new JobBoard({
    observe: () => undefined,
    // Through the shell, the board's cancels go out as the back end's `media_cancel`.
    ...(cancelThroughShell ? {} : { cancelCommand: async () => undefined }),
  });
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

  it("cancelling the change while the AI reworks a scene cancels that scene's job too", async () => {
    await start();
    let reworking: () => void = () => undefined;
    const asked = new Promise<void>((resolve) => (reworking = resolve));
    const rework = {
      ops: [{ op: "reviseScene", sceneId: "sc1", instruction: "สั้นลง" }],
      reply: "ได้",
    };
    const model = fakeModel([
      rework,
      () => {
        reworking();
        return new Promise<string>(() => undefined);
      },
    ]);
    await flow.revise.plan("p1", "c1", "ฉากแรกสั้นลง");

    const applying = flow.revise.apply("p1", "c1");
    await asked;
    const jobs = () => Object.values(board.getView().jobs);
    const change = jobs().find((j) => j.kind === "clip-revise" && j.status === "running")!;
    board.cancel(change.id);

    await expect(applying).rejects.toMatchObject({ code: "cancelled" });
    expect(jobs().find((j) => j.kind === "revise")?.status).toBe("cancelled");
    expect(jobs().some((j) => j.kind === "render")).toBe(false);
    // The AI's reply was never waited for: the stream was cancelled.
    expect(model.shell.calls.some((call) => call.cmd === "llm_stream_cancel")).toBe(true);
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

describe("a voice-over line changed by request", () => {
  const rendered = {
    outPath: "projects/p1/render/c1/c1_9x16.mp4",
    durationSec: 4,
    width: 1080,
    height: 1920,
    size: 1,
    captions: 2,
  };
  const line = (id: string, text: string) => ({
    id,
    beat: id === "a" ? "HOOK" : "CLOSER",
    text,
    voice: {
      path: `/p/voice/c1_${id}.mp3`,
      durationSec: 1.5,
      key: `old-${id}`,
      provider: "elevenlabs",
    },
  });
  const voClip = () =>
    ({
      id: "c1",
      storyOptionId: "voiceover",
      title: "กาแฟ",
      ratios: ["9:16"],
      scenes: [],
      voiceover: {
        scenes: [line("a", "กาแฟคั่วเองทุกเช้า"), line("b", "แวะมาชิมกันนะ")],
        gapSec: 0.25,
        tailSec: 0.6,
        warnings: [],
        createdAt: 1,
      },
    }) as unknown as Clip;
  const plan = {
    ops: [
      { op: "editVoLine", sceneId: "a", text: "กาแฟหอมทุกเช้า" },
      { op: "editVoLine", sceneId: "b", text: "มาชิมได้ทุกวัน" },
    ],
    reply: "แก้บทพากย์ให้ครับ",
  };

  /** The shell of the model, with the voice service answering `speak` for each line's text. */
  function voiceService(speak: (text: string) => boolean) {
    const model = fakeModel([plan]);
    const answer = model.shell.answer;
    model.shell.answer = async (call) => {
      if (call.cmd === "files_keep_render")
        return `${(call.args as { relDir: string }).relDir}/c1_9x16.mp4`;
      if (call.cmd !== "voice_synthesize") return answer(call);
      const [asked] = (call.args as { lines: { id: string; text: string }[] }).lines;
      if (!speak(asked!.text)) throw { code: "provider_error", message: "ElevenLabs ตอบ 500" };
      return [
        {
          id: asked!.id,
          path: `/p/voice/${asked!.id}.mp3`,
          durationSec: 1.2,
          cached: false,
          alignment: null,
          chargedMc: null,
        },
      ];
    };
    const spoken = () =>
      model.shell.calls
        .filter((call) => call.cmd === "voice_synthesize")
        .map((call) => (call.args as { lines: { text: string }[] }).lines[0]!.text);
    return { spoken };
  }

  const texts = () => clipNow().voiceover!.scenes.map((s) => s.text);

  it("voices the new lines through the voice service, keeps them and renders again", async () => {
    await start({ "9:16": rendered }, voClip());
    const service = voiceService(() => true);
    await flow.revise.plan("p1", "c1", "แก้บทพากย์");

    expect(await flow.revise.apply("p1", "c1")).toEqual({ rendering: ["9:16"] });

    expect(service.spoken()).toEqual(["กาแฟหอมทุกเช้า", "มาชิมได้ทุกวัน"]);
    expect(texts()).toEqual(["กาแฟหอมทุกเช้า", "มาชิมได้ทุกวัน"]);
    expect(clipNow().voiceover!.scenes.map((s) => (s.voice as { key: string }).key)).not.toContain(
      "old-a",
    );
    const jobs = () => Object.values(board.getView().jobs);
    expect(jobs().map((j) => [j.kind, j.target, j.status])).toContainEqual(["voice", "c1", "done"]);
    // The render starts once the revision's turn in the clip's queue is over.
    const render = await new Promise<Job>((resolve) => {
      const look = () => {
        const found = jobs().find((j) => j.kind === "render" && j.status !== "running");
        if (found) resolve(found);
      };
      board.subscribe(look);
      look();
    });
    expect(render.target).toBe("c1:9:16");
  });

  it("puts the clip back on the version it was changed from when the change's render writes no file", async () => {
    await start({ "9:16": rendered }, voClip());
    voiceService(() => true);
    await flow.revise.plan("p1", "c1", "แก้บทพากย์");

    expect(await flow.revise.apply("p1", "c1")).toEqual({ rendering: ["9:16"] });
    const render = await new Promise<Job>((resolve) => {
      const look = () => {
        const found = Object.values(board.getView().jobs).find(
          (j) => j.kind === "render" && j.status !== "running",
        );
        if (found) resolve(found);
      };
      board.subscribe(look);
      look();
    });

    expect(render.status).toBe("error");
    // Version 1 is live again, with the lines and voices its file speaks.
    const clip = clipNow();
    expect(clip.renderVersion).toBe(1);
    expect(clip.versions).toEqual([]);
    expect(clip.renders?.["9:16"]?.outPath).toBe("render/c1/v1/c1_9x16.mp4");
    expect(texts()).toEqual(["กาแฟคั่วเองทุกเช้า", "แวะมาชิมกันนะ"]);
    expect(clip.voiceover!.scenes.map((s) => (s.voice as { key: string }).key)).toEqual([
      "old-a",
      "old-b",
    ]);
    expect("revisedFrom" in clip).toBe(false);
  });

  it("keeps the earlier text of each line the voice service could not voice", async () => {
    await start({ "9:16": rendered }, voClip());
    // The first line is voiced, the second fails.
    const service = voiceService((text) => text === "กาแฟหอมทุกเช้า");
    await flow.revise.plan("p1", "c1", "แก้บทพากย์");

    await expect(flow.revise.apply("p1", "c1")).rejects.toMatchObject({
      code: "voice_failed",
      message: "สร้างเสียงพากย์ใหม่ไม่สำเร็จ",
    });

    expect(service.spoken()).toEqual(["กาแฟหอมทุกเช้า", "มาชิมได้ทุกวัน"]);
    // The voiced line keeps the text its new voice speaks; the other is as it was.
    expect(texts()).toEqual(["กาแฟหอมทุกเช้า", "แวะมาชิมกันนะ"]);
    expect((clipNow().voiceover!.scenes[1]!.voice as { key: string }).key).toBe("old-b");
    const jobs = Object.values(board.getView().jobs);
    expect(jobs.find((j) => j.kind === "clip-revise" && j.status === "error")?.error?.message).toBe(
      "สร้างเสียงพากย์ใหม่ไม่สำเร็จ",
    );
    expect(jobs.some((j) => j.kind === "render")).toBe(false);
    // The plan waits for another try.
    expect(plans()["p1:c1"]).toBeDefined();
  });
  /**
   * The voice service holding its answer to the first line until `media_cancel` names that
   * call's job; then it answers as `after` says: the back end's cancelled error, or the line
   * that was spoken just as the cancel went out.
   */
  function heldVoice(after: "cancelled" | "spoken") {
    const model = fakeModel([plan]);
    const answer = model.shell.answer;
    const cancels: string[] = [];
    const held = new Map<string, () => void>();
    let asked: (jobId: string) => void = () => undefined;
    const askedNow = new Promise<string>((resolve) => (asked = resolve));
    model.shell.answer = async (call) => {
      if (call.cmd === "files_keep_render")
        return `${(call.args as { relDir: string }).relDir}/c1_9x16.mp4`;
      if (call.cmd === "media_cancel") {
        const { jobId } = call.args as { jobId: string };
        cancels.push(jobId);
        held.get(jobId)?.();
        return held.has(jobId);
      }
      if (call.cmd !== "voice_synthesize") return answer(call);
      const { jobId, lines } = call.args as { jobId: string; lines: { id: string }[] };
      const released = new Promise<void>((resolve) => held.set(jobId, resolve));
      asked(jobId);
      await released;
      if (after === "cancelled") throw { code: "cancelled", message: "ยกเลิกแล้ว" };
      const path = `/p/voice/${lines[0]!.id}.mp3`;
      return [{ id: lines[0]!.id, path, durationSec: 1.2, cached: false, alignment: null }];
    };
    const spoken = () => model.shell.calls.filter((call) => call.cmd === "voice_synthesize");
    return { askedNow, cancels, spoken };
  }

  it.each(["cancelled", "spoken"] as const)(
    "cancelling the revision while it voices cancels the voice job in the back end (service: %s)",
    async (after) => {
      await start({ "9:16": rendered }, voClip(), true);
      const service = heldVoice(after);
      await flow.revise.plan("p1", "c1", "แก้บทพากย์");

      const applying = flow.revise.apply("p1", "c1");
      const voiceJobId = await service.askedNow;
      const jobs = () => Object.values(board.getView().jobs);
      const revision = jobs().find((j) => j.kind === "clip-revise" && j.status === "running")!;
      board.cancel(revision.id);

      await expect(applying).rejects.toMatchObject({ code: "cancelled" });
      // The voice call was told to stop under the job id it runs with.
      expect(service.cancels).toContain(voiceJobId);
      expect(board.getView().jobs[voiceJobId]).toMatchObject({
        kind: "voice",
        status: "cancelled",
      });
      expect(board.getView().jobs[revision.id]?.status).toBe("cancelled");
      // Nothing more is voiced, no voice is stored, no render starts.
      expect(service.spoken()).toHaveLength(1);
      expect(clipNow().voiceover!.scenes.map((s) => (s.voice as { key: string }).key)).toEqual([
        "old-a",
        "old-b",
      ]);
      expect(jobs().some((j) => j.kind === "render")).toBe(false);
      // A cancel keeps what was stored: the changed lines wait for their voices.
      expect(texts()).toEqual(["กาแฟหอมทุกเช้า", "มาชิมได้ทุกวัน"]);
      expect(jobs().some((j) => j.status === "error")).toBe(false);
    },
  );

  it.each([
    ["voices the changed lines first, then renders", true],
    ["refuses, in the board's words, when they cannot be voiced", false],
  ])("a render after the re-voice stopped %s", async (_, speaks) => {
    await start({ "9:16": rendered }, voClip(), true);
    const held = heldVoice("cancelled");
    await flow.revise.plan("p1", "c1", "แก้บทพากย์");
    const applying = flow.revise.apply("p1", "c1");
    await held.askedNow;
    const jobs = () => Object.values(board.getView().jobs);
    board.cancel(jobs().find((j) => j.kind === "clip-revise" && j.status === "running")!.id);
    await expect(applying).rejects.toMatchObject({ code: "cancelled" });
    // The new lines stand over the old voices.
    expect(texts()).toEqual(["กาแฟหอมทุกเช้า", "มาชิมได้ทุกวัน"]);

    const service = voiceService(() => speaks);
    // The voices the clip holds as its render starts.
    let keysAtRender: string[] | null = null;
    board.subscribe(() => {
      if (keysAtRender || !jobs().some((j) => j.kind === "render")) return;
      keysAtRender = clipNow().voiceover!.scenes.map((s) => (s.voice as { key: string }).key);
    });
    const rendering = flow.renderClip("p1", "c1", "9:16");
    if (!speaks) {
      await expect(rendering).rejects.toMatchObject({
        message: 'ฉากที่ 1 ข้อความเปลี่ยน แต่เสียงพากย์ยังเป็นของข้อความเดิม กด "สร้างเสียงใหม่" ก่อนตัดต่อ',
      });
      expect(jobs().some((j) => j.kind === "render")).toBe(false);
      return;
    }
    await rendering.catch(() => undefined);
    expect(service.spoken()).toEqual(["กาแฟหอมทุกเช้า", "มาชิมได้ทุกวัน"]);
    expect(keysAtRender).toHaveLength(2);
    expect(keysAtRender).not.toContain("old-a");
    expect(keysAtRender).not.toContain("old-b");
  });
});
