// @vitest-environment node
// A clip's finish settings, through the finish plan and the drawn files, into the render's edit
// list and its record: what each setting puts into the list, and what the list leaves out.
import { describe, expect, it } from "vitest";
import type { Edl, Overlay } from "../bridge/commands.gen";
import { channel as baseChannel, footageClip, footageProject, plan } from "../lib/edl/testFixtures";
import type { Channel, Clip, Project, Transcript } from "../lib/project/types";
import {
  colorAdjust,
  decorCredits,
  decorEdl,
  planDecor,
  type DecorPlan,
  type DrawnDecor,
} from "./renderDecor";

const LUT = "0123456789abcdef0123456789abcdef";
const OUTPUT = { width: 720, height: 1280, fps: 30, quality: "standard", codec: "h264" } as const;

// Two scenes: 0.5–3.5 s and 5–8 s of the source, so 6 s in all with one cut at 3 s.
const SAID = ["วันนี้", "มา", "ชิม", "กาแฟ", "ร้าน", "ใหม่", "กัน", "ครับ", "อร่อย", "มาก"];
function transcripts(): Record<string, Transcript> {
  return {
    f1: {
      language: "th",
      duration: 20,
      words: SAID.map((text, i) => {
        const start = i < 5 ? 0.6 + i * 0.55 : 5.1 + (i - 5) * 0.55;
        return { text, start, end: start + 0.45, type: "word" as const };
      }),
    },
  };
}

function setup(
  change: {
    channel?: (c: Channel) => void;
    clip?: (c: Clip) => void;
    project?: (p: Project) => void;
  } = {},
) {
  const clip = footageClip([
    plan("s1", 0, [["f1", 0.5, 3.5]], "HOOK"),
    plan("s2", 3, [["f1", 5, 8]]),
  ]);
  const channel = baseChannel();
  channel.style.brand.colorGrade = "none";
  channel.style.keywordPopup = { enabled: false };
  change.channel?.(channel);
  change.clip?.(clip);
  const project = footageProject(clip);
  change.project?.(project);
  return {
    project,
    channel,
    clip,
    ratio: "9:16" as const,
    output: OUTPUT,
    transcripts: transcripts(),
  };
}

/** Files as the drawing would leave them: one per caption, hook, logo, pop-up, callout and card. */
function drawnFor(decor: DecorPlan): DrawnDecor {
  const { finish } = decor;
  const overlays: Overlay[] = [];
  if (finish.hook)
    overlays.push({
      file: "render/clip-1/brand/720x1280/hook_000.png",
      startInOutput: 0,
      duration: finish.hook.durationSec,
      kind: "hook",
    });
  if (finish.logo)
    overlays.push({
      file: "render/clip-1/brand/720x1280/logo.png",
      startInOutput: 0,
      duration: decor.view.totalSec,
      kind: "logo",
      x: 620,
      y: 1180,
    });
  const card = (slot: "intro" | "outro") => {
    const b = finish[slot];
    return b?.kind === "card"
      ? { file: `render/clip-1/brand/720x1280/${slot}.png`, duration: b.card.durationSec }
      : b?.kind === "clip"
        ? { file: b.file }
        : undefined;
  };
  const intro = card("intro");
  const outro = card("outro");
  return {
    captions: decor.cues.map((c, i) => ({
      file: `render/clip-1/captions/720x1280/${String(i).padStart(3, "0")}.png`,
      startInOutput: c.start,
      duration: Math.round((c.end - c.start) * 1000) / 1000,
      kind: "caption",
    })),
    brand: { overlays, ...(intro ? { intro } : {}), ...(outro ? { outro } : {}) },
    popups: finish.popups.map((h, i) => ({
      file: `render/clip-1/popups/720x1280/p${String(i).padStart(2, "0")}_000.png`,
      startInOutput: h.t,
      duration: Math.round((h.end - h.t) * 1000) / 1000,
      kind: "keyword",
    })),
    callouts: Object.fromEntries(
      finish.freezes
        .filter((f) => f.freeze.text)
        .map((f, i) => [f.freeze.id, `render/clip-1/freeze/720x1280/f0${i}.png`]),
    ),
    cardFiles: Object.fromEntries(decor.cards.map((t) => [t.card.id, `/p/cards/${t.card.id}.mp4`])),
    warnings: [],
  };
}

function listOf(change: Parameters<typeof setup>[0] = {}): {
  edl: Edl;
  decor: DecorPlan;
  input: ReturnType<typeof setup>;
} {
  const input = setup(change);
  const decor = planDecor(input);
  return { edl: decorEdl(input, decor, drawnFor(decor)).edl, decor, input };
}

const kinds = (edl: Edl) => [...new Set((edl.overlays ?? []).map((o) => o.kind))].sort();

