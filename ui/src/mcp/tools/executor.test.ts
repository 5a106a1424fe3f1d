// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { JobBoard } from "../../flow/board";
import type { JobKind } from "../../flow/tracker";
import { newProject, sampleChannel } from "../../lib/project";
import type { Clip, FootageItem, Project, VoiceoverScene } from "../../lib/project/types";
import { memoryBackend, ProjectStore } from "../../store";
import { TOOL_NAMES } from "../manifest";
import type { AnimationQueue, ToolFlow, ToolHost } from "./context";
import { createExecutor, EXECUTED_TOOLS, type Executor } from "./executor";
import { MAX_TOOL_JOBS } from "./jobs";

const channel = sampleChannel();

const voClip = (id: string, scenes: VoiceoverScene[], extra: Partial<Clip> = {}): Clip => ({
  id,
  storyOptionId: "voiceover",
  title: "คลิปเสียง",
  ratios: ["9:16"],
  scenes: [],
  voiceover: { scenes, gapSec: 0.25, tailSec: 0.6, warnings: [], createdAt: 1 },
  ...extra,
});

const footageClip: Clip = {
  id: "cf",
  storyOptionId: "o1",
  title: "คลิปฟุตเทจ",
  ratios: ["16:9"],
  scenes: [
    {
      id: "s1",
      kind: "hook",
      tone: "blue",
      start: "0:00",
      end: "0:04",
      text: "สวัสดี",
      status: "review",
      tags: [],
      framing: "",
      options: { subtitles: true, broll: false, matte: false, zoom: false },
      chat: [],
    },
  ],
  board: {
    scenes: [{ id: "s1", beat: "HOOK", keepPhraseIds: [] }],
    plans: [],
    totalSec: 4,
    warnings: [],
  },
};

const cafe: FootageItem = {
  id: "f1",
  name: "cafe.mp4",
  duration: "0:10",
  note: "",
  beatTag: { text: "", tone: "plain" },
  media: {
    path: "/p/cafe.mp4",
    hash: "h1",
    width: 1080,
    height: 1920,
    durationSec: 10,
    hasAudio: false,
  },
  transcriptStatus: "no-audio",
  sourceState: "ok",
  visual: {
    kind: "visual",
    speechSec: 0,
    words: 0,
    description: "ร้านกาแฟยามเช้า",
    best: { start: 2, end: 6 },
  },
};

const scenes = () => [
  {
    id: "p1",
    beat: "HOOK",
    text: "กาแฟดีต้องคั่วเอง",
    query: "coffee",
    voice: { path: "/v/p1.mp3", durationSec: 2 },
  },
  { id: "p2", beat: "POINT", text: "เมล็ดสดหอมกว่า", query: "", subtitles: false },
  {
    id: "p3",
    beat: "CLOSER",
    text: "ลองดูนะ",
    query: "",
    visual: { source: "screen", label: "จอ" },
  },
];

function fixture(): Project {
  return {
    ...newProject(channel, "p1", "pasted-script", "กาแฟ"),
    footage: [cafe],
    clips: [
      footageClip,
      voClip("cv", scenes(), {
        renders: {
          "9:16": {
            outPath: "/out/cv.mp4",
            durationSec: 12.34,
            width: 720,
            height: 1280,
            size: 1,
            captions: null,
          },
        },
      }),
    ],
  };
}

