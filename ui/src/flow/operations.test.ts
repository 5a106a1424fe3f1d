import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FakeShell, type RecordedCall, uninstallShell } from "../bridge/testing";
import { newProject, sampleChannel } from "../lib/project";
import type { FootageItem, Project } from "../lib/project/types";
import { memoryBackend, ProjectStore } from "../store";
import { JobBoard } from "./board";
import type { FlowHost } from "./host";
import { createFlowOperations, type FlowOperations } from "./operations";

const channel = sampleChannel();

const source = (path: string, hash = `hash-${path}`) => ({
  hash,
  path: `/p/footage/${hash}`,
  originalPath: path,
  dir: `/p/media/${hash}`,
  info: {
    path,
    duration: 12,
    width: 1920,
    height: 1080,
    codedWidth: 1920,
    codedHeight: 1080,
    sar: [1, 1],
    rotation: 0,
    orientation: "landscape",
    fps: 29.97,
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
    size: 100,
    bitRate: null,
  },
  poster: null,
  filmstrip: [],
  audioWav: null,
  transcribed: false,
  cached: false,
});

const queuedItem = (n: number): FootageItem =>
  ({
    id: `v${n}`,
    name: `clip${n}.mp4`,
    duration: "0:12",
    note: "รอถอดเสียง",
    beatTag: { text: "รอถอดเสียง", tone: "cyan" },
    media: {
      path: `/p/c${n}.mp4`,
      hash: `h${n}`,
      width: 1,
      height: 1,
      durationSec: 12,
      hasAudio: true,
    },
    transcriptStatus: "queued",
    sourceState: "ok",
  }) as FootageItem;

const words = (n: number) =>
  Array.from({ length: n }, (_, i) => ({
    text: "คำ",
    start: i,
    end: i + 0.5,
    type: "word",
    speaker: null,
  }));

