import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell, uninstallShell } from "../bridge/testing";
import type { RecordResult } from "../bridge/commands.gen";
import { fallbackCardSpec } from "../lib/cards";
import { newProject, sampleChannel } from "../lib/project";
import type { Clip, Project, VoiceoverScene } from "../lib/project/types";
import { memoryBackend, ProjectStore } from "../store";
import { JobBoard } from "./board";
import { registerVisualSource, stockSource } from "../lib/visuals/sources";
import type { ModelRequest } from "../bridge/llm";
import {
  changeVoScenes,
  createVoiceoverOperations,
  pictureChange,
  selfVoiceChange,
  type VoiceoverOperations,
} from "./voiceover";
import { voiceKeyOf } from "./voiceover/voice";

// A word segmenter of the web view that loses the first character of what it is given: the
// split of a long sentence then misses a letter.
const lossy = vi.hoisted(() => ({ on: false }));
vi.mock("../lib/thai", async (original) => {
  const real = await original<typeof import("../lib/thai")>();
  return {
    ...real,
    segmentThai: (text: string, terms?: readonly string[]) =>
      lossy.on ? [...text.slice(1)] : real.segmentThai(text, terms),
  };
});

const channel = {
  ...sampleChannel(),
  voice: { ...sampleChannel().voice, voiceId: "EXAVITQu4vr4xnSDxMaL", provider: "elevenlabs" },
};
let shell: FakeShell;
let store: ProjectStore;
let board: JobBoard;
let vo: VoiceoverOperations;
let spoken: string[];

const voClip = (scenes: VoiceoverScene[]): Clip => ({
  id: "c1",
  storyOptionId: "voiceover",
  title: "คลิป",
  ratios: ["9:16"],
  scenes: [],
  voiceover: { scenes, gapSec: 0.25, tailSec: 0.6, warnings: [], createdAt: 1 },
});

async function start(project: Partial<Project> = {}) {
  spoken = [];
  shell = new FakeShell().install();
  shell.answer = async (call) => {
    if (call.cmd === "voice_synthesize") {
      const args = call.args as { lines: { id: string; text: string }[] };
      spoken.push(...args.lines.map((l) => l.text));
      return args.lines.map((l) => ({
        id: l.id,
        path: `/p/voice/${l.id}.mp3`,
        durationSec: 1.25,
        cached: false,
        alignment: null,
        chargedMc: null,
      }));
    }
    if (call.cmd === "files_dev_flags") return { fixtures: false, stubLlm: false };
    if (call.cmd === "media_engine_info")
      return {
        ffmpeg: { path: "/usr/bin/ffmpeg", source: "path" },
        ffprobe: { path: "/usr/bin/ffprobe", source: "path" },
        version: "7.1",
        hasZscale: false,
        hasLibx264: true,
        hasLibx265: true,
      };
    if (call.cmd === "font_lib_installed") return [];
    if (call.cmd === "files_write_png") return "/p/cards/frame.png";
    return null;
  };
  const map = new Map<string, string>();
  map.set(
    "zorvik.channels",
    JSON.stringify({
      schemaVersion: 4,
      savedAt: 1,
      data: { channels: [channel], activeChannelId: channel.id },
    }),
  );
  const p = { ...newProject(channel, "p1", "voiceover", "ทดสอบ"), ...project };
  map.set("zorvik.project.p1", JSON.stringify({ schemaVersion: 4, savedAt: 1, data: p }));
  store = new ProjectStore({ backend: memoryBackend(map), inShell: false, storage: null });
  await store.start();
  board = new JobBoard({ observe: () => undefined });
  vo = createVoiceoverOperations({ board, store, inShell: false });
}

const project = () => store.state.projects.find((p) => p.id === "p1")!;