/** Flow operations that open their flow job on the board and end when the test says so. */
function scriptedFlow(board: JobBoard) {
  const calls: string[] = [];
  const open = new Map<string, { id: string; resolve: (v: unknown) => void }>();
  const start = (kind: JobKind, projectId: string, target: string | undefined, value: unknown) => {
    calls.push(`${kind}:${target ?? ""}`);
    return new Promise<never>((resolve) => {
      const id = board.start({ kind, projectId, label: `งาน ${kind}`, target });
      open.set(kind, { id, resolve: () => resolve(value as never) });
    });
  };
  const flow: ToolFlow & { saved: string | null } = {
    saved: "/home/u/clip.mp4",
    planFromPaste: (projectId) => start("storyboard", projectId, "x", "x"),
    synthesize: (projectId, clipId) => start("voice", projectId, clipId, true),
    visuals: (projectId, clipId) => start("visuals", projectId, clipId, true),
    pickAndImport: async () => undefined,
    renderClip: (projectId, clipId, ratio) =>
      start("render", projectId, `${clipId}:${ratio}`, undefined),
    saveRender: async () => flow.saved,
    saveSrt: async () => flow.saved,
  };
  return {
    flow,
    calls,
    /** Ends the kind's flow job well (its operation resolves) or with an error. */
    finish(kind: JobKind, error?: { code: string; message: string; hint?: string }) {
      const entry = open.get(kind)!;
      if (error) board.fail(entry.id, error);
      else board.succeed(entry.id);
      entry.resolve(undefined);
    },
    flowJob: (kind: JobKind) => board.getView().jobs[open.get(kind)!.id]!,
  };
}

let store: ProjectStore;
let board: JobBoard;
let scripted: ReturnType<typeof scriptedFlow>;
let tools: Executor;
let host: ToolHost;
let clock: number;

async function setUp(project: Project = fixture(), extra: Partial<ToolHost> = {}) {
  const map = new Map<string, string>();
  const envelope = (data: unknown) => JSON.stringify({ schemaVersion: 4, savedAt: 1, data });
  map.set("zorvik.channels", envelope({ channels: [channel], activeChannelId: channel.id }));
  map.set("zorvik.project.p1", envelope(project));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  clock = 1000;
  board = new JobBoard({
    observe: () => undefined,
    now: () => clock,
    cancelCommand: async () => null,
  });
  scripted = scriptedFlow(board);
  host = {
    store,
    board,
    flow: scripted.flow,
    inShell: true,
    animations: () => Promise.reject(new Error("no animations here")),
    now: () => clock,
    sleep: async (ms) => void (clock += ms),
    ...extra,
  };
  tools = createExecutor(host);
}

const project = () => store.state.projects.find((p) => p.id === "p1")!;
const clip = (id: string) => project().clips.find((c) => c.id === id)!;
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => setUp());
afterEach(() => store.stop());

describe("the tool list", () => {
  it("runs exactly the manifest's seventeen tools", () => {
    expect(TOOL_NAMES).toHaveLength(17);
    expect([...EXECUTED_TOOLS].sort()).toEqual([...TOOL_NAMES].sort());
    expect(tools.names).toEqual(TOOL_NAMES);
  });
});

