import { describe, expect, it, vi } from "vitest";
import {
  copySizeText,
  defaultExportName,
  failureText,
  NO_CAPCUT_INFO,
  runExport,
  saveEditorProject,
  sendToCapcut,
  type EditorExportDeps,
} from "./editorExport";
import { buildExportTimeline } from "./exportTimeline";
import { basePostText, fpsText, shownPostText } from "./postText";
import { channel, footageClip, footageProject, plan } from "../../lib/edl/testFixtures";
import type { ExportTimeline } from "../../bridge/commands.gen";

const twoScenes = () =>
  footageClip([plan("s1", 0, [["f1", 0, 5]], "HOOK"), plan("s2", 5, [["f1", 6, 11]])]);

const timeline = { name: "t", video: [] } as unknown as ExportTimeline;

function deps(patch: Partial<EditorExportDeps> = {}): EditorExportDeps {
  return {
    inShell: true,
    build: vi.fn(async () => ({ timeline, notes: ["review note"] })),
    saveDialog: vi.fn(async () => "/out/clip_9x16.xml"),
    openDialog: vi.fn(async () => ["/drafts"]),
    ask: vi.fn(async () => true),
    exportNle: vi.fn(async (_t, _f, out: string) => ({
      files: [out, out.replace(/\.xml$/, ".srt")],
      fps: "29.97",
      dropFrame: true,
      warnings: ["review note", "font note"],
      assetsDir: null,
    })),
    exportCapcut: vi.fn(async () => ({
      draftDir: "/drafts/x",
      draftName: "x",
      version: null,
      warnings: [],
    })),
    exportCapcutExtraBytes: vi.fn(async () => 0),
    track: vi.fn(),
    ...patch,
  };
}

describe("default export names", () => {
  it.each([
    ["ร้าน/กาแฟ: *ใหม่*", "9:16", "xml", undefined, "ร้าน กาแฟ ใหม่_9x16.xml"],
    ['\\/:*?"<>|', "16:9", "fcpxml", undefined, "clip_16x9.fcpxml"],
    ["  สอง   ช่อง  ", "1:1", "mp4", "en", "สอง ช่อง_1x1_en.mp4"],
    ["ก".repeat(70), "4:5", "srt", undefined, `${"ก".repeat(60)}_4x5.srt`],
  ])("%j at %s", (title, ratio, ext, lang, expected) => {
    expect(defaultExportName(title, ratio, ext, lang)).toBe(expected);
  });
});

describe("editor project files", () => {
  it("names the subtitles written beside the project, the rate and drop-frame", async () => {
    const d = deps();
    const done = await saveEditorProject(d, "fcp7", { title: "ร้าน", ratio: "9:16" });
    expect(done).toEqual({
      message: "บันทึกแล้ว + ซับ clip_9x16.srt (29.97 fps drop-frame): /out/clip_9x16.xml",
      notes: ["review note", "font note"],
    });
    expect(d.saveDialog).toHaveBeenCalledWith({
      title: "บันทึก XML (Premiere / DaVinci)",
      defaultPath: "ร้าน_9x16.xml",
      filters: [{ name: "XML (Premiere / DaVinci)", extensions: ["xml"] }],
    });
    expect(d.track).toHaveBeenCalledWith("export", { kind: "premiere" });
  });

  it("names subtitles and an assets folder that went under the next free name", async () => {
    const d = deps({
      exportNle: vi.fn(async (_t, _f, out: string) => ({
        files: [out, "/out/clip_9x16 (2).srt"],
        fps: "25",
        dropFrame: false,
        warnings: [],
        assetsDir: "/out/clip_9x16_assets (2)",
      })),
    });
    const done = await saveEditorProject(d, "fcp7", { title: "ร้าน", ratio: "9:16" });
    expect(done?.message).toBe(
      "บันทึกแล้ว + ซับ clip_9x16 (2).srt + ไฟล์ประกอบ clip_9x16_assets (2) (25 fps): /out/clip_9x16.xml",
    );
  });

  it("a cancelled save dialog builds nothing and says nothing", async () => {
    const d = deps({ saveDialog: vi.fn(async () => null) });
    expect(
      await runExport(() => saveEditorProject(d, "fcpxml", { title: "", ratio: "9:16" })),
    ).toBe(undefined);
    expect(d.build).not.toHaveBeenCalled();
  });

  it("outside the app only says where it works", async () => {
    const d = deps({ inShell: false });
    expect(await saveEditorProject(d, "fcp7", { title: "a", ratio: "9:16" })).toEqual({
      message: "ส่งออกได้เฉพาะในแอป Zorvik",
      notes: [],
    });
  });

  it("a failure is its message and hint, with no notes", async () => {
    const d = deps({
      build: vi.fn(async () => {
        throw { code: "invalid_request", message: "ผิด", hint: "ลองใหม่" };
      }),
    });
    expect(
      await runExport(() => saveEditorProject(d, "fcp7", { title: "a", ratio: "9:16" })),
    ).toEqual({ message: "ผิด · ลองใหม่", notes: [] });
  });
});