/** Each scene's voice as the voice set now made it for its line: none is voiced again. */
async function voicedNow(): Promise<void> {
  const keyOf = voiceKeyOf(await vo.voiceConfig("p1", "c1"));
  store.updateProject("p1", (p) => ({
    ...p,
    clips: p.clips.map((c) => ({
      ...c,
      voiceover: {
        ...c.voiceover!,
        scenes: c.voiceover!.scenes.map((s) => ({
          ...s,
          voice: { ...s.voice!, key: keyOf(String(s.text)) },
        })),
      },
    })),
  }));
}

const jobs = () => Object.values(board.getView().jobs);

beforeEach(() => localStorage.clear());
afterEach(() => {
  lossy.on = false;
  uninstallShell();
});

describe("one-click video from a pasted script", () => {
  it("stops before anything is voiced when the split would change the script", async () => {
    await start();
    lossy.on = true;
    const script = `${"กาแฟ".repeat(40)}ดี`;
    await expect(vo.quickVideo("p1", script)).rejects.toMatchObject({
      code: "internal",
      message: "แบ่งบทแล้วคำไม่ตรงกับต้นฉบับ (ไม่ได้ทำต่อเพื่อไม่ให้บทเปลี่ยน)",
    });
    expect(shell.calls.some((call) => call.cmd === "voice_synthesize")).toBe(false);
    expect(project().clips).toEqual([]);
    expect(project().pastedScript).toBeUndefined();
  });
});

describe("rendering", () => {
  const voiced = (id: string, text: string) => ({
    id,
    beat: "POINT",
    kind: "point",
    text,
    highlights: [],
    query: "coffee",
    voice: { path: `/p/voice/${id}.mp3`, durationSec: 9, key: "k" },
    // A picture of its own: no text card to draw.
    visual: { kind: "image", source: "image", path: `/p/${id}.png`, width: 1080, height: 1920 },
  });

  it("a cancel reaches the render in the back end, again once the render first reports", async () => {
    await start({ clips: [voClip([voiced("a", "หนึ่ง"), voiced("b", "สอง")])] });
    await voicedNow();
    const answer = shell.answer;
    let rendering: (jobId: string) => void = () => undefined;
    const renderAsked = new Promise<string>((resolve) => (rendering = resolve));
    let stop: () => void = () => undefined;
    shell.answer = async (call) => {
      if (call.cmd === "media_cancel") return false;
      if (call.cmd === "files_ensure_dir") return "/p/render/c1";
      if (call.cmd !== "media_render") return answer(call);
      rendering((call.args as { jobId: string }).jobId);
      await new Promise<void>((resolve) => (stop = resolve));
      throw { code: "cancelled", message: "ยกเลิกแล้ว" };
    };
    const running = vo.render("p1", "c1", "9:16");
    const jobId = await renderAsked;
    const cancels = () =>
      shell.calls
        .filter((c) => c.cmd === "media_cancel")
        .map((c) => (c.args as { jobId: string }).jobId);
    // The back end had not registered the render yet: the first cancel finds nothing.
    board.cancel(jobId);
    await vi.waitFor(() => expect(cancels()).toEqual([jobId]));
    for (const call of shell.calls) {
      const args = call.args as { event?: string; handler?: number };
      if (call.cmd === "plugin:event|listen" && args.event === "media://progress")
        shell.call(args.handler!, {
          event: "media://progress",
          id: 0,
          payload: { jobId, phase: "compose", pct: 0 },
        });
    }
    await vi.waitFor(() => expect(cancels()).toEqual([jobId, jobId]));
    stop();
    await running.catch(() => undefined);
    expect(board.getView().jobs[jobId]?.status).toBe("cancelled");
    expect(project().clips[0]!.renders).toBeUndefined();
  });

  it("stops a narration over twice the target length with the review's hint", async () => {
    const base = newProject(channel, "p1", "voiceover", "ทดสอบ");
    await start({
      brief: { ...base.brief, lengthPreset: 15 },
      override: { ...base.override, lengthSec: 15 },
      clips: [
        voClip([voiced("a", "หนึ่ง"), voiced("b", "สอง"), voiced("c", "สาม"), voiced("d", "สี่")]),
      ],
    });
    await voicedNow();
    await vo.render("p1", "c1", "9:16");
    const render = jobs().find((j) => j.kind === "render")!;
    expect(render.status).toBe("error");
    expect(render.error).toMatchObject({ code: "quality", hint: 'แก้แล้วกด "ตัดต่อ" อีกครั้ง' });
    expect(render.error!.message).toMatch(/^คลิปยาว /);
    expect(shell.calls.some((call) => call.cmd === "media_render")).toBe(false);
  });
});