describe("argument and lookup errors", () => {
  const cases: [string, Record<string, unknown>, string][] = [
    ["get_project", {}, "ต้องระบุ project_id"],
    ["get_project", { project_id: "" }, "ต้องระบุ project_id"],
    ["get_project", { project_id: 5 }, "project_id ต้องเป็นข้อความ"],
    ["get_project", { project_id: "nope" }, "ไม่พบโปรเจกต์ nope (ดู list_projects)"],
    ["list_scenes", { project_id: "p1", clip_id: "zz" }, "ไม่พบคลิป zz ในโปรเจกต์นี้"],
    ["synthesize_voice", { project_id: "p1", scene_ids: "p1" }, "scene_ids ต้องเป็นรายการข้อความ"],
    [
      "synthesize_voice",
      { project_id: "p1", scene_ids: ["p1", "x", "y"] },
      "ไม่พบฉาก x, y (ดู list_scenes)",
    ],
    [
      "synthesize_voice",
      { project_id: "p1", clip_id: "cf" },
      "คลิปนี้ตัดจากฟุตเทจ — เครื่องมือนี้ใช้กับคลิปเสียงพากย์ AI (แก้คลิปฟุตเทจได้ในแอป)",
    ],
    ["set_finish", { project_id: "p1", intro: "yes" }, "intro ต้องเป็น true / false"],
    [
      "set_finish",
      { project_id: "p1", color: "sepia" },
      "color ต้องเป็น none / normal / food / warm / vivid / cool / film / mono",
    ],
    [
      "set_scene_visual",
      { project_id: "p1", scene_id: "p1", source: "own", footage_id: "f1", start_sec: -1 },
      "start_sec ต้องเป็นตัวเลข (วินาที)",
    ],
    [
      "set_scene_visual",
      { project_id: "p1", scene_id: "p1", source: "web" },
      "source ต้องเป็น stock / card / own / image",
    ],
    [
      "set_scene_visual",
      { project_id: "p1", scene_id: "p9", source: "card" },
      "ไม่พบฉาก p9 (ดู list_scenes)",
    ],
    [
      "set_scene_visual",
      { project_id: "p1", scene_id: "p1", source: "own", footage_id: "f9" },
      "ไม่พบคลิป f9 ในโปรเจกต์ (ดู get_project footage)",
    ],
    [
      "set_scene_visual",
      { project_id: "p1", scene_id: "p1", source: "image", attachment_id: "img1" },
      "รูปที่วางใช้ได้เฉพาะในแชตของแอป Zorvik — ผ่าน MCP ใช้ source stock / card / own แทน",
    ],
    ["render", { project_id: "p1", ratio: "3:2" }, "ratio ต้องเป็น 9:16 / 1:1 / 4:5 / 16:9"],
    ["get_job_status", { job_id: "mcp-0" }, "ไม่พบงาน mcp-0 (งานจากการเชื่อมต่อนี้เท่านั้น)"],
    ["cancel_job", { job_id: "mcp-0" }, "ไม่พบงาน mcp-0"],
    ["Render", {}, "ไม่รู้จักเครื่องมือ Render"],
  ];
  it.each(cases)("%s %j fails with its Thai text", async (name, args, message) => {
    await expect(tools.call(name, args)).rejects.toThrow(message);
  });

  it("a project without clips has nothing to choose", async () => {
    await setUp({ ...fixture(), clips: [] });
    await expect(tools.call("list_scenes", { project_id: "p1" })).rejects.toThrow(
      "โปรเจกต์นี้ยังไม่มีคลิป",
    );
  });
});

describe("reading tools", () => {
  it("lists the channels and the non-draft projects with their clips", async () => {
    // A new project stays a draft until something is typed into it.
    store.createProject(channel.id, "script");
    expect(await tools.call("list_channels", {})).toEqual({
      channels: [{ id: channel.id, name: channel.name, active: true }],
    });
    const listed = (await tools.call("list_projects", { channel_id: channel.id })) as {
      projects: { id: string; clips: unknown[] }[];
    };
    expect(listed.projects.map((p) => p.id)).toEqual(["p1"]);
    expect(listed.projects[0]!.clips).toEqual([
      { id: "cf", title: "คลิปฟุตเทจ", kind: "footage", ratios: ["16:9"], scenes: 1, rendered: [] },
      {
        id: "cv",
        title: "คลิปเสียง",
        kind: "voiceover",
        ratios: ["9:16"],
        scenes: 3,
        rendered: [{ ratio: "9:16", path: "/out/cv.mp4", duration_sec: 12.3 }],
      },
    ]);
    expect(await tools.call("list_projects", { channel_id: "other" })).toEqual({ projects: [] });
  });

  it("gives one project with its footage, pasted script and finish", async () => {
    const long = "ก".repeat(700);
    await setUp({ ...fixture(), pastedScript: long });
    const got = (await tools.call("get_project", { project_id: "p1" })) as Record<string, any>;
    expect(got.start_mode).toBe("pasted-script");
    expect(got.footage).toEqual([
      { id: "f1", name: "cafe.mp4", duration: "0:10", kind: "picture", shows: "ร้านกาแฟยามเช้า" },
    ]);
    expect(got.pasted_script).toBe("ก".repeat(600) + "…");
    expect(got.clips[1].finish).toEqual({
      captions: "some",
      transitions: "channel",
      transition_kind: "mixed",
      color: "none",
      music: "channel",
      intro: "channel",
      outro: "channel",
      logo: "channel",
      sound_effects: "on",
      keyword_popups: "channel",
    });
    expect(got.clips[0].finish.captions).toBe("channel");
  });

  it("lists a voice-over clip's scenes, and a footage clip's as read-only", async () => {
    const vo = (await tools.call("list_scenes", { project_id: "p1" })) as Record<string, any>;
    expect(vo.clip_id).toBe("cv");
    expect(vo.scenes[0]).toEqual({
      id: "p1",
      n: 1,
      beat: "HOOK",
      text: "กาแฟดีต้องคั่วเอง",
      picture: null,
      picture_query: "coffee",
      voice: "made",
    });
    expect(vo.scenes[1]).toMatchObject({ voice: "missing", captions: "off", picture_query: null });
    expect(vo.scenes[2].picture).toEqual({ source: "screen", label: "จอ" });
    const footage = (await tools.call("list_scenes", {
      project_id: "p1",
      clip_id: "cf",
    })) as Record<string, any>;
    expect(footage).toMatchObject({ kind: "footage", read_only: true });
    expect(footage.scenes[0]).toEqual({
      id: "s1",
      n: 1,
      kind: "hook",
      start: "0:00",
      end: "0:04",
      text: "สวัสดี",
    });
  });

  it("reports that use is not limited", async () => {
    expect(await tools.call("get_credits", {})).toEqual({
      state: "off",
      message: "ระบบเครดิตยังไม่เปิด — ใช้ได้ไม่จำกัด",
    });
  });
});

