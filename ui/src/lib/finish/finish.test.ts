// @vitest-environment node
import { describe, expect, it } from "vitest";
import { defaultChannel } from "../project/defaults";
import type { Channel, Clip } from "../project/types";
import type { FreezeRecord } from "../project/records";
import {
  finishKey,
  finishPlan,
  hookFrames,
  logoBox,
  logoCorner,
  lengthText,
  recordingScreen,
  sameFinishKey,
  stepLabels,
  type FinishScene,
} from ".";

function channel(patch: (c: Channel) => void = () => {}): Channel {
  const c = defaultChannel("ch", "ช่องทดสอบ", "ท", ["#111111", "#222222"]);
  c.style.keywordPopup = { enabled: false };
  patch(c);
  return c;
}

function clip(patch: Partial<Clip> = {}): Clip {
  return {
    id: "clip-1",
    storyOptionId: "s",
    title: "หัวข้อคลิป",
    ratios: ["9:16"],
    scenes: [],
    hookText: "เปิดคลิปแบบนี้ AI ช่วยได้",
    ...patch,
  };
}

const scene = (sceneId: string, outStart: number, outEnd: number, beat = "POINT"): FinishScene => ({
  sceneId,
  outStart,
  outEnd,
  beat,
  highlights: [],
  ranges: [{ source: "f", start: outStart, end: outEnd }],
});

describe("hook", () => {
  it("has none for a clip of 0.4 s", () => {
    expect(
      finishPlan({
        channel: channel(),
        clip: clip(),
        totalSec: 0.4,
        scenes: [scene("a", 0, 0.4)],
        words: [],
        pops: [],
      }).hook,
    ).toBeNull();
  });

  it("takes an automatic length from a hook scene, within 2 to 5 s and the clip", () => {
    const auto = channel((c) => ((c.style.hook as { length: unknown }).length = "auto"));
    const plan = (scenes: FinishScene[], total: number) =>
      finishPlan({ channel: auto, clip: clip(), totalSec: total, scenes, words: [], pops: [] })
        .hook!;
    expect(plan([scene("h", 0, 7, "HOOK"), scene("b", 7, 20)], 20).durationSec).toBe(5);
    expect(plan([scene("b", 0, 20)], 20).durationSec).toBe(3);
    expect(plan([scene("b", 0, 2)], 2).durationSec).toBe(2);
    expect(plan([scene("b", 0, 20)], 20).accentWord).toBe("AI");
  });

  it("animates a popping hook word by word and ends with the full text", () => {
    const frames = hookFrames("หนึ่ง สอง สาม", "pop", 3, 30);
    expect(frames[0]!.start).toBe(0);
    expect(frames.at(-1)).toMatchObject({ end: 3, visible: 13, solid: 13 });
    expect(new Set(frames.map((f) => f.visible)).size).toBeGreaterThan(2);
    expect(hookFrames("abc", "zoom", 3, 30)[0]!.scale).toBeLessThan(1);
  });
});

describe("music and logo", () => {
  const withTracks = channel((c) => {
    c.audio = {
      musicVolume: 20,
      customTracks: [1, 2, 3, 4, 5].map((n) => ({ id: `t${n}`, path: `/m/${n}.mp3` })),
    };
  });

  it("picks the same track for a clip every time, ducking to 0.07 at volume 20", () => {
    const plan = (id: string) =>
      finishPlan({
        channel: withTracks,
        clip: clip({ id }),
        totalSec: 10,
        scenes: [scene("a", 0, 10)],
        words: [
          { text: "ก", start: 1, end: 2 },
          { text: "ข", start: 2.1, end: 3 },
        ],
        pops: [],
      });
    const a = plan("clip-1");
    expect(plan("clip-1").music).toEqual(a.music);
    expect(a.music).toMatchObject({
      gain: 0.35,
      duckGain: 0.07,
      speech: [{ start: 1, end: 3 }],
      fadeInMs: 1000,
      fadeOutMs: 1500,
    });
    const files = new Set(["a", "b", "c", "d", "e", "f"].map((id) => plan(id).music!.file));
    expect(files.size).toBeGreaterThan(1);
  });

  it("places a 12 % logo in the bottom right of a portrait frame", () => {
    expect(logoBox({ width: 1080, height: 1920 }, { corner: "br", sizePct: 12 }, 1)).toEqual({
      x: 894,
      y: 1734,
      w: 130,
      h: 130,
    });
    expect([logoCorner("ล่างซ้าย"), logoCorner("บนขวา"), logoCorner(undefined)]).toEqual([
      "bl",
      "tr",
      "tr",
    ]);
    expect([lengthText(42), lengthText(125)]).toEqual(["42 วิ", "2:05 นาที"]);
  });
});

