import { describe, expect, it, vi } from "vitest";
import { pageError } from "../../bridge/errors";
import { JobBoard } from "../../flow/board";
import { defaultChannel } from "../../lib/project/defaults";
import { newProject } from "../../lib/project/newProject";
import type { FootageItem, Project, StoryOption } from "../../lib/project/types";
import { magicRecordOf } from "./magicRules";
import { MagicRuns } from "./magicRuns";
import type { RunnerDeps, RunnerFlow } from "./runner";

const channel = defaultChannel("c1", "ช่องกาแฟ", "ก", ["#111111", "#222222"]);

const footage = (id: string, status: FootageItem["transcriptStatus"], error?: string) =>
  ({
    id,
    name: `${id}.mp4`,
    duration: "0:20",
    note: "",
    beatTag: { text: "", tone: "plain" },
    media: { path: `/p/${id}.mp4`, hash: `h-${id}`, width: 1080, height: 1920, durationSec: 20 },
    transcriptStatus: status,
    sourceState: "ok",
    ...(error ? { transcriptError: error } : {}),
  }) as FootageItem;

const story = (id: string, title: string, selected: boolean): StoryOption =>
  ({
    id,
    kind: "สั้นกระชับ",
    tone: "plain",
    durationSec: 30,
    title,
    shortTitle: title,
    shots: [],
    coverage: { text: "", level: "ok" },
    outline: [],
    selected,
    ratios: ["9:16"],
    concept: { id, title },
  }) as StoryOption;

/** A project in memory, a real job board and flow actions that act on both as the flow does. */
function setup(project: Project, flow: Partial<RunnerFlow> = {}) {
  let doc = project;
  const board = new JobBoard({ cancelCommand: async () => true, observe: () => undefined });
  const update = (change: (p: Project) => Project) => {
    doc = change(doc);
  };
  const calls: string[] = [];
  const fullFlow: RunnerFlow = {
    openProject: vi.fn(async () => void calls.push("open")),
    setTranscriptionPaused: vi.fn(async () => undefined),
    proposeStories: vi.fn(async () => void calls.push("propose")),
    buildStoryboards: vi.fn(async () => {
      calls.push("storyboards");
      const option = doc.storyOptions.find((o) => o.selected)!;
      const clipId = `clip-${option.id}`;
      const job = board.start({ kind: "storyboard", projectId: doc.id, label: "", target: clipId });
      update((p) => ({
        ...p,
        clips: [
          {
            id: clipId,
            storyOptionId: option.id,
            title: option.title,
            ratios: ["9:16"],
            scenes: [{ id: "s1" }, { id: "s2" }] as never,
            board: { scenes: [], plans: [], totalSec: 42, warnings: [] },
          },
        ],
      }));
      board.succeed(job, "AI ทำ Storyboard 2 ฉาก");
    }),
    renderClip: vi.fn(async (projectId, clipId, ratio) => {
      calls.push(`render ${ratio}`);
      const job = board.start({
        kind: "render",
        projectId,
        label: "",
        target: `${clipId}:${ratio}`,
      });
      setTimeout(() => board.succeed(job, "0:42"), 5);
    }),
    renderReusable: vi.fn(async () => false),
    ...flow,
  };
  const deps: RunnerDeps = {
    flow: fullFlow,
    project: (id) => (id === doc.id ? doc : undefined),
    channel: () => channel,
    jobs: () => board.getView().jobs,
    paused: () => false,
    update: (_id, change) => update(change),
    cancelJob: (id) => board.cancel(id),
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, Math.min(ms, 2))),
    now: Date.now,
  };
  const runs = new MagicRuns();
  runs.connect(deps);
  const ended = () =>
    new Promise<void>((resolve) => {
      runs.onEnd = () => resolve();
    });
  return {
    runs,
    ended,
    calls,
    board,
    update,
    get doc() {
      return doc;
    },
  };
}

function project(footageItems: FootageItem[], options: StoryOption[]): Project {
  return {
    ...newProject(channel, "p1", "footage", "ร้านกาแฟ"),
    footage: footageItems,
    storyOptions: options,
  };
}

