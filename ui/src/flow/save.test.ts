import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FakeShell, type RecordedCall, uninstallShell } from "../bridge/testing";
import { newProject, sampleChannel, sampleProject } from "../lib/project";
import type { Clip, Project } from "../lib/project/types";
import { memoryBackend } from "../store/backends";
import { ProjectStore } from "../store/core";
import { JobBoard } from "./board";
import { createFlowOperations, type FlowOperations } from "./operations";
import { saveFileName } from "./save";

const channel = sampleChannel();
let shell: FakeShell;
let dialogAnswer: string | null;
let store: ProjectStore;
let board: JobBoard;

const calls = (cmd: string): RecordedCall[] => shell.calls.filter((call) => call.cmd === cmd);

async function flowWith(project: Project, inShell = true): Promise<FlowOperations> {
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  map.set(
    `zorvik.project.${project.id}`,
    JSON.stringify({ schemaVersion: 4, savedAt: 1, data: project }),
  );
  const backend = { ...memoryBackend(map), projectDir: async () => "/p/one" };
  store = new ProjectStore({ backend, inShell: false, storage: null });
  await store.start();
  board = new JobBoard({ observe: () => undefined });
  return createFlowOperations({ board, store, inShell });
}

beforeEach(() => {
  localStorage.clear();
  dialogAnswer = "/home/me/out.mp4";
  shell = new FakeShell({
    answer: (call) => {
      if (call.cmd === "plugin:dialog|save") return dialogAnswer;
      if (call.cmd === "files_copy_out") return 1000;
      return null;
    },
  }).install();
});
afterEach(() => uninstallShell());

const rendered = (title: string): Project => {
  const project = newProject(channel, "p1", "footage", "ทดสอบ");
  const clip: Clip = {
    id: "c1",
    storyOptionId: "o1",
    title,
    ratios: ["9:16"],
    scenes: [],
    renders: {
      "9:16": {
        outPath: "/p/one/render/c1/9x16.mp4",
        durationSec: 20,
        width: 1080,
        height: 1920,
        size: 1,
        captions: 0,
      },
    },
  };
  return { ...project, clips: [clip] };
};