describe("set_scene_text", () => {
  it("refuses 2,001 characters and takes 2,000 as one undo step that drops the renders", async () => {
    const args = { project_id: "p1", clip_id: "cv", scene_id: "p2" };
    await expect(tools.call("set_scene_text", { ...args, text: "ก".repeat(2001) })).rejects.toThrow(
      "ข้อความยาวเกิน 2,000 ตัวอักษร",
    );
    expect(clip("cv").renders).toBeDefined();
    const done = await tools.call("set_scene_text", { ...args, text: "ข".repeat(2000) });
    expect(done).toEqual({
      ok: true,
      message: "แก้ข้อความแล้ว — เรียก synthesize_voice เพื่อสร้างเสียงบรรทัดนี้ใหม่",
    });
    expect(clip("cv").voiceover!.scenes[1]!.text).toBe("ข".repeat(2000));
    expect(clip("cv").renders).toBeUndefined();
    expect(store.state.history.p1!.undo.at(-1)!.label).toBe("แก้ข้อความฉาก 2");
  });
});

describe("costly tools and their jobs", () => {
  it("asks first without confirm, then starts the voice job and reports it to the end", async () => {
    const asked = await tools.call("synthesize_voice", { project_id: "p1", confirm: "true" });
    expect(asked).toEqual({
      needs_confirm: true,
      message:
        "สร้างเสียงพากย์ AI อาจใช้เครดิต / โควต้า AI ของผู้ใช้ — ถามผู้ใช้ก่อน แล้วเรียกอีกครั้งพร้อม confirm: true",
    });
    expect(scripted.calls).toEqual([]);

    const started = (await tools.call("synthesize_voice", { project_id: "p1", confirm: true })) as {
      job_id: string;
    };
    expect(started).toEqual({ job_id: expect.stringMatching(/^mcp-\d+$/), clip_id: "cv" });
    await settle();
    expect(scripted.calls).toEqual(["voice:cv"]);
    board.progress(scripted.flowJob("voice").id, { pct: 41.6, message: "2/5" });
    expect(await tools.call("get_job_status", { job_id: started.job_id })).toEqual({
      job_id: started.job_id,
      tool: "synthesize_voice",
      project_id: "p1",
      status: "running",
      percent: 42,
      step: "งาน voice",
      message: "2/5",
    });
    scripted.finish("voice");
    await settle();
    expect(tools.job(started.job_id)).toMatchObject({ status: "done", percent: 100 });
  });

  it("reports a failed flow job with its message and hint", async () => {
    const { job_id } = (await tools.call("find_visuals", { project_id: "p1", confirm: true })) as {
      job_id: string;
    };
    await settle();
    scripted.finish("visuals", { code: "no_key", message: "ไม่มีคีย์", hint: "ใส่คีย์ก่อน" });
    await settle();
    expect(tools.job(job_id)).toMatchObject({ status: "error", error: "ไม่มีคีย์ · ใส่คีย์ก่อน" });
  });

  it("renders once when asked twice: the second job follows the first and both get the file", async () => {
    const asked = await tools.call("render", { project_id: "p1", clip_id: "cv", confirm: true });
    expect(asked).toMatchObject({ clip_id: "cv", ratio: "9:16" });
    const noConfirm = await tools.call("render", { project_id: "p1", clip_id: "cv" });
    expect(noConfirm).toMatchObject({ needs_confirm: true, ratio: "9:16", credits: 0 });
    await settle();
    clock += 50;
    const second = (await tools.call("render", {
      project_id: "p1",
      clip_id: "cv",
      confirm: true,
    })) as {
      job_id: string;
    };
    await settle();
    expect(scripted.calls).toEqual(["render:cv:9:16"]);
    expect(tools.job(second.job_id)).toMatchObject({ status: "running" });
    store.updateProject("p1", (p) => ({
      ...p,
      clips: p.clips.map((c) =>
        c.id === "cv"
          ? {
              ...c,
              renders: {
                "9:16": {
                  outPath: "/out/new.mp4",
                  durationSec: 9.87,
                  width: 720,
                  height: 1280,
                  size: 2,
                  captions: null,
                },
              },
            }
          : c,
      ),
    }));
    scripted.finish("render");
    await settle();
    const result = { path: "/out/new.mp4", duration_sec: 9.9, width: 720, height: 1280 };
    expect(tools.job((asked as { job_id: string }).job_id)).toMatchObject({
      status: "done",
      result,
    });
    expect(tools.job(second.job_id)).toMatchObject({ status: "done", result });
  });

  it("keeps only the last hundred jobs, and another caller's jobs are unknown", async () => {
    const first = (await tools.call("render", { project_id: "p1", confirm: true })) as {
      job_id: string;
    };
    for (let i = 0; i < MAX_TOOL_JOBS; i++)
      await tools.call("render", { project_id: "p1", confirm: true });
    await expect(tools.call("get_job_status", { job_id: first.job_id })).rejects.toThrow(
      `ไม่พบงาน ${first.job_id} (งานจากการเชื่อมต่อนี้เท่านั้น)`,
    );
    const other = createExecutor(host);
    const last = `mcp-${Number(first.job_id.slice(4)) + MAX_TOOL_JOBS}`;
    expect(tools.job(last)).not.toBeNull();
    expect(other.job(last)).toBeNull();
    await expect(other.call("get_job_status", { job_id: last })).rejects.toThrow(
      "งานจากการเชื่อมต่อนี้เท่านั้น",
    );
  });

  it("cancels a running job once; a finished one is not running", async () => {
    const { job_id } = (await tools.call("render", { project_id: "p1", confirm: true })) as {
      job_id: string;
    };
    await settle();
    expect(await tools.call("cancel_job", { job_id })).toEqual({ ok: true, message: "สั่งยกเลิกแล้ว" });
    expect(board.isCancelled(scripted.flowJob("render").id)).toBe(true);
    scripted.finish("render", { code: "cancelled", message: "ยกเลิกแล้ว" });
    await settle();
    expect(tools.job(job_id)).toMatchObject({ status: "cancelled" });
    await expect(tools.call("cancel_job", { job_id })).rejects.toThrow("งานนี้ไม่ได้กำลังทำอยู่");
  });
});