describe("CapCut drafts", () => {
  it("asks before copying footage and stops when declined", async () => {
    const d = deps({
      exportCapcutExtraBytes: vi.fn(async () => 3 * 2 ** 30 + 2 ** 29),
      ask: vi.fn(async () => false),
    });
    const info = { ...NO_CAPCUT_INFO, draftsDir: "/d", draftsDirExists: true };
    expect(await sendToCapcut(d, info, false)).toBeUndefined();
    expect(d.ask).toHaveBeenCalledWith("ต้องก๊อปฟุตเทจเข้า CapCut อีก 3.5 GB (ไฟล์อยู่คนละไดรฟ์)", {
      title: "ส่งไป CapCut",
      okLabel: "ก๊อปและส่ง",
      cancelLabel: "ยกเลิก",
    });
    expect(d.openDialog).not.toHaveBeenCalled();
    expect(d.exportCapcut).not.toHaveBeenCalled();
  });

  it("without a drafts folder it asks for one; a cancelled dialog ends quietly", async () => {
    const d = deps({ openDialog: vi.fn(async () => null) });
    expect(await sendToCapcut(d, NO_CAPCUT_INFO, false)).toBeUndefined();
    expect(d.openDialog).toHaveBeenCalledWith({
      title: "เลือกโฟลเดอร์โปรเจกต์ของ CapCut (CapCut → ตั้งค่า → ตำแหน่งโปรเจกต์)",
      directory: true,
    });
    expect(d.build).not.toHaveBeenCalled();
  });

  it("sizes under a gigabyte are whole megabytes rounded up", () => {
    expect(copySizeText(1)).toBe("1 MB");
    expect(copySizeText(5 * 2 ** 20 + 1)).toBe("6 MB");
    expect(copySizeText(2 ** 30)).toBe("1.0 GB");
  });
});