describe("finish settings in the render's list", () => {
  const track = {
    id: "trk-1",
    path: "/music/bed.m4a",
    file: "bed.m4a",
    durationSec: 30,
    credit: { title: "Bed", creator: "Someone", line: 'เพลง: "Bed" โดย Someone · CC BY' },
  };

  it.each<{
    name: string;
    change: Parameters<typeof setup>[0];
    check: (edl: Edl) => void;
  }>([
    {
      name: "the channel's music bed, ducked under the speech at its volume",
      change: { channel: (c) => (c.audio = { customTracks: [track], musicVolume: 20 }) },
      check: (edl) => {
        expect(edl.music).toMatchObject({ file: "/music/bed.m4a", gain: 0.35, duckGain: 0.07 });
        expect(edl.music?.speech?.length).toBeGreaterThan(0);
      },
    },
    {
      name: "no music when the clip chose none",
      change: {
        channel: (c) => (c.audio = { customTracks: [track] }),
        clip: (c) => (c.music = { mode: "none" }),
      },
      check: (edl) => expect(edl.music).toBeUndefined(),
    },
    {
      name: "a cut sound at the scene change, and a sound placed in a scene",
      change: {
        clip: (c) =>
          (c.sfx = [
            {
              id: "p1",
              sceneId: "s2",
              anchor: { type: "offset", sec: 2 },
              ref: { kind: "builtin", sound: "ding" },
            },
          ] as unknown as Clip["sfx"]),
      },
      check: (edl) => {
        const sounds = (edl.sfx ?? []).flatMap((s) => s.at.map((t) => [s.sound, t]));
        expect(sounds).toContainEqual(["click", 3]);
        expect(sounds).toContainEqual(["ding", 5]);
      },
    },
    {
      name: "no sounds when the clip switches them off",
      change: { clip: (c) => (c.finish = { sfxOff: true }) },
      check: (edl) => expect(edl.sfx).toBeUndefined(),
    },
    {
      name: "a strong transition at the cut for the lively style",
      change: { clip: (c) => (c.finish = { transitions: "energetic" }) },
      check: (edl) =>
        expect(edl.transitions).toEqual([{ at: 3, kind: "whip", strength: "strong" }]),
    },
    {
      name: "the channel's imported look by its file, with the sliders and the strength",
      change: {
        channel: (c) =>
          Object.assign(c, { luts: [{ id: LUT, name: "อุ่น", path: "/data/looks/warm.cube" }] }),
        clip: (c) =>
          (c.color = { brightness: 10, look: `lut:${LUT}`, strength: 60, vignette: true }),
      },
      check: (edl) =>
        expect(edl.output.color).toEqual({
          brightness: 10,
          lutFile: "/data/looks/warm.cube",
          strength: 60,
          vignette: true,
        }),
    },
    {
      name: "a built-in look by its name, and the channel's grade",
      change: {
        channel: (c) => (c.style.brand.colorGrade = "warm"),
        clip: (c) => (c.color = { look: "glow" }),
      },
      check: (edl) => {
        expect(edl.output.color).toEqual({ look: "glow" });
        expect(edl.output.grade).toBe("warm");
      },
    },
    {
      name: "the logo over the whole clip and the hook over its start",
      change: {
        channel: (c) =>
          (c.style.brand.logo = { file: "/brand/logo.png", corner: "br", opacity: 100 }),
        clip: (c) => (c.hookText = "กาแฟคั่วเอง"),
      },
      check: (edl) => {
        const logo = edl.overlays?.find((o) => o.kind === "logo");
        expect(logo).toMatchObject({ startInOutput: 0, duration: 6, x: 620, y: 1180 });
        expect(edl.overlays?.find((o) => o.kind === "hook")?.startInOutput).toBe(0);
      },
    },
    {
      name: "an intro card as the list's intro bumper",
      change: { channel: (c) => (c.style.brand.introSlot = { mode: "card" }) },
      check: (edl) =>
        expect(edl.intro).toEqual({ file: "render/clip-1/brand/720x1280/intro.png", duration: 2 }),
    },
    {
      name: "a freeze with its callout, the shutter sound with it",
      change: {
        clip: (c) => {
          c.finish = { freeze: true };
          c.freezes = [{ id: "fz-1", sceneId: "s2", offsetSec: 1, durationSec: 1, text: "ดูตรงนี้" }];
        },
      },
      check: (edl) => {
        expect(edl.freezes).toEqual([
          { at: 4, duration: 1, image: "render/clip-1/freeze/720x1280/f00.png" },
        ]);
        expect(edl.sfx?.find((s) => s.sound === "shutter")?.at).toEqual([4]);
      },
    },
    {
      name: "a voice effect over its whole scene",
      change: { clip: (c) => (c.voiceFx = [{ id: "vfx-1", sceneId: "s1", effect: "echo" }]) },
      check: (edl) => expect(edl.voiceFx).toEqual([{ start: 0, end: 3, effect: "echo" }]),
    },
    {
      name: "keyword pop-ups drawn for the hits",
      change: {
        channel: (c) => (c.style.keywordPopup = { enabled: true }),
        clip: (c) =>
          (c.keywords = [
            { id: "kw-1", sceneId: "s2", offsetSec: 1.7, word: "อร่อย", text: "อร่อยมาก" },
          ] as Clip["keywords"]),
      },
      check: (edl) =>
        expect(edl.overlays?.find((o) => o.kind === "keyword")).toMatchObject({
          startInOutput: 4.75,
          duration: 1.25,
        }),
    },
    {
      name: "a graphic card as a layer from its scene's start",
      change: {
        clip: (c) =>
          (c.cards = [
            {
              id: "card-1",
              sceneId: "s2",
              offsetSec: 0.5,
              spec: { template: "title", title: "กาแฟ", durationSec: 2, tone: "auto" },
            },
          ]),
      },
      check: (edl) =>
        expect(edl.overlays?.find((o) => o.file === "/p/cards/card-1.mp4")).toMatchObject({
          kind: "broll",
          startInOutput: 3.5,
          duration: 2,
        }),
    },
  ])("$name", ({ change, check }) => {
    check(listOf(change).edl);
  });

  it("captions follow the words, and none when the channel's subtitles are off", () => {
    const on = listOf();
    expect(on.decor.cues.length).toBeGreaterThan(0);
    const captions = (on.edl.overlays ?? []).filter((o) => o.kind === "caption");
    expect(captions).toHaveLength(on.decor.cues.length);
    expect(captions[0]!.startInOutput).toBeCloseTo(0.1, 1);
    const off = listOf({ channel: (c) => (c.style.subtitles = false) });
    expect(off.decor.cues).toEqual([]);
    expect(kinds(off.edl)).not.toContain("caption");
  });

  it("an imported look the channel has no file of leaves the colour to the sliders", () => {
    expect(
      colorAdjust(
        {
          brightness: 0,
          contrast: 5,
          saturation: 0,
          temperature: 0,
          sharpness: 0,
          look: `lut:${LUT}`,
          strength: 40,
        },
        [{ id: LUT }],
      ),
    ).toEqual({ contrast: 5 });
    expect(
      colorAdjust({ brightness: 0, contrast: 0, saturation: 0, temperature: 0, sharpness: 0 }, []),
    ).toBeUndefined();
  });

  it("zoom follows the channel: none when switched off", () => {
    const zoomed = (edl: Edl) => edl.ranges.some((r) => r.zoom);
    const strong = listOf({ channel: (c) => Object.assign(c.style, { zoom: "strong" }) });
    expect(strong.decor.zoom?.intensity).toBe("strong");
    const off = listOf({ channel: (c) => Object.assign(c.style, { zoom: "off" }) });
    expect(off.decor.zoom).toBeNull();
    expect(zoomed(off.edl)).toBe(false);
  });

  it("the record keeps the music file and its credit, or null for no music", () => {
    const withMusic = setup({ channel: (c) => (c.audio = { customTracks: [track] }) });
    const decor = planDecor(withMusic);
    expect(decorCredits(decor, withMusic.channel, withMusic.clip)).toEqual({
      music: { path: "/music/bed.m4a", file: "bed.m4a" },
      musicCredit: 'เพลง: "Bed" โดย Someone · CC BY',
    });
    const none = setup();
    expect(decorCredits(planDecor(none), none.channel, none.clip)).toEqual({ music: null });
  });

  it("the record keeps the credit lines of the sounds the list plays", () => {
    const line = 'เสียง: "Door" โดย Someone · CC BY';
    const input = setup({
      channel: (c) =>
        (c.audio = { sfxLibrary: [{ id: "s-1", path: "/sfx/door.wav", credit: { line } }] }),
      clip: (c) =>
        (c.sfx = [
          {
            id: "p1",
            sceneId: "s2",
            anchor: { type: "offset", sec: 1 },
            ref: { kind: "file", path: "/sfx/door.wav", durationSec: 1 },
          },
        ] as unknown as Clip["sfx"]),
    });
    const decor = planDecor(input);
    expect(decor.finish.sfx.some((s) => s.file === "/sfx/door.wav")).toBe(true);
    expect(decorCredits(decor, input.channel, input.clip).sfxCredits).toEqual([line]);
  });

  it("a clip whose source is gone fails before anything is drawn", () => {
    const input = setup({ project: (p) => (p.footage = []) });
    expect(() => planDecor(input)).toThrow(/ไม่พบไฟล์ต้นฉบับ/);
  });
});