describe("set_scene_visual", () => {
  it("puts a stretch of an own clip within its length: 12 s into a 10 s clip gives 9.5–10", async () => {
    const got = await tools.call("set_scene_visual", {
      project_id: "p1",
      scene_id: "p1",
      source: "own",
      footage_id: "f1",
      start_sec: 12,
    });
    expect(got).toEqual({
      ok: true,
      scene: "p1",
      picture: { source: "own", label: "cafe.mp4", start_sec: 9.5 },
    });
    const scene = clip("cv").voiceover!.scenes[0] as Record<string, any>;
    expect(scene.visual).toMatchObject({
      source: "own",
      startSec: 9.5,
      durationSec: 0.5,
      data: { end: 10 },
    });
    expect(scene.visualHint).toBe("own");
    expect(clip("cv").renders).toBeUndefined();
    expect(store.state.history.p1!.undo.at(-1)!.label).toBe("เปลี่ยนภาพฉาก 1");
  });

  it("takes the clip's best part by default and a picture pasted in the chat", async () => {
    await setUp(fixture(), {
      pastedImages: () => [{ id: "img1", path: "/p/chat_1.png" }],
      probeImage: async () => ({ width: 800, height: 600 }),
    });
    await tools.call("set_scene_visual", {
      project_id: "p1",
      scene_id: "p2",
      source: "own",
      footage_id: "f1",
    });
    expect((clip("cv").voiceover!.scenes[1] as Record<string, any>).visual).toMatchObject({
      startSec: 2,
      durationSec: 4,
    });
    await expect(
      tools.call("set_scene_visual", {
        project_id: "p1",
        scene_id: "p2",
        source: "image",
        attachment_id: "img7",
      }),
    ).rejects.toThrow("ไม่พบรูป img7 ที่วางในแชต");
    const got = await tools.call("set_scene_visual", {
      project_id: "p1",
      scene_id: "p2",
      source: "image",
      attachment_id: "img1",
    });
    expect(got).toMatchObject({ ok: true, picture: { source: "image", label: "รูปที่วางในแชต" } });
    expect((clip("cv").voiceover!.scenes[1] as Record<string, any>).visual).toMatchObject({
      path: "/p/chat_1.png",
      width: 800,
    });
  });

  it("stores a stock query after approval and looks for that one scene", async () => {
    const args = {
      project_id: "p1",
      scene_id: "p2",
      source: "stock",
      query: `  ${"x".repeat(250)} `,
    };
    expect(await tools.call("set_scene_visual", args)).toMatchObject({
      needs_confirm: true,
      message: expect.stringMatching(/^หาภาพใหม่ให้ฉากนี้ด้วย AI/),
    });
    expect((clip("cv").voiceover!.scenes[1] as Record<string, any>).query).toBe("");
    const got = await tools.call("set_scene_visual", { ...args, confirm: true });
    expect(got).toMatchObject({ clip_id: "cv", scene: "p2", job_id: expect.any(String) });
    const scene = clip("cv").voiceover!.scenes[1] as Record<string, any>;
    expect(scene.query).toBe("x".repeat(200));
    expect(scene.visualHint).toBe("stock");
  });
});