describe("sounds of the finish", () => {
  it("makes no pop sound for a pop word 0.2 s before a pop-up hit", () => {
    const c = channel((x) => (x.style.keywordPopup = { enabled: true, sound: null }));
    const plan = finishPlan({
      channel: c,
      clip: clip({
        keywords: [{ id: "k", sceneId: "a", offsetSec: 4.2, word: "", text: "โปร", ai: false }],
      }),
      totalSec: 10,
      scenes: [scene("a", 0, 10)],
      words: [],
      pops: [
        { text: "โปร", start: 4, end: 4.3 },
        { text: "ลด", start: 8, end: 8.3 },
      ],
    });
    expect(plan.popups.map((p) => p.t)).toEqual([4.2]);
    expect(plan.sfx).toEqual([{ sound: "pop", at: [8], gain: 0.6 }]);
  });

  it("keeps at most 64 sound entries", () => {
    const sfx = Array.from({ length: 70 }, (_, i) => ({
      id: `p${i}`,
      sceneId: "a",
      anchor: { type: "offset", sec: i * 2 },
      ref: { kind: "file", path: `/s/${i}.wav` },
      volume: 70,
    }));
    const plan = finishPlan({
      channel: channel(),
      clip: clip({ sfx: sfx as never }),
      totalSec: 200,
      scenes: [scene("a", 0, 200)],
      words: [],
      pops: [],
    });
    expect(plan.sfx.length).toBe(64);
  });

  it("whooshes at the cuts, none when the clip switches sounds off", () => {
    const scenes = [scene("a", 0, 5), scene("b", 5, 10)];
    const on = finishPlan({
      channel: channel(),
      clip: clip(),
      totalSec: 10,
      scenes,
      words: [],
      pops: [],
    });
    expect(on.sfx).toEqual([{ sound: "click", at: [5], gain: 0.6 }]);
    const off = finishPlan({
      channel: channel(),
      clip: clip({ finish: { sfxOff: true } }),
      totalSec: 10,
      scenes,
      words: [],
      pops: [],
    });
    expect(off.sfx).toEqual([]);
  });
});

describe("finish key and device frames", () => {
  it("changes with what the render would show", () => {
    const a = finishKey(channel(), clip());
    expect(finishKey(channel(), clip({ title: "x" }))).toBe(a);
    expect(finishKey(channel(), clip({ hookText: "อื่น" }))).not.toBe(a);
    expect(finishKey(channel(), clip({ finish: { sfxOff: true } }))).not.toBe(a);
  });

  it("names one decoration in one way, whatever order the stored objects list their keys in", () => {
    // The back end hands documents back with every object's keys sorted; what the page made
    // itself lists them in the order it wrote them. Reversing stands for either.
    const reorder = (value: unknown): unknown => {
      if (Array.isArray(value)) return value.map(reorder);
      if (typeof value !== "object" || value === null) return value;
      return Object.fromEntries(
        Object.entries(value)
          .reverse()
          .map(([k, v]) => [k, reorder(v)]),
      );
    };
    const decorated = clip({
      keywords: [{ id: "k1", sceneId: "a", offsetSec: 1.9, word: "กาแฟ", text: "กาแฟ" }],
      freezes: [{ id: "f1", sceneId: "a", offsetSec: 0.5, holdSec: 1 } as FreezeRecord],
      sfx: [
        {
          id: "p1",
          sceneId: "a",
          ref: { kind: "builtin", sound: "pop" },
          anchor: { type: "offset", sec: 1 },
          volume: 70,
        },
      ],
      finish: { cutSfx: { b: { kind: "builtin", sound: "whoosh" } }, freeze: true },
    });
    const made = finishKey(channel(), decorated);
    const reloaded = finishKey(reorder(channel()) as Channel, reorder(decorated) as Clip);
    expect(reloaded).toBe(made);
    // A key stored before keys were sorted still matches the same decoration, and only it.
    const older = JSON.stringify(reorder(JSON.parse(made)));
    expect(older).not.toBe(made);
    expect(sameFinishKey(older, made)).toBe(true);
    const moved = finishKey(
      channel(),
      clip({ ...decorated, keywords: [{ ...decorated.keywords![0]!, offsetSec: 2.4 }] }),
    );
    expect(sameFinishKey(older, moved)).toBe(false);
    expect([sameFinishKey("f", "f"), sameFinishKey("f", "g")]).toEqual([true, false]);
  });

  it("labels a recording used in three scenes, and knows a desktop screen", () => {
    const scenes = ["s1", "s2", "s3", "s4"].map((sceneId, i) => ({
      sceneId,
      file: i < 3 ? "/r/a.mp4" : "/r/b.mp4",
      width: 1920,
      height: 1080,
    }));
    expect([...stepLabels(scenes)]).toEqual([
      ["s1", "ขั้นที่ 1 / 3"],
      ["s2", "ขั้นที่ 2 / 3"],
      ["s3", "ขั้นที่ 3 / 3"],
    ]);
    expect(recordingScreen(scenes[0]!)).toEqual({ x: 192, y: 76, w: 1536, h: 864 });
  });
});