describe("voicing", () => {
  it("voices the missing lines once; a second run is up to date; a changed line is voiced again", async () => {
    await start({
      clips: [
        voClip([
          { id: "a", beat: "HOOK", text: "สวัสดีครับ" },
          { id: "b", beat: "POINT", text: "  " },
          { id: "c", beat: "CLOSER", text: "ลาก่อน" },
        ]),
      ],
    });
    expect(await vo.synthesize("p1", "c1")).toBe(true);
    expect(spoken).toEqual(["สวัสดีครับ", "ลาก่อน"]);
    const scenes = project().clips[0]!.voiceover!.scenes;
    expect(scenes[0]).toMatchObject({
      voice: { path: "/p/voice/c1_a.mp3", durationSec: 1.25, provider: "elevenlabs" },
    });
    expect(scenes[1]!.voice).toBeUndefined();

    expect(await vo.synthesize("p1", "c1")).toBe(true);
    expect(spoken).toHaveLength(2);
    expect(jobs().at(-1)).toMatchObject({
      kind: "voice",
      status: "done",
      message: expect.stringMatching(/^เสียงพากย์เป็นปัจจุบันแล้ว · บทพากย์ยาวประมาณ 5 วิ สั้นกว่า/),
    });

    store.updateProject("p1", (p) => ({
      ...p,
      clips: p.clips.map((c) => ({
        ...c,
        voiceover: {
          ...c.voiceover!,
          scenes: c.voiceover!.scenes.map((s) => (s.id === "c" ? { ...s, text: "ลาก่อนนะ" } : s)),
        },
      })),
    }));
    await vo.synthesize("p1", "c1");
    expect(spoken).toEqual(["สวัสดีครับ", "ลาก่อน", "ลาก่อนนะ"]);
  });

  it("refuses a clip without scenes and a channel without a usable voice", async () => {
    await start({ clips: [voClip([])] });
    expect(await vo.synthesize("p1", "c1")).toBe(false);
    expect(jobs().at(-1)?.error?.message).toBe("ยังไม่มีฉาก ให้ AI แบ่งบทเป็นฉากก่อน");

    store.updateProject("p1", (p) => ({ ...p, override: { ...p.override, voiceId: "short" } }));
    await expect(vo.voiceConfig("p1")).rejects.toMatchObject({
      code: "no_voice",
      message: "ช่องนี้ยังไม่ได้เลือกเสียงพากย์ ElevenLabs",
      link: { to: "/settings?section=ai", label: "ไปที่ตั้งค่า" },
    });
  });
});

describe("finding pictures", () => {
  it("stores each picture as it comes, all of them one undo step, and never the same one twice", async () => {
    let n = 0;
    registerVisualSource({
      id: "test-pictures",
      label: "ทดสอบ",
      kinds: ["image"],
      auto: async (_scene, context) => {
        n += 1;
        const key = context.usedKeys?.has("k1") ? `k${n}` : "k1";
        return { kind: "image", source: "image", label: `รูป ${n}`, path: `/p/${key}.png`, key };
      },
    });
    await start({
      clips: [
        voClip([
          { id: "a", text: "หนึ่ง", query: "one", visualHint: "test-pictures" },
          { id: "b", text: "สอง", query: "two", visualHint: "test-pictures" },
          {
            id: "c",
            text: "สาม",
            query: "three",
            visual: { kind: "image", source: "image", label: "เดิม", path: "/p/old.png" },
          },
        ]),
      ],
    });
    expect(await vo.visuals("p1", "c1")).toBe(true);
    const scenes = project().clips[0]!.voiceover!.scenes;
    expect(scenes.map((s) => (s.visual as { path: string }).path)).toEqual([
      "/p/k1.png",
      "/p/k2.png",
      "/p/old.png",
    ]);
    expect(jobs().at(-1)).toMatchObject({
      kind: "visuals",
      status: "done",
      label: "หาภาพประกอบ",
      message: "ได้ภาพครบทุกฉากแล้ว",
    });
    store.undo("p1");
    const undone = project().clips[0]!.voiceover!.scenes;
    expect(undone.map((s) => s.visual === undefined)).toEqual([true, true, false]);
  });
});

