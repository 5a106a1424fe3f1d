import { describe, expect, it } from "vitest";
import {
  buildExportTimeline,
  exportFonts,
  type ExportDrawing,
  type TimelineInput,
} from "./exportTimeline";
import type { BrandingDraw } from "../../flow/renderDecor";
import { dubLanguage } from "../../lib/dub";
import { channel, footageClip, footageProject, plan } from "../../lib/edl/testFixtures";
import type { FinishPlan } from "../../lib/finish";
import { exportHookAccent } from "../../lib/finish/paint";
import type { Channel, Clip } from "../../lib/project/types";

const noProbe = { probeFps: async () => 30, hasHevc: async () => true };

const words = Array.from({ length: 24 }, (_, i) => ({
  text: i % 2 ? "ร้าน" : "กาแฟ",
  start: i * 0.4,
  end: i * 0.4 + 0.35,
  type: "word" as const,
}));

function brandedChannel(): Channel {
  const c = channel();
  return {
    ...c,
    style: {
      ...c.style,
      brand: { ...c.style.brand, logo: { path: "/brand/logo.png", corner: "top-right" } },
    },
  };
}

function hookClip(patch: Partial<Clip> = {}): Clip {
  return {
    ...footageClip([plan("s1", 0, [["f1", 0, 5]], "HOOK"), plan("s2", 5, [["f1", 5, 9]])]),
    title: "กาแฟ",
    hookText: "กาแฟเย็น 3 นาที",
    keywords: [{ id: "k1", sceneId: "s2", offsetSec: 0.5, word: "ร้าน", text: "ร้านลับ" }],
    ...patch,
  };
}

function input(clip: Clip, patch: Partial<TimelineInput> = {}): TimelineInput {
  return {
    project: footageProject(clip),
    channel: brandedChannel(),
    clip,
    ratio: "9:16",
    format: "fcpxml",
    projectDir: "/p",
    transcripts: { f1: { language: "th", durationSec: 12, words } },
    outputDeps: noProbe,
    ...patch,
  };
}

describe("the hook accent of an editor export", () => {
  const withSubtitle = (emphasis: string) => {
    const c = channel();
    return { ...c, style: { ...c.style, subtitle: { ...c.style.subtitle, emphasis } } } as Channel;
  };
  it.each([
    ["a theme with an accent keeps it", "bold-pop", "color-pop", "#FF4D6D"],
    ["a theme with an accent keeps it over no stress", "karaoke", "none", "#FDE047"],
    ["no theme accent and no stressed word: white", "cute-pastel", "none", "#FFFFFF"],
    ["no theme accent: the captions' accent", "cute-pastel", "color-pop", "#12AB34"],
  ])("%s", (_name, theme, emphasis, expected) => {
    expect(exportHookAccent(theme, withSubtitle(emphasis), "#12AB34")).toBe(expected);
  });
});

describe("the fonts an editor export installs", () => {
  const finish = (hook: boolean) =>
    ({
      hook: hook ? { text: "กาแฟ" } : null,
      hookFont: { font: "brand:Hook", weight: 700 },
    }) as unknown as FinishPlan;
  const brandFonts = [
    { id: "brand:Cap", path: "/fonts/cap.ttf" },
    { id: "brand:Hook", path: "/fonts/hook.ttf" },
  ];
  const look = { font: "brand:Cap", weight: 600 };
  it.each([
    ["CapCut", "capcut", true, true, undefined, ["caption", "hook"]],
    ["FCPXML", "fcpxml", true, true, undefined, ["caption", "hook"]],
    ["XML styles no text", "fcp7", true, true, undefined, []],
    ["no captions, only the hook", "capcut", false, true, undefined, ["hook"]],
    ["no hook, only the captions", "fcpxml", true, false, undefined, ["caption"]],
    ["a dub whose language puts its fonts first", "capcut", true, true, "vi", ["hook"]],
    ["a dub that keeps the caption font", "capcut", true, true, "en", ["caption", "hook"]],
  ] as const)("%s", async (_name, format, captions, hook, lang, ids) => {
    const fonts = await exportFonts({
      format,
      captions,
      look,
      ...(lang ? { language: dubLanguage(lang)! } : {}),
      finish: finish(hook),
      brandFonts,
    });
    expect(fonts.map((f) => f.id)).toEqual(ids);
    if ((ids as readonly string[]).includes("hook"))
      expect(fonts.find((f) => f.id === "hook")).toMatchObject({
        family: "Hook",
        path: "/fonts/hook.ttf",
      });
  });
});

/**
 * The canvas cannot draw under the test page: a stand-in records what the export asks to be
 * drawn and answers with the files the page would have written (the browser test draws them).
 */