describe("saving a clip", () => {
  it("opens the next save dialog where the last save went", async () => {
    const flow = await flowWith(rendered("กาแฟ"));
    await flow.saveRender("p1", "c1", "9:16");
    await flow.saveRender("p1", "c1", "9:16");
    const [first, second] = calls("plugin:dialog|save");
    expect(first!.args).toMatchObject({ options: { defaultPath: "กาแฟ_9x16.mp4" } });
    expect(second!.args).toMatchObject({ options: { defaultPath: "/home/me/กาแฟ_9x16.mp4" } });
  });

  it("proposes a safe name, copies the render and records where it went", async () => {
    const flow = await flowWith(rendered("ร้าน/กาแฟ: ตอน   เช้า"));
    const saved = await flow.saveRender("p1", "c1", "9:16");

    expect(saved).toBe("/home/me/out.mp4");
    const [dialog] = calls("plugin:dialog|save");
    expect(dialog.args).toMatchObject({
      options: { title: "บันทึก MP4", defaultPath: "ร้าน กาแฟ ตอน เช้า_9x16.mp4" },
    });
    expect(calls("files_copy_out")[0].args).toEqual({
      projectDir: "/p/one",
      src: "/p/one/render/c1/9x16.mp4",
      dest: "/home/me/out.mp4",
    });
    const project = store.state.projects[0];
    expect(project.clips[0].renders?.["9:16"]?.savedTo).toBe("/home/me/out.mp4");
    expect(project.status).toEqual({ text: "ส่งออกแล้ว", tone: "green" });
    const job = Object.values(board.getView().jobs)[0];
    expect(job).toMatchObject({
      kind: "save",
      status: "done",
      target: "c1:9:16",
      message: "บันทึกแล้ว: /home/me/out.mp4",
    });
  });

  it("records nothing for a save cancelled while the file copies", async () => {
    const flow = await flowWith(rendered("คลิป"));
    let copying: () => void = () => undefined;
    const copyingNow = new Promise<void>((resolve) => (copying = resolve));
    let copied: () => void = () => undefined;
    const plain = shell.answer;
    shell.answer = (call) => {
      if (call.cmd !== "files_copy_out") return plain(call);
      copying();
      return new Promise((resolve) => (copied = () => resolve(1000)));
    };
    const before = store.state.projects[0].status;

    const saving = flow.saveRender("p1", "c1", "9:16");
    await copyingNow;
    const [job] = Object.values(board.getView().jobs);
    board.cancel(job.id);
    copied();

    await expect(saving).rejects.toMatchObject({ code: "cancelled" });
    expect(board.getView().jobs[job.id].status).toBe("cancelled");
    const project = store.state.projects[0];
    expect(project.clips[0].renders?.["9:16"]?.savedTo).toBeUndefined();
    expect(project.status).toEqual(before);
  });

  it.each([
    ["a dialog closed without a choice", { cancel: true }, null],
    ["a size never rendered", { ratio: "1:1" }, "ยังไม่มีไฟล์ที่ตัดต่อเสร็จ"],
    ["outside the app", { browser: true }, "บันทึกไฟล์ได้เฉพาะในแอป Zorvik"],
  ] as const)("copies nothing for %s", async (_case, setup, refusal) => {
    const flow = await flowWith(rendered("คลิป"), !("browser" in setup));
    if ("cancel" in setup) dialogAnswer = null;
    const ratio = "ratio" in setup ? setup.ratio : "9:16";
    const saving = flow.saveRender("p1", "c1", ratio);
    if (refusal) await expect(saving).rejects.toMatchObject({ message: refusal });
    else await expect(saving).resolves.toBeNull();
    expect(calls("files_copy_out")).toHaveLength(0);
    expect(Object.keys(board.getView().jobs)).toHaveLength(0);
  });

  it("names files by the rules every file system takes", () => {
    expect(saveFileName('a\\b*c?"d<e>|f', "16:9", "srt", "en")).toBe("a b c d e f_16x9_en.srt");
    expect(saveFileName(" :/: ", "1:1", "mp4")).toBe("clip_1x1.mp4");
    expect(saveFileName("ก".repeat(70), "9:16", "mp4")).toBe(`${"ก".repeat(60)}_9x16.mp4`);
    // "ที่" from the 60th character goes whole: the name never ends in a bare "ท".
    expect(saveFileName(`${"ก".repeat(59)}ที่นี่`, "9:16", "mp4")).toBe(`${"ก".repeat(59)}_9x16.mp4`);
  });

  it("writes a voice-over clip's subtitles after the render's intro", async () => {
    const sample = sampleProject(channel.id);
    const clip = sample.clips[0];
    clip.renders = {
      "9:16": {
        outPath: "/p/one/render/clip/9x16.mp4",
        durationSec: 40,
        width: 1080,
        height: 1920,
        size: 1,
        introSec: 1.5,
      },
    };
    const flow = await flowWith({ ...sample, id: "p1" });
    dialogAnswer = "/home/me/subs.srt";

    expect(await flow.saveSrt("p1", clip.id, "9:16")).toBe("/home/me/subs.srt");
    const [dialog] = calls("plugin:dialog|save");
    expect(dialog.args).toMatchObject({
      options: {
        title: "บันทึกซับ SRT",
        filters: [{ name: "SubRip (SRT)", extensions: ["srt"] }],
      },
    });
    const [written] = calls("media_write_srt");
    const cues = (written.args as { cues: { start: number; end: number; text: string }[] }).cues;
    expect(written.args).toMatchObject({ outPath: "/home/me/subs.srt" });
    expect(cues.length).toBeGreaterThan(1);
    expect(cues[0].start).toBeGreaterThanOrEqual(1.5);
    expect(cues.map((cue) => cue.text).join("")).toContain("แก้วแรกของวัน");
  });

  it.each([
    ["a clip without any subtitles", undefined, "คลิปนี้ไม่มีซับให้บันทึก"],
    ["a dub whose voice was never made", "en", "ยังไม่ได้สร้างเสียงพากย์ภาษานี้"],
  ] as const)("writes nothing for %s", async (_case, lang, refusal) => {
    const flow = await flowWith(rendered("คลิป"));
    await expect(flow.saveSrt("p1", "c1", "9:16", lang)).rejects.toMatchObject({
      message: refusal,
    });
    expect(calls("media_write_srt")).toHaveLength(0);
  });
});