describe("the export timeline", () => {
  it("a dub without a built track is refused with what to do", async () => {
    const clip = { ...twoScenes(), dubs: [{ lang: "en", segments: [] }] };
    const project = footageProject(clip);
    await expect(
      buildExportTimeline({
        project,
        channel: channel(),
        clip,
        ratio: "9:16",
        lang: "en",
        format: "fcp7",
        projectDir: "/p",
        transcripts: {},
        outputDeps: { probeFps: async () => 30, hasHevc: async () => true },
      }).catch(failureText),
    ).resolves.toBe('ยังไม่ได้สร้างเสียงพากย์ภาษานี้ · กด "พากย์ + ตัดต่อ" ก่อน แล้วค่อยส่งออก');
  });

  it.each([
    ["translated", ["Fresh coffee", "every morning"]],
    ["dual", ["Fresh coffee\nกาแฟสด", "every morning\nทุกเช้า"]],
    ["off", []],
  ])("a built dub carries its own track and %s captions", async (captions, texts) => {
    const dub = {
      lang: "en",
      captions,
      originalGain: 0.15,
      segments: [
        { id: "s1", start: 0.5, end: 2, source: "กาแฟสด", text: "Fresh coffee", budget: 19 },
        { id: "s2", start: 6, end: 8, source: "ทุกเช้า", text: "every morning", budget: 25 },
      ],
      track: {
        path: "/p/render/clip-1/dub_en.wav",
        placements: [
          { id: "s1", at: 0.5, tempo: 1, length: 1.2, slip: 0, kind: "fit" as const },
          { id: "s2", at: 6, tempo: 1, length: 1.5, slip: 0, kind: "fit" as const },
        ],
      },
    };
    const clip = { ...twoScenes(), title: "กาแฟ", dubs: [dub] };
    const built = await buildExportTimeline({
      project: footageProject(clip),
      channel: channel(),
      clip,
      ratio: "9:16",
      lang: "en",
      format: "fcp7",
      projectDir: "/p",
      transcripts: {},
      outputDeps: { probeFps: async () => 30, hasHevc: async () => true },
    });
    const { timeline: t } = built;
    expect(t.name).toBe("กาแฟ (EN)");
    expect(t.mainVolume).toBe(0.15);
    expect(t.audio).toContainEqual(
      expect.objectContaining({ path: "/p/render/clip-1/dub_en.wav", role: "voice" }),
    );
    expect((t.captions ?? []).map((c) => c.text)).toEqual(texts);
    expect((t.captions ?? []).map((c) => c.start)).toEqual(texts.length ? [0.5, 6] : []);
  });

  it("tells what the clip's end did to the captions among the notes", async () => {
    const dub = {
      lang: "en",
      captions: "translated",
      originalGain: 0,
      segments: [
        { id: "s1", start: 0.5, end: 2, source: "กาแฟสด", text: "Fresh coffee", budget: 19 },
        { id: "s2", start: 9, end: 12, source: "ทุกเช้า", text: "every morning", budget: 25 },
      ],
      track: {
        path: "/p/render/clip-1/dub_en.wav",
        placements: [
          { id: "s1", at: 0.5, tempo: 1, length: 1.2, slip: 0, kind: "fit" as const },
          { id: "s2", at: 10.5, tempo: 1, length: 1.5, slip: 0, kind: "fit" as const },
        ],
      },
    };
    const clip = { ...twoScenes(), title: "กาแฟ", dubs: [dub] };
    const built = await buildExportTimeline({
      project: footageProject(clip),
      channel: channel(),
      clip,
      ratio: "9:16",
      lang: "en",
      format: "capcut",
      projectDir: "/p",
      transcripts: {},
      outputDeps: { probeFps: async () => 30, hasHevc: async () => true },
    });
    expect((built.timeline.captions ?? []).map((c) => c.text)).toEqual(["Fresh coffee"]);
    expect(built.notes).toContain("ซับ 1 ชิ้นเริ่มหลังคลิปจบ → เอาออก");
  });

  it("carries the clip's captions from its transcripts, with absolute sources", async () => {
    const clip = twoScenes();
    const project = footageProject(clip);
    const words = Array.from({ length: 30 }, (_, i) => ({
      text: i % 2 ? "ร้าน" : "กาแฟ",
      start: i * 0.4,
      end: i * 0.4 + 0.35,
      type: "word" as const,
    }));
    const built = await buildExportTimeline({
      project,
      channel: channel(),
      clip,
      ratio: "9:16",
      format: "fcp7",
      projectDir: "/p",
      transcripts: { f1: { language: "th", durationSec: 20, words } },
      outputDeps: { probeFps: async () => 30, hasHevc: async () => true },
    });
    expect(built.timeline.captions?.length).toBeGreaterThan(0);
    expect(built.timeline.width).toBe(1080);
    expect(built.timeline.video.length).toBeGreaterThan(0);
  });
});

describe("post text", () => {
  it("adds the music and sound credits once", () => {
    const clip = {
      ...twoScenes(),
      title: "คลิป",
      renders: {
        "9:16": {
          outPath: "/r.mp4",
          durationSec: 10,
          width: 1080,
          height: 1920,
          size: 1,
          captions: null,
          music: { path: "/m/เพลงเช้า.mp3" },
          sfxCredits: ["เสียง: ding", "เสียง: pop"],
        },
      },
    };
    const base = basePostText(clip, { name: "ช่อง ของฉัน" });
    expect(base).toBe("คลิป\n#ช่องของฉัน");
    expect(shownPostText(`${base}\nเสียง: pop`, clip)).toBe(
      "คลิป\n#ช่องของฉัน\nเสียง: pop\n\nเพลง: เพลงเช้า\n\nเสียง: ding",
    );
  });

  it.each([
    [29.97, "29.97"],
    [30.004, "30"],
    [undefined, "30"],
  ])("frame rate %s reads %s", (fps, text) => expect(fpsText(fps)).toBe(text));
});