function recordingDraw() {
  const asked: { branding: BrandingDraw[]; captions: string[] } = { branding: [], captions: [] };
  const draw: ExportDrawing = {
    branding: async (b) => {
      asked.branding.push(b);
      const folder = `render/${b.imageClipId}/brand/${b.frame.width}x${b.frame.height}`;
      return {
        brand: {
          overlays: [
            { file: `${folder}/hook_000.png`, startInOutput: 0, duration: 1, kind: "hook" },
            { file: `${folder}/logo.png`, startInOutput: 0, duration: 9, kind: "logo", x: 4, y: 6 },
          ],
          warnings: ["เปิดไฟล์โลโก้ไม่ได้ ใช้ตัวย่อชื่อช่องแทน"],
          previews: [],
        },
        popups: b.projectDir
          ? b.finish.popups.map((_, i) => ({
              file: `render/${b.imageClipId}/popups/p0${i}_000.png`,
              startInOutput: 6 + i,
              duration: 0.5,
              kind: "keyword",
            }))
          : [],
      };
    },
    captions: async (c) => {
      asked.captions.push(c.clipId);
      return c.cues.map((cue, i) => ({
        file: `render/${c.clipId}/captions/${String(i).padStart(3, "0")}.png`,
        startInOutput: cue.start,
        duration: cue.end - cue.start,
        kind: "caption",
      })) as Awaited<ReturnType<ExportDrawing["captions"]>>;
    },
  };
  return { asked, draw };
}

describe("a footage clip's editor export carries its finish", () => {
  it("the hook, the logo and the pop-ups, with the branding's warnings after the review's", async () => {
    const { asked, draw } = recordingDraw();
    const built = await buildExportTimeline(input(hookClip(), { draw }));
    const [b] = asked.branding;
    expect(b?.imageClipId).toBe("clip-1");
    expect(b?.finish.hook?.text).toBe("กาแฟเย็น 3 นาที");
    expect(b?.finish.logo?.path).toBe("/brand/logo.png");
    expect(b?.finish.popups.map((p) => p.text)).toEqual(["ร้านลับ"]);
    const t = built.timeline;
    expect(t.hook).toMatchObject({ text: "กาแฟเย็น 3 นาที", start: 0 });
    expect(t.hook?.image).toBe("/p/render/clip-1/brand/1080x1920/hook_000.png");
    expect(t.logo).toEqual({ path: "/p/render/clip-1/brand/1080x1920/logo.png", x: 4, y: 6 });
    expect(t.keywords).toEqual([
      { path: "/p/render/clip-1/popups/p00_000.png", at: 6, duration: 0.5 },
    ]);
    expect(built.notes.at(-1)).toBe("เปิดไฟล์โลโก้ไม่ได้ ใช้ตัวย่อชื่อช่องแทน");
  });

  it("a dub shows its translated hook without the Thai accent word, and no pop-ups", async () => {
    const clip = hookClip({
      dubs: [
        {
          lang: "en",
          hookText: "Iced coffee in 3 minutes",
          segments: [],
          track: { path: "/p/render/clip-1/dub_en.wav", placements: [] },
        },
      ],
    });
    const { asked, draw } = recordingDraw();
    const t = (await buildExportTimeline(input(clip, { lang: "en", draw }))).timeline;
    expect(asked.branding[0]?.imageClipId).toBe("clip-1-en");
    expect(asked.branding[0]?.finish.popups).toEqual([]);
    expect(t.hook?.text).toBe("Iced coffee in 3 minutes");
    expect(t.hook?.accentWord).toBeUndefined();
    expect(t.keywords).toBeUndefined();
  });

  it.each([
    ["XML with a folder draws them", "fcp7", "/p", true],
    ["XML without a folder cannot", "fcp7", null, false],
    ["FCPXML styles its own text", "fcpxml", "/p", false],
    ["CapCut styles its own text", "capcut", "/p", false],
  ] as const)("caption images: %s", async (_name, format, projectDir, images) => {
    const { asked, draw } = recordingDraw();
    const t = (await buildExportTimeline(input(hookClip(), { format, projectDir, draw }))).timeline;
    expect(t.captions?.length).toBeGreaterThan(0);
    expect(asked.captions).toEqual(images ? ["clip-1"] : []);
    expect(t.captions!.every((c) => c.image !== undefined)).toBe(images);
    if (images) expect(t.captions![0]!.image).toBe("/p/render/clip-1/captions/000.png");
  });

  const card = {
    id: "c1",
    sceneId: "s2",
    offsetSec: 0,
    spec: { template: "title", title: "สวัสดี ครับ", durationSec: 2, tone: "auto" },
  };
  const rendered = { "9:16": { outPath: "/p/render/clip-1/clip-1_9x16.mp4" } };
  it.each([
    ["a board and a render for this size place them", rendered, true],
    ["no render for this size leaves them out", {}, false],
  ])("graphic cards: %s", async (_name, renders, placed) => {
    const clip = hookClip({ cards: [card], renders } as unknown as Partial<Clip>);
    const t = (await buildExportTimeline(input(clip, { draw: recordingDraw().draw }))).timeline;
    const cards = (t.broll ?? []).filter((b) => /^\/p\/cards\/title-.*\.mp4$/.test(b.path));
    expect(cards.length).toBe(placed ? 1 : 0);
    if (placed) expect(cards[0]).toMatchObject({ at: 5, duration: 2 });
  });

  it("the channel's zoom punches the main footage at the caption pop words", async () => {
    const c = brandedChannel();
    const withZoom = (zoom: string) => ({ ...c, style: { ...c.style, zoom } }) as Channel;
    const plain = await buildExportTimeline(
      input(hookClip(), { channel: withZoom("off"), draw: recordingDraw().draw }),
    );
    const punched = await buildExportTimeline(
      input(hookClip(), { channel: withZoom("strong"), draw: recordingDraw().draw }),
    );
    expect(plain.timeline.video.some((v) => v.zoom)).toBe(false);
    expect(punched.timeline.video.some((v) => v.zoom)).toBe(true);
  });
});