describe("finding pictures in the app", () => {
  afterEach(() => registerVisualSource(stockSource));

  it("plans the searches of the stock scenes first; a card scene gets the AI's card", async () => {
    const asked: string[] = [];
    const planned: (string | undefined)[] = [];
    registerVisualSource({
      ...stockSource,
      auto: async (scene, context) => {
        planned.push(`${scene.id}:${context.plan?.ladder[0]?.query ?? "-"}`);
        return undefined;
      },
    });
    await start({
      clips: [
        voClip([
          { id: "a", text: "ต้มยำกุ้งร้อน ๆ", query: "soup", visualHint: "stock" },
          { id: "b", text: "ดีกว่าเดิม 30%", visualHint: "card" },
        ]),
      ],
    });
    const fallback = shell.answer;
    shell.answer = async (call) => {
      if (call.cmd !== "llm_complete" && call.cmd !== "llm_stream") return fallback(call);
      const request = (call.args as { request: ModelRequest }).request;
      const planning = JSON.stringify(request).includes("broll-plan");
      if (planning) asked.push(request.messages.at(-1)!.content);
      const answer = planning
        ? { items: [{ n: 1, specific: ["tom yum goong bowl"] }] }
        : { template: "stat", value: 30, suffix: "%", label: "ดีกว่าเดิม", durationSec: 4 };
      return {
        text: JSON.stringify(answer),
        inputTokens: 1,
        outputTokens: 1,
        model: "m",
        provider: "anthropic",
        stopReason: "end_turn",
        chargedMc: null,
        budgetLeftMc: null,
        truncated: false,
      };
    };
    vi.spyOn(store, "projectDir").mockResolvedValue("/p");
    const inApp = createVoiceoverOperations({ board, store, inShell: true });
    await inApp.visuals("p1", "c1");
    // One plan for the one stock scene; the card scene is not planned as stock.
    expect(asked).toHaveLength(1);
    expect(asked[0]).toContain("1. line: ต้มยำกุ้งร้อน ๆ");
    expect(asked[0]).not.toContain("2. line:");
    expect(planned).toEqual(["a:tom yum goong bowl"]);
    expect(project().clips[0]!.voiceover!.scenes[1]).toMatchObject({
      visual: { kind: "card", source: "card", label: "การ์ดตัวเลขเด่น", durationSec: 4 },
    });
  });
});