interface Pending {
  hash: string;
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

let shell: FakeShell;
let pending: Pending[];
let inFlight: number;
let mostAtOnce: number;
let store: ProjectStore;
let board: JobBoard;
let flow: FlowOperations;

const project = (): Project => store.state.projects.find((p) => p.id === "p1")!;
const item = (id: string) => project().footage.find((entry) => entry.id === id)!;
const calls = (cmd: string): RecordedCall[] => shell.calls.filter((call) => call.cmd === cmd);
const tick = () => new Promise((resolve) => setTimeout(resolve, 0));
async function until(check: () => boolean) {
  for (let i = 0; i < 200 && !check(); i += 1) await tick();
  expect(check()).toBe(true);
}

let progressHandler: number | null = null;

beforeEach(async () => {
  progressHandler = null;
  pending = [];
  inFlight = 0;
  mostAtOnce = 0;
  shell = new FakeShell({
    answer: (call) => {
      const args = call.args as Record<string, unknown>;
      switch (call.cmd) {
        case "plugin:event|listen":
          if ((args as { event?: string }).event === "media://progress")
            progressHandler = Number((args as { handler?: unknown }).handler);
          return 1;
        case "media_transcribe":
          inFlight += 1;
          mostAtOnce = Math.max(mostAtOnce, inFlight);
          return new Promise((resolve, reject) => {
            pending.push({
              hash: args.hash as string,
              resolve: (value) => {
                inFlight -= 1;
                resolve(value);
              },
              reject: (error) => {
                inFlight -= 1;
                reject(error);
              },
            });
          });
        case "media_speech_energy":
          throw { code: "unsupported", message: "ใช้ได้เฉพาะในแอป" };
        case "media_import":
          return (args.paths as string[]).map((path) => ({ path, ok: true, media: source(path) }));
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
  const p = {
    ...newProject(channel, "p1", "footage", "ทดสอบ"),
    footage: [queuedItem(1), queuedItem(2), queuedItem(3)],
  };
  map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  board = new JobBoard({ observe: () => undefined });
  const host: FlowHost = { board, store, inShell: false };
  flow = createFlowOperations(host);
});

afterEach(() => uninstallShell());

describe("the transcription queue", () => {
  it("pauses the whole project on no_key and goes on with the next item when resumed", async () => {
    await flow.openProject("p1");
    await until(() => pending.length === 1);
    expect(pending[0].hash).toBe("h1");
    expect(item("v1").transcriptStatus).toBe("running");

    pending.shift()!.reject({ code: "no_key", message: "ยังไม่ได้ใส่ key" });
    await until(() => board.isPaused("p1"));
    expect(item("v1")).toMatchObject({ transcriptStatus: "error", note: "ถอดเสียงไม่สำเร็จ" });
    await tick();
    expect(calls("media_transcribe")).toHaveLength(1);
    expect(item("v2").transcriptStatus).toBe("queued");

    await flow.setTranscriptionPaused("p1", false);
    await until(() => pending.length === 1);
    expect(pending[0].hash).toBe("h2");
    // Asking again while it runs starts no second runner; the item comes next, in list order.
    await flow.requeue("p1", "v1");
    await tick();
    expect(pending).toHaveLength(1);
    pending.shift()!.resolve({
      words: words(4),
      language: "th",
      duration: 4,
      text: "",
      model: "whisper-large-v3-turbo",
      chunks: 1,
    });
    await until(() => pending.length === 1);
    expect(item("v2")).toMatchObject({
      transcriptStatus: "done",
      note: "ถอดเสียงแล้ว · 4 คำ",
      transcriptModel: "whisper-large-v3-turbo",
    });
    expect(pending[0].hash).toBe("h1");
    pending
      .shift()!
      .resolve({ words: words(2), language: "th", duration: 2, text: "", model: "m", chunks: 1 });
    await until(() => pending.length === 1);
    expect(pending[0].hash).toBe("h3");
    pending
      .shift()!
      .resolve({ words: words(1), language: "th", duration: 1, text: "", model: "m", chunks: 1 });
    await until(() => project().status.text === "ถอดเสียงครบแล้ว");
    expect(mostAtOnce).toBe(1);
  });

  it("leaves a status that says the transcription failed, and transcribing again clears it", async () => {
    const answer = (n: number) => ({
      words: words(n),
      language: "th",
      duration: n,
      text: "",
      model: "m",
      chunks: 1,
    });
    await flow.importPaths("p1", ["/home/u/new.mp4"]);
    expect(project().status).toEqual({ text: "กำลังถอดเสียง", tone: "cyan" });
    await until(() => pending.length === 1);
    pending.shift()!.reject({ code: "stt_failed", message: "ถอดเสียงไม่ได้" });
    for (let n = 2; n <= 4; n += 1) {
      await until(() => pending.length === 1);
      pending.shift()!.resolve(answer(n));
    }
    await until(() => project().status.tone === "red");
    expect(project().status.text).toBe('ถอดเสียงไม่สำเร็จ — กด "ลองใหม่" ที่คลิปในขั้นฟุตเทจ');

    await flow.requeue("p1", "v1");
    await until(() => pending.length === 1);
    expect(project().status).toEqual({ text: "กำลังถอดเสียง", tone: "cyan" });
    pending.shift()!.resolve(answer(1));
    await until(() => project().status.text === "ถอดเสียงครบแล้ว");
  });

  it("puts a cancelled item back in the queue while the project is paused, never in error", async () => {
    await flow.openProject("p1");
    await until(() => pending.length === 1);
    await flow.setTranscriptionPaused("p1", true);
    await until(() => calls("media_cancel").length === 1);
    pending.shift()!.reject({ code: "cancelled", message: "ยกเลิกแล้ว" });
    await until(() => item("v1").transcriptStatus === "queued");
    expect(item("v1").note).toBe("หยุดชั่วคราว");
    const jobs = Object.values(board.getView().jobs);
    expect(jobs.map((job) => job.status)).toEqual(["cancelled"]);
    // A late progress event for the ended job changes nothing.
    board.progress(jobs[0].id, { pct: 80 });
    expect(board.getView().jobs[jobs[0].id].pct).toBe(0);
  });

  it("sends a cancel again once the back end reports the transcription it may have missed", async () => {
    await flow.openProject("p1");
    await until(() => pending.length === 1);
    const job = Object.values(board.getView().jobs).find((entry) => entry.kind === "transcribe")!;
    // The cancel goes out before the back end has registered the job, which answers false.
    board.cancel(job.id);
    await until(() => calls("media_cancel").length === 1);
    expect(progressHandler).not.toBeNull();
    shell.call(progressHandler!, {
      event: "media://progress",
      id: 1,
      payload: { jobId: job.id, phase: "prepare", pct: 2 },
    });
    await until(() => calls("media_cancel").length === 2);
    pending.shift()!.reject({ code: "cancelled", message: "ยกเลิกแล้ว" });
    await until(() => item("v1").transcriptStatus === "paused");
    expect(calls("media_cancel")).toHaveLength(2);
  });

  it("skipping a running item cancels it and leaves it not transcribed", async () => {
    await flow.openProject("p1");
    await until(() => pending.length === 1);
    await flow.skipTranscription("p1", "v1");
    pending.shift()!.reject({ code: "cancelled", message: "ยกเลิกแล้ว" });
    await until(() => item("v1").transcriptStatus === "paused");
    expect(item("v1").note).toBe("ยกเลิกการถอดเสียงแล้ว");
    await until(() => pending.length === 1);
    expect(pending[0].hash).toBe("h2");
  });
});

describe("import", () => {
  it("adds a file imported twice only once", async () => {
    await flow.setTranscriptionPaused("p1", true);
    await flow.importPaths("p1", ["/home/u/new.mp4"]);
    await flow.importPaths("p1", ["/home/u/new.mp4"]);
    const added = project().footage.filter((entry) => entry.media.hash === "hash-/home/u/new.mp4");
    expect(added).toHaveLength(1);
    expect(added[0]).toMatchObject({
      id: "v4",
      name: "new.mp4",
      duration: "0:12",
      transcriptStatus: "queued",
      sourceState: "ok",
    });
    expect(project().status).toEqual({ text: "กำลังถอดเสียง", tone: "cyan" });
    const jobs = Object.values(board.getView().jobs);
    expect(jobs.map((job) => [job.kind, job.status, job.message])).toEqual([
      ["import", "done", "นำเข้าแล้ว 1 ไฟล์"],
      ["import", "done", "นำเข้าแล้ว 1 ไฟล์"],
    ]);
  });

  it("ends a cancelled import cancelled and adds nothing, even when the command answers", async () => {
    await flow.setTranscriptionPaused("p1", true);
    let asked: () => void = () => undefined;
    const askedNow = new Promise<void>((resolve) => (asked = resolve));
    let answer: () => void = () => undefined;
    const plain = shell.answer;
    shell.answer = (call) => {
      if (call.cmd !== "media_import") return plain(call);
      asked();
      const paths = (call.args as { paths: string[] }).paths;
      return new Promise((resolve) => {
        answer = () => resolve(paths.map((path) => ({ path, ok: true, media: source(path) })));
      });
    };
    const before = project().footage;

    const importing = flow.importPaths("p1", ["/home/u/late.mp4"]);
    await askedNow;
    const [job] = Object.values(board.getView().jobs);
    board.cancel(job.id);
    // The import ends through its own command, which still answers.
    expect(board.getView().jobs[job.id].status).toBe("running");
    answer();
    await importing;

    expect(board.getView().jobs[job.id].status).toBe("cancelled");
    expect(project().footage).toEqual(before);
  });

  it("refuses to remove footage a clip uses and names the clip", async () => {
    store.updateProject("p1", (p) => ({
      ...p,
      clips: [
        {
          id: "c1",
          storyOptionId: "s1",
          title: "คลิปหนึ่ง",
          ratios: ["9:16"],
          scenes: [],
          board: { plans: [{ ranges: [{ source: "v2", start: 0, end: 1 }] }] },
        } as never,
      ],
    }));
    await expect(flow.removeFootage("p1", "v2")).resolves.toEqual({
      ok: false,
      use: { clips: ["คลิปหนึ่ง"] },
    });
    await expect(flow.removeFootage("p1", "v3")).resolves.toEqual({ ok: true });
    expect(project().footage.map((entry) => entry.id)).toEqual(["v1", "v2"]);
    expect(project().lastFootageNo).toBe(3);
  });
});

describe("the look at the footage", () => {
  it("gives a silent clip its picture record, steady stretch and a guessed description", async () => {
    store.updateProject("p1", (p) => ({
      ...p,
      footage: [
        {
          ...queuedItem(1),
          name: "ร้านกาแฟ.mp4",
          transcriptStatus: "no-audio",
          media: { ...queuedItem(1).media, hasAudio: false },
        },
      ],
    }));
    await flow.lookAtFootage("p1", { describe: false });
    const visual = item("v1").visual!;
    expect(visual).toMatchObject({ kind: "visual", source: "heuristic" });
    expect(visual.best).toBeDefined();
    expect(visual.description).toBeTruthy();
    expect(calls("llm_complete")).toHaveLength(0);

    await flow.setClipVisual("p1", "v1", { description: "  มือกำลังเทนม  " });
    expect(item("v1").visual).toMatchObject({ description: "มือกำลังเทนม", source: "user" });
    await flow.setClipVisual("p1", "v1", { kind: "speech" });
    expect(item("v1").visual).toMatchObject({ kind: "speech", kindByUser: true });
    await flow.setClipVisual("p1", "v1", { kind: "auto" });
    expect(item("v1").visual?.kind).toBe("visual");
    expect(item("v1").visual?.kindByUser).toBeUndefined();
  });
});