describe("one-click run", () => {
  it("resumes at media after failing there, keeping the notes of the steps before it", async () => {
    let picks = 0;
    const t = setup(project([footage("f1", "done")], [story("o1", "ร้านกาแฟคั่วเอง", true)]), {
      autoPickBroll: async () => {
        picks += 1;
        if (picks === 1) throw pageError("offline", "ต่ออินเทอร์เน็ตไม่ได้");
      },
    });
    let ended = t.ended();
    t.runs.start("p1", false);
    await ended;
    const failed = t.runs.getView().runs.p1!;
    expect(failed.status).toBe("failed");
    expect(failed.error).toMatchObject({ step: "media", message: "ต่ออินเทอร์เน็ตไม่ได้" });
    expect(failed.steps.map((s) => s.state)).toEqual([
      "done",
      "done",
      "done",
      "failed",
      "waiting",
      "waiting",
    ]);
    const notes = { ...failed.record.notes };
    expect(notes).toEqual({
      transcribe: "ถอดเสียง 1 คลิป",
      stories: 'ใช้เรื่องที่เลือกไว้: "ร้านกาแฟคั่วเอง"',
      storyboard: "2 ฉาก · ยาว 0:42 · AI ทำ Storyboard 2 ฉาก",
    });
    // The summary so far is on the project.
    expect(magicRecordOf(t.doc)?.notes).toEqual(notes);

    ended = t.ended();
    expect(t.runs.resume("p1")).toBe(true);
    await ended;
    const done = t.runs.getView().runs.p1!;
    expect(done.status).toBe("done");
    expect(done.record.notes).toMatchObject(notes);
    expect(done.record.notes.render).toBe("ตัดต่อแล้ว 9:16 · ยาว 0:42");
    // The steps before media ran once: the project was opened and the board built only once.
    expect(t.calls).toEqual(["open", "storyboards", "render 9:16"]);
    expect(picks).toBe(2);
    expect(magicRecordOf(t.doc)?.clipId).toBe("clip-o1");
  });

  it("fails at transcribe with the first clip's error as hint when no clip could be transcribed", async () => {
    const t = setup(
      project([footage("f1", "error", "ไฟล์เสีย"), footage("f2", "error", "ไม่มีเสียง")], []),
    );
    const ended = t.ended();
    t.runs.start("p1", false);
    await ended;
    expect(t.runs.getView().runs.p1!.error).toEqual({
      code: "no_footage",
      message: "ยังไม่มีคลิปที่ถอดเสียงได้",
      hint: "ไฟล์เสีย",
      step: "transcribe",
    });
    // Cancelled or failed before a story was chosen: the failure still leaves its summary.
    expect(magicRecordOf(t.doc)).not.toBeNull();
  });

  it("reuses a render that still matches and starts no render job", async () => {
    const t = setup(project([footage("f1", "done")], [story("o1", "ร้านกาแฟคั่วเอง", true)]), {
      renderReusable: async () => true,
    });
    const ended = t.ended();
    t.runs.start("p1", false);
    await ended;
    const run = t.runs.getView().runs.p1!;
    expect(run.status).toBe("done");
    expect(run.record.notes.render).toBe("ใช้ไฟล์ที่ตัดต่อไว้แล้ว 9:16 · ยาว 0:42");
    expect(t.calls).not.toContain("render 9:16");
  });

  it("asks for stories when none is chosen and picks the first, noting the others", async () => {
    let t: ReturnType<typeof setup> | undefined;
    t = setup(project([footage("f1", "done")], []), {
      proposeStories: async () => {
        const job = t!.board.start({ kind: "stories", projectId: "p1", label: "" });
        t!.update((p) => ({
          ...p,
          storyOptions: [story("a", "เรื่องแรก", false), story("b", "เรื่องสอง", false)],
        }));
        t!.board.succeed(job, "AI เสนอ 2 เรื่อง");
      },
    });
    const ended = t.ended();
    t.runs.start("p1", false);
    await ended;
    const run = t.runs.getView().runs.p1!;
    expect(run.status).toBe("done");
    expect(run.record.notes.stories).toBe('เลือกเรื่องอันดับ 1: "เรื่องแรก" (มีอีก 1 เรื่องให้เปลี่ยน)');
    expect(run.record.story).toEqual({ optionId: "a", title: "เรื่องแรก", others: 1, reused: false });
    expect(t.doc.storyOptions.map((o) => o.selected)).toEqual([true, false]);
  });
});