describe("the beat cut", () => {
  const video = (id: string) => ({
    id,
    name: `${id}.mp4`,
    duration: "0:10",
    note: "",
    beatTag: { text: "", tone: "plain" as const },
    media: {
      path: `/p/${id}.mp4`,
      hash: id,
      width: 1080,
      height: 1920,
      durationSec: 10,
      hasAudio: true,
    },
    transcriptStatus: "done" as const,
    sourceState: "ok" as const,
  });

  it("cuts the footage into a music clip; without a song the grid is even", async () => {
    await start({ footage: [video("f1"), video("f2")] });
    expect(await vo.fromBeats("p1")).toBe("clip-beat");
    const p = project();
    expect(p.storyMode).toBe("music");
    const clip = p.clips.find((c) => c.id === "clip-beat")!;
    expect(clip.voiceover).toMatchObject({ gapSec: 0, tailSec: 0, ambience: 0, fromFootage: true });
    expect(clip.voiceover!.beatCut!.shots.length).toBeGreaterThan(1);
    expect(jobs().at(-1)).toMatchObject({ kind: "storyboard", status: "done" });
    expect(jobs().at(-1)!.message).toContain("จังหวะเท่า ๆ กัน");
  });

  it("cuts again before a render when the clip's song is not the one it was cut to", async () => {
    await start({ footage: [video("f1"), video("f2")] });
    await vo.fromBeats("p1");
    // The cut remembers another song than the clip has now (none).
    store.updateProject("p1", (p) => ({
      ...p,
      clips: p.clips.map((c) => ({
        ...c,
        voiceover: {
          ...c.voiceover!,
          beatCut: { ...c.voiceover!.beatCut!, track: { path: "/m/old.mp3" } },
        },
      })),
    }));
    await vo.render("p1", "clip-beat", "9:16");
    const cuts = jobs().filter((j) => j.kind === "storyboard" && j.label === "ตัดภาพตามจังหวะเพลง");
    expect(cuts).toHaveLength(2);
    expect(project().clips[0]!.voiceover!.beatCut!.track).toBeNull();
    // The render came after the new cut.
    const render = jobs().find((j) => j.kind === "render")!;
    expect(render.startedAt).toBeGreaterThanOrEqual(cuts[1]!.finishedAt!);
  });

  it("refuses a project without footage", async () => {
    await start();
    await expect(vo.fromBeats("p1")).rejects.toMatchObject({
      code: "no_footage",
      hint: "เพิ่มฟุตเทจในขั้นฟุตเทจก่อน",
    });
  });
});

describe("the editor-export timeline", () => {
  it("needs the render's text cards, then plays voices, text cards and the render's graphic cards", async () => {
    const voiced = (id: string, visual?: Record<string, unknown>) => ({
      id,
      text: "สวัสดีครับ",
      voice: { path: `/p/voice/${id}.mp3`, durationSec: 1.5 },
      ...(visual ? { visual } : {}),
    });
    const picture = { kind: "image", source: "image", label: "รูป", path: "/p/a.png" };
    const stat = { template: "stat", value: 30, suffix: "%", label: "โต", durationSec: 2 };
    const card = { kind: "card", source: "card", label: "การ์ด", key: "card-c", spec: stat };
    // A card laid over scene a as well.
    const laid = { id: "card-1", sceneId: "a", offsetSec: 0, spec: fallbackCardSpec("ร้าน", 1) };
    await start({
      clips: [{ ...voClip([voiced("a", picture), voiced("b"), voiced("c", card)]), cards: [laid] }],
    });
    await voicedNow();
    await expect(vo.exportTimeline("p1", "c1", "9:16", "/p")).rejects.toMatchObject({
      code: "invalid_request",
      message: "บางฉากยังไม่มีภาพ",
    });
    store.updateProject("p1", (p) => ({
      ...p,
      clips: p.clips.map((c) => ({
        ...c,
        renders: {
          "9:16": {
            outPath: "/p/render/c1/c1_9x16.mp4",
            durationSec: 4,
            width: 1080,
            height: 1920,
            size: 1,
            captions: 0,
          },
        },
      })),
    }));
    const { timeline } = await vo.exportTimeline("p1", "c1", "9:16", "/p");
    // A line edited since its voice was made is refused, in the board's words.
    const edited = project();
    store.updateProject("p1", (p) => ({
      ...p,
      clips: p.clips.map((c) => ({
        ...c,
        voiceover: {
          ...c.voiceover!,
          scenes: c.voiceover!.scenes.map((s) => (s.id === "b" ? { ...s, text: "ข้อความใหม่" } : s)),
        },
      })),
    }));
    await expect(vo.exportTimeline("p1", "c1", "9:16", "/p")).rejects.toMatchObject({
      message: 'ฉากที่ 2 ข้อความเปลี่ยน แต่เสียงพากย์ยังเป็นของข้อความเดิม กด "สร้างเสียงใหม่" ก่อนตัดต่อ',
    });
    store.updateProject("p1", () => edited);
    // The card scene plays the render's card video, found by the card's content.
    const sources = Object.values(timeline.sources).sort();
    expect(sources.slice(0, 2)).toEqual([
      "/p/a.png",
      expect.stringMatching(/^\/p\/cards\/stat-\w+\.mp4$/u),
    ]);
    expect(sources[2]).toBe("/p/render/c1/vo/1080x1920/card_b.png");
    expect((timeline.broll ?? []).map((b) => [b.path.replace(/-\w+\./u, "-*."), b.at])).toEqual([
      ["/p/cards/title-*.mp4", 0],
    ]);
    expect(
      (timeline.audio ?? []).filter((a) => a.role === "voice").map((a) => [a.path, a.at]),
    ).toEqual([
      ["/p/voice/a.mp3", 0.15],
      ["/p/voice/b.mp3", 1.9],
      ["/p/voice/c.mp3", 3.65],
    ]);
  });
});