describe("set_finish", () => {
  it("needs a value, refuses captions of a footage clip, and stores what it is given", async () => {
    await expect(tools.call("set_finish", { project_id: "p1" })).rejects.toThrow(
      "ไม่มีอะไรให้เปลี่ยน — ระบุอย่างน้อยหนึ่งค่า",
    );
    await expect(
      tools.call("set_finish", { project_id: "p1", clip_id: "cf", captions: true }),
    ).rejects.toThrow("เปิด/ปิดซับของคลิปฟุตเทจทำที่หน้า Storyboard ในแอป");
    const got = (await tools.call("set_finish", {
      project_id: "p1",
      captions: true,
      transitions: "energetic",
      transition_kind: "whip",
      color: "warm",
      music: "none",
      intro: false,
      sound_effects: false,
      keyword_popups: false,
    })) as Record<string, any>;
    expect(got.finish).toEqual({
      captions: "on",
      transitions: "energetic",
      transition_kind: "whip",
      color: "warm",
      music: "none",
      intro: false,
      outro: "channel",
      logo: "channel",
      sound_effects: "off",
      keyword_popups: false,
    });
    expect(clip("cv").color).toMatchObject({ preset: "warm", temperature: 45 });
    expect(clip("cv").renders).toBeDefined();
    expect(store.state.history.p1!.undo.at(-1)!.label).toBe("ตั้งค่าการตกแต่งแล้ว");

    const back = (await tools.call("set_finish", {
      project_id: "p1",
      transitions: "channel",
      transition_kind: "mixed",
      color: "none",
    })) as Record<string, any>;
    expect(back.finish).toMatchObject({
      transitions: "channel",
      transition_kind: "mixed",
      color: "none",
    });
    expect(clip("cv").finish).not.toHaveProperty("transitions");
    expect(clip("cv").color).toBeUndefined();
  });
});

