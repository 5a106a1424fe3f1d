import { afterEach, describe, expect, it } from "vitest";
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

async function simulated(startMode: Project["startMode"] = "footage") {
  const { fakeModel } = await import("../bridge/fakeModel.test-util");
  const { memoryBackend, ProjectStore } = await import("../store");
  const { JobBoard } = await import("./board");
  const { createFlowOperations } = await import("./operations");
  const channel = sampleChannel();
  const model = fakeModel([], { stubLlm: true });
  const sentences = [
    ["วันนี้", "จะ", "พา", "ไป", "ดู", "ร้าน", "กาแฟ", "เปิด", "ใหม่", "ครับ"],
    ["ร้าน", "นี้", "คั่ว", "เมล็ด", "เอง", "ทุก", "เช้า", "ครับ"],
    ["ถ้า", "ผ่าน", "มา", "ลอง", "แวะ", "ชิม", "นะ", "ครับ"],
  ];
  const words: { text: string; start: number; end: number; type: string; speaker: null }[] = [];
  let t = 0.5;
  for (let round = 0; round < 3; round += 1) {
    for (const sentence of sentences) {
      for (const text of sentence) {
        words.push({ text, start: t, end: t + 0.35, type: "word", speaker: null });
        t += 0.4;
      }
      t += 1;
    }
  }
  const answer = model.shell.answer;
  model.shell.answer = (call) =>
    call.cmd === "media_transcribe"
      ? { words, language: "th", duration: Math.ceil(t), text: "", model: "scribe_v1", chunks: 1 }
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
  const base = newProject(channel, "p1", startMode, "ร้านกาแฟ");
  const project: Project = {
    ...base,
    footage: [
      {
        id: "v1",
        name: "talk.mp4",
        duration: "1:00",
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
        visual: { kind: "speech", speechSec: 50, words: 78 },
      },
    ],
  };
  map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: project }));
  const store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  const board = new JobBoard({ observe: () => undefined });
  const flow = createFlowOperations({ board, store, inShell: false });
  const latest = () => store.state.projects.find((p) => p.id === "p1")!;
  const jobsOf = (kind: string) =>
    Object.values(board.getView().jobs)
      .filter((job) => job.kind === kind)
      .map((job) => [job.status, job.error?.message]);
  return { flow, board, store, latest, jobsOf };
}

describe("stories to storyboards through the simulated AI", () => {
  afterEach(async () => (await import("../bridge/testing")).uninstallShell());

  it(
    "proposes, builds a board for each chosen story and rewrites a scene",
    { timeout: 60_000 },
    async () => {
      const { flow, store, latest, jobsOf } = await simulated();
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
      expect(jobsOf("storyboard")).toEqual([
        ["done", undefined],
        ["done", undefined],
      ]);
      expect(clips.every((clip) => clip.board && clip.scenes.length > 0 && clip.board.cutKey)).toBe(
        true,
      );
      expect(latest().status).toEqual({ text: "รอรีวิว Storyboard", tone: "purple" });

      const scene = clips[0].scenes[0];
      await flow.reviseScene("p1", clips[0].id, scene.id, "สั้นลงหน่อย");
      expect(jobsOf("revise")).toEqual([["done", undefined]]);
      const after = latest().clips[0].scenes.find((entry) => entry.id === scene.id)!;
      expect(after.status).toBe("review");
      expect(after.chat.map((entry) => entry.from)).toEqual([
        ...scene.chat.map((entry) => entry.from),
        "user",
        "ai",
      ]);
      expect(store.state.history.p1?.undo.at(-1)?.label).toBe("AI แก้ฉากแล้ว");
    },
  );

  it("finds highlights and makes clips of the chosen ones", { timeout: 60_000 }, async () => {
    const { flow, latest, jobsOf } = await simulated("longform");
    await flow.findHighlights("p1", { choice: { count: 3, length: "short" } });
    expect(jobsOf("highlights")).toEqual([["done", undefined]]);
    const highlights = latest().highlights ?? [];
    expect(highlights.length).toBeGreaterThan(0);
    expect(latest().status.text).toBe("เลือกช่วงเด็ด");
    await flow.makeHighlightClips("p1");
    const chosen = highlights.filter((highlight) => highlight.selected).length;
    expect(latest().storyOptions.filter((option) => option.id.startsWith("hl-"))).toHaveLength(
      chosen,
    );
    expect(latest().clips).toHaveLength(chosen);
    expect(jobsOf("storyboard").every(([status]) => status === "done")).toBe(true);
  });

  it("refuses highlights when nothing is transcribed", async () => {
    const { flow, store, jobsOf } = await simulated("longform");
    store.updateProject("p1", (p) => ({ ...p, footage: [] }));
    await flow.findHighlights("p1", { choice: { count: 3, length: "short" } });
    expect(jobsOf("highlights")).toEqual([["error", "ยังไม่มีคลิปที่ถอดเสียงแล้ว"]]);
  });
});