describe("the caption font of an editor export", () => {
  it("goes with the timeline for editors that style text, not with the XML one", async () => {
    const brandChannel = {
      ...channel,
      style: {
        ...channel.style,
        subtitle: { ...channel.style.subtitle, font: "brand:Mine" },
        brandFonts: [{ id: "brand:Mine", path: "/f/mine.ttf" }],
      },
    };
    const picture = { kind: "image", source: "image", label: "รูป", path: "/p/a.png" };
    await start({
      clips: [
        voClip([
          {
            id: "a",
            text: "สวัสดีครับ",
            voice: { path: "/p/voice/a.mp3", durationSec: 1.5 },
            visual: picture,
          },
        ]),
      ],
    });
    store.updateChannel(channel.id, () => brandChannel as never);
    await voicedNow();
    const capcut = await vo.exportTimeline("p1", "c1", "9:16", "/p", "capcut");
    expect(capcut.timeline.fonts).toEqual([
      expect.objectContaining({ id: "caption", path: "/f/mine.ttf" }),
    ]);
    expect(capcut.timeline.captionStyle?.fontId).toBe("caption");
    const xml = await vo.exportTimeline("p1", "c1", "9:16", null, "fcp7");
    expect(xml.timeline.fonts).toBeUndefined();
  });
});