describe("save_video and import_footage", () => {
  it("needs a render, answers the chosen path or the cancel", async () => {
    await expect(tools.call("save_video", { project_id: "p1", clip_id: "cf" })).rejects.toThrow(
      "ยังไม่ได้ตัดต่อคลิปนี้ — เรียก render ก่อน",
    );
    expect(await tools.call("save_video", { project_id: "p1" })).toEqual({
      ok: true,
      path: "/home/u/clip.mp4",
    });
    scripted.flow.saved = null;
    expect(await tools.call("save_video", { project_id: "p1", format: "srt" })).toEqual({
      ok: false,
      path: null,
      message: "ผู้ใช้ยกเลิกการบันทึก",
    });
  });

  it("works only in the app, and counts what the picker added", async () => {
    await setUp(fixture(), { inShell: false });
    await expect(tools.call("import_footage", { project_id: "p1" })).rejects.toThrow(
      "เพิ่มคลิปได้เฉพาะในแอป Zorvik",
    );
    await expect(tools.call("save_video", { project_id: "p1" })).rejects.toThrow(
      "บันทึกไฟล์ได้เฉพาะในแอป Zorvik",
    );
    await setUp();
    expect(await tools.call("import_footage", { project_id: "p1" })).toEqual({
      added: [],
      message: "ผู้ใช้ไม่ได้เลือกไฟล์",
    });
    scripted.flow.pickAndImport = async (projectId) =>
      store.updateProject(projectId, (p) => ({
        ...p,
        footage: [...p.footage, { ...cafe, id: "f2", name: "new.mov" }],
      }));
    expect(await tools.call("import_footage", { project_id: "p1" })).toMatchObject({
      added: [{ id: "f2", name: "new.mov" }],
      message: "เพิ่ม 1 ไฟล์แล้ว",
    });
  });
});

describe("create_project_from_script", () => {
  it.each([
    ["a blank script", { script: "  \n " }, "บทว่างเปล่า"],
    ["20,001 characters", { script: "ก".repeat(20001) }, "บทยาวเกิน 20,000 ตัวอักษร"],
    ["an unknown channel", { script: "บท", channel_id: "ch-x" }, "ไม่พบช่อง ch-x (ดู list_channels)"],
  ])("%s fails", async (_what, args, message) => {
    await expect(tools.call("create_project_from_script", args)).rejects.toThrow(message);
  });

  it("makes a pasted-script project at the ratio and follows the planning job", async () => {
    // Runs of white space become single spaces before the title takes its 40 characters.
    const script = `  coffee   beans\nroasted ${"x".repeat(60)}  `;
    const got = (await tools.call("create_project_from_script", {
      script,
      ratio: "1:1",
    })) as Record<string, string>;
    expect(got.message).toBe("สร้างโปรเจกต์แล้ว กำลังแบ่งบทเป็นฉาก — ดู get_job_status");
    const made = store.state.projects.find((p) => p.id === got.project_id)!;
    expect(made).toMatchObject({ startMode: "pasted-script", channelId: channel.id });
    expect(made.title).toBe(`coffee beans roasted ${"x".repeat(19)}`);
    expect(made.brief.ratio).toBe("1:1");
    expect(made.override.ratios).toEqual(["1:1"]);
    await settle();
    store.updateProject(got.project_id!, (p) => ({ ...p, clips: [voClip("cn", scenes())] }));
    scripted.finish("storyboard");
    await settle();
    expect(tools.job(got.job_id!)).toMatchObject({
      status: "done",
      result: { clip_id: "cn", scenes: 3 },
    });
  });
});

