// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { pageError } from "../../bridge/errors";
import { JobBoard } from "../../flow/board";
import { defaultChannel } from "../../lib/project/defaults";
import { newProject } from "../../lib/project/newProject";
import type { Clip, FootageItem, Project, StoryOption } from "../../lib/project/types";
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

const story = (id: string, title: string, selected: boolean, voiceover = false): StoryOption =>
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
    concept: voiceover ? { id, title, footageVo: {} } : { id, title },
  }) as StoryOption;

const boardClip = (option: StoryOption): Clip => ({
  id: `clip-${option.id}`,
  storyOptionId: option.id,
  title: option.title,
  ratios: ["9:16"],
  scenes: [{ id: "s1" }, { id: "s2" }] as never,
  board: { scenes: [], plans: [], totalSec: 42, warnings: [] },
});

interface SetupOptions {
  flow?: Partial<RunnerFlow>;
  /** Titles of stories whose storyboard job fails. */
  failingBoards?: string[];
}

/**
 * A project in memory, a real job board and flow actions that act on both as the flow does:
 * each action starts its job on the board, writes the project and ends the job.
 */
function setup(project: Project, options: SetupOptions = {}) {
  let doc = project;
  let clock = 1_000_000;
  const board = new JobBoard({ cancelCommand: async () => true, observe: () => undefined });
  const update = (change: (p: Project) => Project) => {
    doc = change(doc);
  };
  const calls: string[] = [];
  const flow: RunnerFlow = {
    openProject: vi.fn(async () => void calls.push("open")),
    setTranscriptionPaused: vi.fn(async () => void calls.push("resume queue")),
    proposeStories: vi.fn(async () => void calls.push("propose")),
    buildStoryboards: vi.fn(async () => {
      calls.push("storyboards");
      for (const option of doc.storyOptions.filter((o) => o.selected)) {
        const clip = boardClip(option);
        if (doc.clips.some((c) => c.id === clip.id && c.board)) continue;
        const job = board.start({
          kind: "storyboard",
          projectId: doc.id,
          label: "",
          target: clip.id,
        });
        if (options.failingBoards?.includes(option.title)) {
          board.fail(job, pageError("ai_failed", "AI ตอบไม่ได้"));
          continue;
        }
        update((p) => ({ ...p, clips: [...p.clips.filter((c) => c.id !== clip.id), clip] }));
        board.succeed(job, "AI ทำ Storyboard 2 ฉาก");
      }
    }),
    renderClip: vi.fn(async (projectId, clipId, ratio) => {
      calls.push(`render ${clipId} ${ratio}`);
      const job = board.start({
        kind: "render",
        projectId,
        label: "",
        target: `${clipId}:${ratio}`,
      });
      setTimeout(() => board.succeed(job, "0:42"), 5);
    }),
    renderReusable: vi.fn(async () => false),
    // No empty b-roll slot: the flow starts no job.
    autoPickBroll: vi.fn(async () => undefined),
    ...options.flow,
  };
  const deps: RunnerDeps = {
    flow,
    project: (id) => (id === doc.id ? doc : undefined),
    channel: () => channel,
    jobs: () => board.getView().jobs,
    paused: (id) => board.isPaused(id),
    update: (_id, change) => update(change),
    cancelJob: (id) => board.cancel(id),
    decorationItems: async () => [
      { id: "opening", label: "ข้อความ Hook", value: "ไม่มี" },
      { id: "intro", label: "Intro", value: "ไม่ใส่" },
      { id: "music", label: "เพลง", value: "ไม่มีเพลง" },
      { id: "sfx", label: "เสียงประกอบ", value: "ไม่มี" },
      { id: "transitions", label: "ทรานสิชัน", value: "ตัดตรง" },
      { id: "logo", label: "โลโก้", value: "ไม่ใส่" },
    ],
    // The run's own clock moves by what it sleeps, so a 4 s wait passes at once.
    sleep: (ms) => {
      clock += ms;
      return new Promise((resolve) => setTimeout(resolve, 1));
    },
    now: () => clock,
  };
  const runs = new MagicRuns();
  runs.connect(deps);
  /** Starts (or resumes) and answers the run as it ended. */
  const go = async (how: "start" | "resume", allStories = false) => {
    const ended = new Promise<void>((resolve) => {
      runs.onEnd = () => resolve();
    });
    expect(how === "start" ? runs.start(doc.id, allStories) : runs.resume(doc.id)).toBe(true);
    await ended;
    return runs.getView().runs[doc.id]!;
  };
  return {
    runs,
    go,
    calls,
    board,
    flow,
    update,
    get doc() {
      return doc;
    },
  };
}