describe("a story told over the creator's footage", () => {
  const cafe = {
    id: "f1",
    name: "cafe.mp4",
    duration: "0:08",
    note: "",
    beatTag: { text: "", tone: "plain" },
    media: {
      path: "/p/cafe.mp4",
      hash: "h",
      width: 1080,
      height: 1920,
      durationSec: 8,
      hasAudio: true,
    },
    transcriptStatus: "done",
    sourceState: "ok",
  };
  const option = (footageVo: unknown) =>
    ({
      id: "o1",
      kind: "เล่าทับภาพ",
      tone: "blue",
      durationSec: 6,
      title: "เช้าที่ร้าน",
      shortTitle: "เช้า",
      shots: [],
      outline: [],
      selected: true,
      ratios: ["9:16"],
      concept: { title: "เช้าที่ร้าน", beats: [], gaps: [], footageVo },
    }) as never;

  it("becomes a voice-over clip of the lines whose clips still exist", async () => {
    const line = (clipId: string, text: string) => ({
      beat: "POINT",
      text,
      highlights: [],
      clipId,
      start: 1,
      end: 3,
    });
    await start({
      footage: [cafe as never],
      storyOptions: [option([line("f1", "ร้านเปิดเช้า"), line("gone", "ลบไปแล้ว")])],
    });
    expect(await vo.fromFootage("p1", "o1")).toBe("clip-o1");
    const clip = project().clips.find((c) => c.id === "clip-o1")!;
    expect(clip).toMatchObject({ storyOptionId: "o1", title: "เช้าที่ร้าน", ratios: ["9:16"] });
    expect(clip.voiceover).toMatchObject({
      fromFootage: true,
      warnings: ["บางบรรทัดใช้คลิปที่ไม่มีในโปรเจกต์แล้ว จึงตัดออก"],
    });
    expect(clip.voiceover!.scenes).toHaveLength(1);
    expect(clip.voiceover!.scenes[0]).toMatchObject({
      text: "ร้านเปิดเช้า",
      visual: { source: "own", path: "/p/cafe.mp4" },
    });
    expect(project().status.text).toBe("รอสร้างเสียงพากย์");
  });

  it("keeps a script montage's shots and settings; a directed montage waits for review", async () => {
    const line = (beat: string, text: string) => ({
      beat,
      text,
      clipId: "f1",
      start: 1,
      end: 2,
      targetSec: 2,
      shots: [
        { clipId: "f1", start: 1, end: 2 },
        { clipId: "f1", start: 4, end: 5 },
      ],
    });
    const montage = { role: "directions", pace: 2 };
    await start({
      footage: [cafe as never],
      storyOptions: [option({ lines: [line("B1", ""), line("B2", "")], montage })],
    });
    await vo.fromFootage("p1", "o1");
    const clip = project().clips.find((c) => c.id === "clip-o1")!;
    expect(clip.voiceover!.montage).toEqual(montage);
    expect(clip.voiceover!.scenes.map((s) => (s as { shots: unknown[] }).shots.length)).toEqual([
      2, 2,
    ]);
    expect(project().status.text).toBe("รอรีวิว Storyboard");
  });
});

describe("recordings as scenes", () => {
  const recording = (): RecordResult => ({
    video: "/p/rec/a.mp4",
    timelinePath: "/p/rec/a.json",
    poster: "/p/rec/a.jpg",
    duration: 9,
    width: 1920,
    height: 1080,
    fps: 30,
    timeline: {
      version: 1,
      url: "https://shop.example/start",
      layout: {
        kind: "desktop",
        width: 1920,
        height: 1080,
        viewportW: 1440,
        viewportH: 810,
        dpr: 1,
        screen: { x: 0, y: 0, w: 1920, h: 1080 },
        chrome: { x: 0, y: 0, w: 0, h: 0 },
        radius: 0,
      },
      fps: 30,
      duration: 9,
      mode: "rehearsal",
      steps: [
        {
          index: 0,
          id: "sr1",
          start: 1,
          end: 3,
          say: "เปิดร้าน",
          action: "navigate",
          speechMs: 1200,
          speechEstimated: false,
          url: "https://shop.example/start",
        },
        {
          index: 1,
          id: "sr2",
          start: 3.5,
          end: 6,
          say: "กดซื้อ",
          action: "click",
          speechMs: 1200,
          speechEstimated: false,
          url: "https://shop.example/start",
          targetBox: { x: 900, y: 500, w: 120, h: 80 },
        },
        {
          index: 2,
          start: 6.5,
          end: 8.5,
          say: "เสร็จ",
          action: "none",
          speechMs: 1200,
          speechEstimated: false,
          url: "https://shop.example/done",
        },
      ],
      echoedWrites: 0,
      framesReceived: 270,
      framesDuplicated: 0,
      recordedAt: "2026-01-01T00:00:00Z",
    },
  });

  it("makes one screen scene per step, the first 0.4 s early, keeping the voices of the steps", async () => {
    await start({
      clips: [
        voClip([
          { id: "sr1", beat: "INTRO", text: "เปิดร้าน", voice: { path: "/v/1.mp3", durationSec: 1 } },
        ]),
      ],
    });
    await vo.addRecording("p1", "c1", recording());
    const scenes = project().clips[0]!.voiceover!.scenes;
    expect(scenes.map((s) => s.id)).toEqual(["sr1", "sr2", "sr3"]);
    expect(scenes[0]).toMatchObject({ beat: "INTRO", voice: { path: "/v/1.mp3" }, holdSec: 2.9 });
    expect(scenes[0]!.visual).toMatchObject({
      source: "screen",
      kind: "video",
      startSec: 0.6,
      label: "อัดหน้าจอ shop.example · ขั้นที่ 1",
    });
    expect(scenes[1]!.visual).toMatchObject({
      startSec: 3.5,
      focus: { x: 0.5, y: 0.5 },
      motion: "zoom-in",
      zoom: 1.5,
      screen: { x: 0, y: 0, w: 1920, h: 1080 },
    });
    expect(scenes[2]).toMatchObject({ holdSec: 2.5 });
    expect((scenes[2]!.visual as Record<string, unknown>).motion).toBeUndefined();
  });
});