describe("animate_scenes", () => {
  function animationHost() {
    const runs: { key: string; apply: (r: unknown) => void }[] = [];
    let settled: () => void = () => undefined;
    let finish: () => void = () => undefined;
    const queue: AnimationQueue = {
      animate: (items, onSettled) => {
        settled = onSettled;
        runs.push(...items);
        return new Promise<void>((resolve) => (finish = resolve));
      },
      cancelQueue: () => undefined,
      visualOf: (result) => result as Record<string, unknown>,
    };
    return { runs, queue, settle: () => settled(), end: () => finish() };
  }

  it("asks with the scene count, skips screen recordings, applies each result in one undo step", async () => {
    const anim = animationHost();
    store.stop();
    await setUp(fixture(), { animations: async () => anim.queue });
    (store as unknown as { projectDir: () => Promise<string> }).projectDir = async () =>
      "/projects/p1";
    expect(await tools.call("animate_scenes", { project_id: "p1" })).toEqual({
      needs_confirm: true,
      message: "สร้างแอนิเมชัน AI 2 ฉาก · ใช้ AI ฉากละครั้ง — ถามผู้ใช้ก่อน แล้วเรียกอีกครั้งพร้อม confirm: true",
      scenes: 2,
    });
    const started = (await tools.call("animate_scenes", {
      project_id: "p1",
      confirm: true,
    })) as Record<string, any>;
    expect(started).toMatchObject({ clip_id: "cv", scenes: ["p1", "p2"] });
    await settle();
    expect(anim.runs.map((r) => r.key)).toEqual(["p1:cv:p1", "p1:cv:p2"]);
    anim.runs[0]!.apply({ source: "animation", label: "แอนิเมชัน" });
    anim.settle();
    expect(tools.job(started.job_id)).toMatchObject({
      status: "running",
      percent: 50,
      message: "แอนิเมชันเสร็จ 1/2 ฉาก",
    });
    anim.runs[1]!.apply({ source: "animation", label: "แอนิเมชัน" });
    anim.settle();
    anim.end();
    await settle();
    expect(tools.job(started.job_id)).toMatchObject({ status: "done", percent: 100 });
    expect(
      clip("cv").voiceover!.scenes.map(
        (s) => (s.visual as { source?: string } | undefined)?.source,
      ),
    ).toEqual(["animation", "animation", "screen"]);
    expect(store.state.history.p1!.undo.at(-1)!.label).toBe("ใส่แอนิเมชัน AI");
    expect(store.state.history.p1!.undo).toHaveLength(1);
  });

  it("needs the app's project folder and an animatable scene", async () => {
    await expect(tools.call("animate_scenes", { project_id: "p1", confirm: true })).rejects.toThrow(
      "สร้างแอนิเมชันได้เฉพาะในแอป Zorvik บนเครื่อง",
    );
    const all = fixture();
    all.clips[1]!.voiceover!.scenes = [{ id: "p1", text: "x", visual: { source: "own" } }];
    await setUp(all);
    await expect(tools.call("animate_scenes", { project_id: "p1" })).rejects.toThrow(
      "ไม่มีฉากที่ใส่แอนิเมชันได้",
    );
  });
});