function project(footageItems: FootageItem[], options: StoryOption[], clips: Clip[] = []): Project {
  return {
    ...newProject(channel, "p1", "footage", "ร้านกาแฟ"),
    footage: footageItems,
    storyOptions: options,
    clips,
  };
}

const states = (run: { steps: { state: string }[] }) => run.steps.map((s) => s.state);

describe("one-click run", () => {
  it("resumes at media after failing there, keeping the notes of the steps before it", async () => {
    let picks = 0;
    const t = setup(project([footage("f1", "done")], [story("o1", "ร้านกาแฟคั่วเอง", true)]), {
      flow: {
        autoPickBroll: async () => {
          picks += 1;
          if (picks === 1) throw pageError("offline", "ต่ออินเทอร์เน็ตไม่ได้");
        },
      },
    });
    const failed = await t.go("start");
    expect(failed.status).toBe("failed");
    expect(failed.error).toMatchObject({ step: "media", message: "ต่ออินเทอร์เน็ตไม่ได้" });
    expect(states(failed)).toEqual(["done", "done", "done", "failed", "waiting", "waiting"]);
    const notes = { ...failed.record.notes };
    expect(notes).toEqual({
      transcribe: "ถอดเสียง 1 คลิป",
      stories: 'ใช้เรื่องที่เลือกไว้: "ร้านกาแฟคั่วเอง"',
      storyboard: "2 ฉาก · ยาว 0:42 · AI ทำ Storyboard 2 ฉาก",
    });
    // The summary so far is on the project.
    expect(magicRecordOf(t.doc)?.notes).toEqual(notes);

    const done = await t.go("resume");
    expect(done.status).toBe("done");
    expect(done.record.notes).toMatchObject(notes);
    expect(done.record.notes.media).toBe("ไม่มีช่วงที่ต้องหา B-roll เพิ่ม");
    expect(done.record.notes.render).toBe("ตัดต่อแล้ว 9:16 · ยาว 0:42");
    // The steps before media ran once: the project was opened and the board built only once.
    expect(t.calls).toEqual(["open", "storyboards", "render clip-o1 9:16"]);
    expect(picks).toBe(2);
    expect(magicRecordOf(t.doc)?.clipId).toBe("clip-o1");
  });

  it("fails at transcribe with the first clip's error as hint when no clip could be transcribed", async () => {
    const t = setup(
      project([footage("f1", "error", "ไฟล์เสีย"), footage("f2", "error", "ไม่มีเสียง")], []),
    );
    const run = await t.go("start");
    expect(run.error).toEqual({
      code: "no_footage",
      message: "ยังไม่มีคลิปที่ถอดเสียงได้",
      hint: "ไฟล์เสีย",
      step: "transcribe",
    });
    // A failure before a story was chosen still leaves its summary.
    expect(magicRecordOf(t.doc)).not.toBeNull();
  });

  it("fails at transcribe with the error of the last transcription job when it has one", async () => {
    const t = setup(project([footage("f1", "error")], []));
    const job = t.board.start({ kind: "transcribe", projectId: "p1", label: "", target: "f1" });
    t.board.fail(job, pageError("no_key", "ยังไม่ได้ใส่ key ถอดเสียง", { hint: "ใส่ key ก่อน" }));
    const run = await t.go("start");
    expect(run.error).toMatchObject({
      code: "no_key",
      message: "ยังไม่ได้ใส่ key ถอดเสียง",
      hint: "ใส่ key ก่อน",
      step: "transcribe",
    });
  });

  it("resumes a paused transcription queue once and notes the clips of each kind", async () => {
    const t = setup(
      project(
        [footage("f1", "queued"), footage("f2", "no-audio"), footage("f3", "error", "พัง")],
        [story("o1", "เรื่องเดียว", true)],
      ),
      {
        flow: {
          setTranscriptionPaused: async (projectId, paused) => {
            t.calls.push(`paused ${paused}`);
            t.board.setPaused(projectId, paused);
            setTimeout(
              () =>
                t.update((p) => ({
                  ...p,
                  footage: p.footage.map((f) =>
                    f.id === "f1" ? { ...f, transcriptStatus: "done" } : f,
                  ),
                })),
              5,
            );
          },
        },
      },
    );
    t.board.setPaused("p1", true);
    const run = await t.go("start");
    expect(run.status).toBe("done");
    expect(t.calls.filter((c) => c.startsWith("paused"))).toEqual(["paused false"]);
    expect(run.record.notes.transcribe).toBe(
      "ถอดเสียง 1 คลิป · คลิปภาพไม่มีเสียงพูด 1 คลิป · ข้าม 1 คลิปที่ถอดเสียงไม่สำเร็จ",
    );
  });

  it("reuses a render that still matches and starts no render job", async () => {
    const t = setup(project([footage("f1", "done")], [story("o1", "ร้านกาแฟคั่วเอง", true)]), {
      flow: { renderReusable: async () => true },
    });
    const run = await t.go("start");
    expect(run.status).toBe("done");
    expect(run.record.notes.render).toBe("ใช้ไฟล์ที่ตัดต่อไว้แล้ว 9:16 · ยาว 0:42");
    expect(t.calls.some((c) => c.startsWith("render"))).toBe(false);
  });

  it("asks for stories when none is chosen and picks the first, noting the others", async () => {
    let t: ReturnType<typeof setup> | undefined;
    t = setup(project([footage("f1", "done")], []), {
      flow: {
        proposeStories: async () => {
          const job = t!.board.start({ kind: "stories", projectId: "p1", label: "" });
          t!.update((p) => ({
            ...p,
            storyOptions: [story("a", "เรื่องแรก", false), story("b", "เรื่องสอง", false)],
          }));
          t!.board.succeed(job, "AI เสนอ 2 เรื่อง");
        },
      },
    });
    const run = await t.go("start");
    expect(run.status).toBe("done");
    expect(run.record.notes.stories).toBe('เลือกเรื่องอันดับ 1: "เรื่องแรก" (มีอีก 1 เรื่องให้เปลี่ยน)');
    expect(run.record.story).toEqual({ optionId: "a", title: "เรื่องแรก", others: 1, reused: false });
    expect(t.doc.storyOptions.map((o) => o.selected)).toEqual([true, false]);
  });

  it("fails at stories when the AI's job never shows up", async () => {
    const t = setup(project([footage("f1", "done")], []), {
      flow: { proposeStories: async () => Promise.reject(pageError("browser", "ใช้ได้ในแอป")) },
    });
    const run = await t.go("start");
    expect(run.error).toMatchObject({
      step: "stories",
      message: "ยังเริ่มให้ AI เสนอเรื่องไม่ได้",
      hint: 'เปิดขั้น "เลือกเรื่อง" แล้วกด "ให้ AI เสนอเรื่อง"',
    });
    // Failed (not stopped) before a story was chosen: the summary stays.
    expect(magicRecordOf(t.doc)?.notes.transcribe).toBe("ถอดเสียง 1 คลิป");
  });

  it("makes every selected story in an all-stories run, skipping the ones whose board fails", async () => {
    const options = [
      story("o1", "เรื่องหนึ่ง", true),
      story("o2", "เรื่องสอง", true),
      story("o3", "เรื่องสาม", true),
    ];
    const t = setup(project([footage("f1", "done")], options), {
      failingBoards: ["เรื่องหนึ่ง", "เรื่องสาม"],
    });
    const run = await t.go("start", true);
    expect(run.status).toBe("done");
    expect(run.record.notes.stories).toBe('ทำทุกเรื่อง 3 เรื่อง: "เรื่องหนึ่ง" · "เรื่องสอง" · "เรื่องสาม"');
    expect(run.record.notes.storyboard).toBe(
      'เรื่อง 1: ข้าม "เรื่องหนึ่ง" (ทำ Storyboard ไม่สำเร็จ) · ' +
        "เรื่อง 2: 2 ฉาก · ยาว 0:42 · " +
        'เรื่อง 3: ข้าม "เรื่องสาม" (ทำ Storyboard ไม่สำเร็จ)',
    );
    expect(run.record).toMatchObject({ clipId: "clip-o2", clipIds: ["clip-o2"] });
    expect(t.calls.filter((c) => c.startsWith("render"))).toEqual(["render clip-o2 9:16"]);
  });

  it("keeps only the first selected story of a single-story run", async () => {
    const options = [story("o1", "เรื่องหนึ่ง", true), story("o2", "เรื่องสอง", true)];
    const t = setup(project([footage("f1", "done")], options));
    const run = await t.go("start");
    expect(run.status).toBe("done");
    expect(t.doc.storyOptions.map((o) => o.selected)).toEqual([true, false]);
    expect(run.record.notes.stories).toBe('ใช้เรื่องที่เลือกไว้: "เรื่องหนึ่ง" (มีอีก 1 เรื่องให้เปลี่ยน)');
    expect(run.record.clipIds).toBeUndefined();
  });

  it("names the channel's finishing choices and moves the project on to the finish step", async () => {
    const t = setup(project([footage("f1", "done")], [story("o1", "เรื่อง", true)]));
    const run = await t.go("start");
    expect(run.record.notes.decorate).toBe(
      "ใช้ค่าของช่อง: ข้อความ Hook ไม่มี · เพลง ไม่มีเพลง · เสียงประกอบ ไม่มี · ทรานสิชัน ตัดตรง",
    );
    expect(t.doc.step).toBeGreaterThanOrEqual(5);
  });

  it.each([
    [
      "a failed pick",
      (t: ReturnType<typeof setup>, job: string) =>
        t.board.fail(job, pageError("not_found", "หาภาพไม่เจอ")),
      "ยังเลือก B-roll ไม่ครบ (หาภาพไม่เจอ) — ช่วงที่ขาดใช้ภาพคนพูดแทน เลือกเองได้ใน Storyboard",
    ],
    [
      "a finished pick",
      (t: ReturnType<typeof setup>, job: string) => t.board.succeed(job, "ได้ภาพ 3/4 ช่วง"),
      "ได้ภาพ 3/4 ช่วง",
    ],
  ])("notes %s of b-roll without failing the run", async (_name, end, text) => {
    let t: ReturnType<typeof setup> | undefined;
    t = setup(project([footage("f1", "done")], [story("o1", "เรื่อง", true)]), {
      flow: {
        autoPickBroll: async (projectId, clipId) => {
          const job = t!.board.start({ kind: "broll", projectId, label: "", target: clipId });
          setTimeout(() => end(t!, job), 5);
        },
      },
    });
    const run = await t.go("start");
    expect(run.status).toBe("done");
    expect(run.record.notes.media).toBe(text);
  });

  it("stops a voice-over clip at media until the app can voice it", async () => {
    const option = story("o1", "พากย์ทับภาพ", true, true);
    const clip: Clip = {
      id: "clip-o1",
      storyOptionId: "o1",
      title: option.title,
      ratios: ["9:16"],
      scenes: [],
      voiceover: {
        scenes: [{ id: "v1" }, { id: "v2" }],
        gapSec: 0.25,
        tailSec: 0.6,
        warnings: [],
        createdAt: 1,
      },
    };
    const t = setup(project([footage("f1", "no-audio")], [option], [clip]));
    const run = await t.go("start");
    expect(run.record.notes.stories).toBe('ใช้เรื่องที่เลือกไว้: "พากย์ทับภาพ" · AI พากย์ทับภาพ');
    expect(run.record.mode).toBe("footage-vo");
    expect(run.record.notes.storyboard).toBe("2 ฉาก");
    expect(run.error).toEqual({
      code: "no_voice",
      message: "ยังทำเสียงพากย์ไม่ได้",
      hint: 'เปิดขั้น Storyboard แล้วกด "สร้างเสียงพากย์ที่ยังขาด"',
      step: "media",
    });
    expect(t.flow.autoPickBroll).not.toHaveBeenCalled();
  });

  it("voices a voice-over clip and notes what its voice and picture jobs said", async () => {
    const option = story("o1", "พากย์ทับภาพ", true, true);
    const clip: Clip = {
      id: "clip-o1",
      storyOptionId: "o1",
      title: option.title,
      ratios: ["9:16"],
      scenes: [],
      voiceover: { scenes: [{ id: "v1" }], gapSec: 0.25, tailSec: 0.6, warnings: [], createdAt: 1 },
    };
    let t: ReturnType<typeof setup> | undefined;
    t = setup(project([footage("f1", "no-audio")], [option], [clip]), {
      flow: {
        voiceover: {
          makeAll: async (projectId, clipId) => {
            const voice = t!.board.start({ kind: "voice", projectId, label: "", target: clipId });
            t!.board.succeed(voice, "เสียงพากย์ 1 ฉาก");
            const pictures = t!.board.start({
              kind: "visuals",
              projectId,
              label: "",
              target: clipId,
            });
            t!.board.fail(pictures, pageError("not_found", "หาไม่เจอ"));
          },
        },
        // The render of a voice-over clip is its own flow's; here it simply ends.
        renderReusable: async () => true,
      },
    });
    const run = await t.go("start");
    expect(run.status).toBe("done");
    expect(run.record.notes.media).toBe(
      "เสียงพากย์ 1 ฉาก · บางฉากยังไม่มีภาพ (ใช้ภาพคลิปของคุณ) — เปลี่ยนภาพเองได้ใน Storyboard",
    );
  });

  it("stops: the running step waits again, the project's jobs are cancelled, nothing is stored before a story", async () => {
    let t: ReturnType<typeof setup> | undefined;
    let stories = "";
    t = setup(project([footage("f1", "done")], []), {
      flow: {
        proposeStories: async () => {
          stories = t!.board.start({ kind: "stories", projectId: "p1", label: "" });
          // Cancelled as a user would while the AI reads the footage.
          setTimeout(() => t!.runs.cancel("p1"), 5);
        },
      },
    });
    const other = t.board.start({ kind: "transcribe", projectId: "p1", label: "", target: "f9" });
    const run = await t.go("start");
    expect(run.status).toBe("cancelled");
    expect(states(run)).toEqual(["done", "waiting", "waiting", "waiting", "waiting", "waiting"]);
    expect(t.board.getView().jobs[stories]!.status).toBe("cancelled");
    // Only the run's own kinds of job are stopped.
    expect(t.board.getView().jobs[other]!.status).toBe("running");
    expect(t.doc.magic).toBeUndefined();

    // Going on starts from the first step not done.
    t.update((p) => ({ ...p, storyOptions: [story("o1", "เรื่อง", true)] }));
    const done = await t.go("resume");
    expect(done.status).toBe("done");
    expect(t.calls.filter((c) => c === "open")).toHaveLength(1);
  });

  it("ignores a start while the project's run is running, and forgets only ended runs", async () => {
    const t = setup(project([footage("f1", "done")], [story("o1", "เรื่อง", true)]));
    const ended = new Promise<void>((resolve) => {
      t.runs.onEnd = () => resolve();
    });
    expect(t.runs.start("p1", false)).toBe(true);
    expect(t.runs.start("p1", false)).toBe(false);
    t.runs.dismiss("p1");
    expect(t.runs.getView().runs.p1?.status).toBe("running");
    await ended;
    t.runs.dismiss("p1");
    expect(t.runs.getView().runs.p1).toBeUndefined();
  });
});