describe("the board's edits of its scenes", () => {
  const board = (scenes: unknown[]): Clip => ({
    id: "c1",
    storyOptionId: "voiceover",
    title: "",
    ratios: ["9:16"],
    scenes: [],
    voiceover: {
      scenes: scenes as Clip["scenes"],
      gapSec: 0.25,
      tailSec: 0.6,
      warnings: [],
      createdAt: 1,
    },
  });
  const own = {
    kind: "video",
    source: "own",
    label: "a.mp4",
    path: "/a.mp4",
    startSec: 2,
    durationSec: 9,
    data: { end: 5.5 },
  };

  it("merges each change into its scene, a field given as undefined removed, other clips untouched", () => {
    const other = board([{ id: "a", text: "อื่น" }]);
    const project = {
      ...newProject(channel, "p-e", "voiceover", "t"),
      clips: [
        board([{ id: "a", text: "หนึ่ง", holdSec: 3, query: "q" }, "stray", { id: "b" }]),
        { ...other, id: "c2" },
      ],
    };
    const next = changeVoScenes(
      project,
      "c1",
      new Map([["a", { text: "ใหม่", holdSec: undefined }]]),
    );
    expect(next.clips[0]!.voiceover!.scenes).toEqual([
      { id: "a", text: "ใหม่", query: "q" },
      "stray",
      { id: "b" },
    ]);
    expect(next.clips[1]).toBe(project.clips[1]);
  });

  it("gives a scene voiced by the creator the length of the clip chosen for it; shots give way", () => {
    const self = { id: "a", selfVoice: true };
    expect(pictureChange(self, own)).toEqual({ visual: own, shots: undefined, holdSec: 3.5 });
    expect(pictureChange({ id: "b" }, own)).toEqual({ visual: own, shots: undefined });
    // Switching to the creator's voice asks for a clip unless the scene shows one of theirs.
    expect(selfVoiceChange({ id: "a", visual: own }, true)).toEqual({
      selfVoice: true,
      holdSec: 3.5,
    });
    expect(
      selfVoiceChange({ id: "a", visual: { kind: "image", source: "image" } }, true),
    ).toBeNull();
    expect(selfVoiceChange({ id: "a", selfVoice: true, holdSec: 3 }, false)).toEqual({
      selfVoice: undefined,
      holdSec: undefined,
    });
  });
});

describe("the board's screen frame", () => {
  it("keeps the clip's renders, marked stale where a screen recording is framed", async () => {
    const screen = {
      kind: "video",
      source: "screen",
      path: "/p/rec.mp4",
      width: 1920,
      height: 1080,
    };
    const record = {
      outPath: "/p/render/c1/c1_9x16.mp4",
      durationSec: 4,
      width: 1080,
      height: 1920,
      size: 1,
      captions: 1,
    };
    await start({
      clips: [
        { ...voClip([{ id: "a", text: "ดูนี่", visual: screen }]), renders: { "9:16": record } },
      ],
    });
    await vo.setScreenFrame("p1", "c1", "phone");
    const clip = project().clips[0]!;
    expect(clip.voiceover!.screenFrame).toBe("phone");
    expect(clip.renders).toEqual({ "9:16": { ...record, stale: true } });
  });
});
