import { describe, expect, it } from "vitest";
import { newProject, sampleChannel } from "../lib/project";
import type { Project, StoryOption } from "../lib/project/types";
import { clipsForStories } from "./storyboards";

const option = (id: string, ratios: StoryOption["ratios"], selected = true): StoryOption =>
  ({
    id,
    kind: "ตามสคริปต์",
    tone: "plain",
    durationSec: 30,
    title: `เรื่อง ${id}`,
    shortTitle: id,
    shots: [],
    coverage: { text: "", level: "ok" },
    outline: [],
    selected,
    ratios,
    concept: { kind: "speech", title: id, beats: [], gaps: [] },
  }) as StoryOption;

describe("clip records of the chosen stories", () => {
  it("makes one clip per selected story with its ratios, and updates one that exists", () => {
    const base = newProject(sampleChannel(), "p1", "footage", "ทดสอบ");
    const project: Project = {
      ...base,
      storyMode: "speech",
      storyOptions: [
        option("s1", ["9:16"]),
        option("s2", ["9:16", "1:1"]),
        option("s3", ["9:16"], false),
      ],
      clips: [
        {
          id: "clip-s1",
          storyOptionId: "s1",
          title: "เก่า",
          ratios: ["1:1"],
          scenes: [],
          hookText: "คงไว้",
        },
      ],
    };
    const { clips, built } = clipsForStories(project);
    expect(built).toEqual(["clip-s1", "clip-s2"]);
    expect(clips.map((clip) => [clip.id, clip.ratios, clip.title])).toEqual([
      ["clip-s1", ["9:16"], "เรื่อง s1"],
      ["clip-s2", ["9:16", "1:1"], "เรื่อง s2"],
    ]);
    expect(clips[0].hookText).toBe("คงไว้");
  });
});

describe("stories to storyboards through the simulated AI", () => {
  it("proposes, then builds a board for each chosen story", { timeout: 60_000 }, async () => {
    const { fakeModel } = await import("../bridge/fakeModel.test-util");
    const { uninstallShell } = await import("../bridge/testing");
    const { memoryBackend, ProjectStore } = await import("../store");
    const { JobBoard } = await import("./board");
    const { createFlowOperations } = await import("./operations");
    try {
      const channel = sampleChannel();
      const model = fakeModel([], { stubLlm: true });
      const sentences = [
        ["วันนี้", "จะ", "พา", "ไป", "ดู", "ร้าน", "กาแฟ", "เปิด", "ใหม่", "ครับ"],
        ["ร้าน", "นี้", "คั่ว", "เมล็ด", "เอง", "ทุก", "เช้า", "ครับ"],
        ["ถ้า", "ผ่าน", "มา", "ลอง", "แวะ", "ชิม", "นะ", "ครับ"],
      ];
      const words: { text: string; start: number; end: number; type: string; speaker: null }[] = [];
      let t = 0.5;
      for (const sentence of sentences) {
        for (const text of sentence) {
          words.push({ text, start: t, end: t + 0.35, type: "word", speaker: null });
          t += 0.4;
        }
        t += 1;
      }
      const answer = model.shell.answer;
      model.shell.answer = (call) =>
        call.cmd === "media_transcribe"
          ? {
              words,
              language: "th",
              duration: Math.ceil(t),
              text: "",
              model: "scribe_v1",
              chunks: 1,
            }
          : call.cmd === "media_speech_energy" || call.cmd === "media_visual_scan"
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
      const base = newProject(channel, "p1", "footage", "ร้านกาแฟ");
      const project: Project = {
        ...base,
        footage: [
          {
            id: "v1",
            name: "talk.mp4",
            duration: "0:30",
            note: "",
            beatTag: { text: "", tone: "plain" },
            media: {
              path: "/p/talk.mp4",
              hash: "h1",
              width: 1080,
              height: 1920,
              durationSec: Math.ceil(t),
              hasAudio: true,
            },
            transcriptStatus: "done",
            sourceState: "ok",
            visual: { kind: "speech", speechSec: 20, words: 26 },
          },
        ],
      };
      map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: project }));
      const store = new ProjectStore({
        backend: memoryBackend(map),
        inShell: false,
        storage: null,
      });
      await store.start();
      const board = new JobBoard({ observe: () => undefined });
      const flow = createFlowOperations({ board, store, inShell: false });
      const latest = () => store.state.projects.find((p) => p.id === "p1")!;

      await flow.proposeStories("p1");
      const options = latest().storyOptions;
      expect(options.length).toBeGreaterThanOrEqual(2);
      store.updateProject("p1", (p) => ({
        ...p,
        storyOptions: p.storyOptions.map((o, i) => ({
          ...o,
          selected: i < 2,
          ratios: i === 0 ? ["9:16"] : i === 1 ? ["9:16", "1:1"] : [],
        })),
      }));
      await flow.buildStoryboards("p1");
      const clips = latest().clips;
      expect(clips.map((clip) => [clip.id, clip.ratios])).toEqual([
        [`clip-${options[0].id}`, ["9:16"]],
        [`clip-${options[1].id}`, ["9:16", "1:1"]],
      ]);
      const jobs = Object.values(board.getView().jobs).filter((job) => job.kind === "storyboard");
      expect(jobs.map((job) => [job.status, job.error?.message])).toEqual([
        ["done", undefined],
        ["done", undefined],
      ]);
      expect(clips.every((clip) => clip.board && clip.scenes.length > 0 && clip.board.cutKey)).toBe(
        true,
      );
      expect(latest().status).toEqual({ text: "รอรีวิว Storyboard", tone: "purple" });

      const scene = clips[0].scenes[0];
      await flow.reviseScene("p1", clips[0].id, scene.id, "สั้นลงหน่อย");
      const revise = Object.values(board.getView().jobs).find((job) => job.kind === "revise");
      expect([revise?.status, revise?.error?.message]).toEqual(["done", undefined]);
      const after = latest().clips[0].scenes.find((entry) => entry.id === scene.id)!;
      expect(after.status).toBe("review");
      expect(after.chat.map((entry) => entry.from)).toEqual([
        ...scene.chat.map((entry) => entry.from),
        "user",
        "ai",
      ]);
      expect(store.state.history.p1?.undo.at(-1)?.label).toBe("AI แก้ฉากแล้ว");
    } finally {
      uninstallShell();
    }
  });
});
