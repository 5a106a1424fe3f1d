// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { ProgressEvent } from "../../bridge/jobs";
import type { ProxyReply } from "../../bridge/media";
import type { SceneTiming, VoScene } from "../edl/voiceover";
import {
  boardTimeline,
  mergeSpeech,
  montageTime,
  musicGainAt,
  musicPosition,
  rangeIndexAt,
  sfxHits,
  stillMotion,
  timeOfFraction,
  voiceoverMontage,
} from "./clipPreview";
import { playablePath, ProxyQueue, proxySummary, type ProxyTier } from "./proxyQueue";

describe("whole-clip preview arithmetic", () => {
  const ranges = [
    { start: 0, end: 2 },
    { start: 2, end: 5 },
  ];

  it("maps times to ranges at the edges", () => {
    expect(rangeIndexAt(ranges, 5)).toBe(1);
    expect(rangeIndexAt(ranges, -1)).toBe(0);
    expect(rangeIndexAt(ranges, 1.9995)).toBe(1);
    expect(rangeIndexAt([], 1)).toBe(-1);
    expect(timeOfFraction(1, 10)).toBe(9.95);
  });

  it("lays the board's plans end to end with a marker per scene", () => {
    const timeline = boardTimeline(
      [
        { sceneId: "s1", beat: "hook", ranges: [{ source: "v1", start: 3, end: 4.5 }] },
        { sceneId: "s2", beat: "body", ranges: [] },
        { sceneId: "s3", beat: "body", ranges: [{ source: "v1", start: 10, end: 12 }] },
      ],
      [{ id: "s3", kind: "closer" }],
    );
    expect(timeline.total).toBe(3.5);
    expect(timeline.ranges.map((range) => range.offset)).toEqual([0, 1.5]);
    expect(timeline.markers).toEqual([
      { id: "s1", label: "hook", start: 0, end: 1.5 },
      { id: "s3", label: "closer", start: 1.5, end: 3.5 },
    ]);
  });

  it("merges speech closer than 1.15 s and ducks music before it", () => {
    expect(
      mergeSpeech([
        { start: 3.2, end: 4 },
        { start: 1, end: 2 },
        { start: 5, end: 5 },
      ]),
    ).toEqual([
      { start: 1, end: 2 },
      { start: 3.2, end: 4 },
    ]);
    expect(
      mergeSpeech([
        { start: 0, end: 1 },
        { start: 2, end: 3 },
      ]),
    ).toEqual([{ start: 0, end: 3 }]);
    const music = { gain: 0.8, duckGain: 0.2, speech: [{ start: 2, end: 3 }] };
    expect(musicGainAt(music, 1.9, 10)).toBe(0.44);
    expect(musicGainAt(music, 2.5, 10)).toBe(0.2);
    expect(musicGainAt(music, 11, 10)).toBe(0);
  });

  it("turns sound-effect records into sorted hits", () => {
    const hits = sfxHits([
      { file: "bundled:pop-1", at: [3], gain: 0.5 },
      { sound: "whoosh", at: [1, 2], gain: 2, gains: [0.3] },
      { sound: "nope", at: [0], gain: 1 },
    ]);
    expect(hits.map((hit) => [hit.id, hit.t, hit.gain])).toEqual([
      ["1:0", 1, 0.3],
      ["1:1", 2, 1],
      ["0:0", 3, 0.5],
    ]);
    expect(hits[0].durationSec).toBe(0.45);
  });

  it("zooms a still picture along its curve", () => {
    expect(stillMotion("zoom-in", 0.5, 4)?.scale).toBe(2);
    expect(stillMotion("zoom-in", 0.5, 1.5)?.scale).toBe(1.25);
    expect(stillMotion(undefined, 0.5)).toBeNull();
  });
});

describe("the voice-over montage", () => {
  const timing = (sceneId: string, start: number, end: number, voiceSec = 1): SceneTiming => ({
    sceneId,
    start,
    end,
    voiceAt: start,
    voiceSec,
    estimated: false,
  });
  const voice = { path: "/v/line.mp3", durationSec: 1 };
  const scene = (id: string, extra: Partial<VoScene>): VoScene => ({
    id,
    beat: "",
    text: "ข้อความ",
    highlights: [],
    voice,
    ...extra,
  });
  const visual = (v: Record<string, unknown>) => ({ label: "", ...v }) as VoScene["visual"];

  it("gives every timed scene its picture, sound level and voice", () => {
    const scenes = [
      scene("card", { visual: visual({ kind: "card", source: "card" }) }),
      scene("img", { visual: visual({ kind: "image", source: "image", path: "/p/1.jpg" }) }),
      scene("still", {
        visual: visual({ kind: "image", source: "image", path: "/p/2.jpg", still: true }),
      }),
      scene("own", {
        visual: visual({ kind: "video", source: "local", path: "/p/own.mp4", durationSec: 10 }),
      }),
      scene("quiet", {
        text: " ",
        visual: visual({ kind: "video", source: "local", path: "/p/q.mp4", durationSec: 10 }),
      }),
      scene("self", {
        selfVoice: true,
        visual: visual({ kind: "video", source: "local", path: "/p/me.mp4", durationSec: 10 }),
      }),
      scene("screen", {
        visual: visual({
          kind: "video",
          source: "screen",
          path: "/p/rec.mp4",
          durationSec: 10,
          width: 1920,
          height: 1080,
          motion: "zoom-in",
        }),
      }),
      scene("untimed", { visual: visual({ kind: "card", source: "card" }) }),
      scene("nothing", { voice: { path: "/v/x.mp3" } }),
    ];
    const timings = scenes
      .filter((s) => s.id !== "untimed")
      .map((s, i) => timing(s.id, i * 2, i * 2 + 2, s.id === "nothing" ? 0 : 1));
    const plain = voiceoverMontage(scenes, timings, { ambience: 0.15 });
    const byId = Object.fromEntries(plain.segments.map((s) => [s.sceneId, s]));
    expect(Object.keys(byId)).not.toContain("untimed");
    expect(byId.card!.visual).toEqual({ kind: "card" });
    // Pictures without their own motion take the cycle by their place in the clip.
    expect(byId.img!.visual).toMatchObject({ kind: "image", motion: "pan-right" });
    expect(byId.still!.visual).not.toHaveProperty("motion");
    expect(byId.own!.visual).toMatchObject({ kind: "video", own: true, sound: 0.15 });
    expect(byId.self!.visual).toMatchObject({ sound: 1 });
    expect(byId.self).not.toHaveProperty("voice");
    expect(byId.quiet).not.toHaveProperty("voice");
    expect(byId.screen!.visual).toMatchObject({
      motion: "zoom-in",
      sound: 0,
      screen: { src: { w: 1920, h: 1080 } },
    });
    expect(byId.nothing).toMatchObject({ visual: { kind: "none" } });
    expect(byId.nothing).not.toHaveProperty("voice");
    expect(byId.img!.voice).toEqual({ path: "/v/line.mp3", at: 2, sec: 1 });
    expect(plain.markers.map((m) => m.label).slice(0, 2)).toEqual(["ฉาก 1", "ฉาก 2"]);
    expect(plain.total).toBe(16);

    // Directions: own footage without a line keeps its full sound; with one, the ambience (none).
    const directions = voiceoverMontage(scenes, timings, { montage: { role: "directions" } });
    const d = Object.fromEntries(directions.segments.map((s) => [s.sceneId, s.visual]));
    expect([d.quiet, d.own]).toMatchObject([{ sound: 1 }, { sound: 0 }]);
  });

  it("maps a montage time into its ranges and loops the music", () => {
    const ranges = [
      { start: 4, end: 5 },
      { start: 10, end: 12 },
    ];
    expect([-1, 0.5, 1.5, 9].map((t) => montageTime(ranges, t))).toEqual([4, 4.5, 10.5, 12]);
    expect(montageTime([], 2)).toBe(0);
    expect([musicPosition(65, 30), musicPosition(-1, 30), musicPosition(-1)]).toEqual([5, 29, 0]);
  });

  it("pans a still across its zoomed margin", () => {
    // zoom 2: u = 25; at p = 0 the picture sits 25 % right, at p = 1 25 % left.
    expect(stillMotion("pan-right", 0, 2)).toMatchObject({ scale: 2, x: 25, y: 0 });
    expect(stillMotion("pan-left", 0, 2)).toMatchObject({ x: -25 });
    expect(stillMotion("pan-up", 1, 2)).toMatchObject({ y: 25, origin: "50% 50%" });
    expect(stillMotion(undefined, 0.3, 1.5, { x: 2, y: 0.2 })).toEqual({
      scale: 1.5,
      x: 0,
      y: 0,
      origin: "100% 20%",
    });
  });
});

describe("the preview proxy queue", () => {
  function queue(processors = 4) {
    const started: {
      hash: string;
      tier: ProxyTier;
      settle: (reply: Partial<ProxyReply> | Error) => void;
    }[] = [];
    const q = new ProxyQueue({
      proxy: (_folder, hash, _jobId, tier) =>
        new Promise<ProxyReply>((resolve, reject) =>
          started.push({
            hash,
            tier,
            settle: (reply) =>
              reply instanceof Error
                ? reject(reply)
                : resolve({ cached: false, ...reply } as ProxyReply),
          }),
        ),
      cancel: () => Promise.resolve(true),
      onProgress: (_jobId: string, _handler: (progress: ProgressEvent) => void) => () => undefined,
      processors: () => processors,
      foreground: () => true,
    });
    return { q, started };
  }
  const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

  it("serves the prioritised file's quick then full proxy before the other file", async () => {
    const { q, started } = queue(4);
    q.prioritize("/p", ["b"]);
    q.ensure("/p", ["a", "b"]);
    const order: string[] = [];
    for (let i = 0; i < 4; i += 1) {
      const next = started[i];
      order.push(`${next.hash}:${next.tier}`);
      next.settle({ path: `/x/${next.hash}-${next.tier}`, tier: next.tier });
      await flush();
    }
    expect(order).toEqual(["b:quick", "b:full", "a:quick", "a:full"]);
    expect(q.get("/p", "a")?.status).toBe("ready");
  });

  it("keeps the quick proxy when the full build fails, and retries the full tier", async () => {
    const { q, started } = queue(4);
    q.ensure("/p", ["a"]);
    started[0].settle({ path: "/q/a", tier: "quick" });
    await flush();
    started[1].settle(new Error("ffmpeg ended"));
    await flush();
    const entry = q.get("/p", "a");
    expect(entry).toMatchObject({ status: "error", quick: "/q/a" });
    expect(playablePath(entry, "/orig/a.mp4")).toEqual({ path: "/q/a", original: false });
    q.retry("/p", "a");
    expect(started[2].tier).toBe("full");
  });

  it("ignores a late answer for a build that was cancelled", async () => {
    const { q, started } = queue(8);
    q.ensure("/p", ["a"]);
    q.cancel("/p", "a");
    started[0].settle({ path: "/q/a", tier: "quick" });
    await flush();
    expect(q.get("/p", "a")?.status).toBe("cancelled");
  });

  it("sums progress: one ready and one queued full stage make 1/2 at 62 %", () => {
    expect(
      proxySummary({
        a: { status: "ready", pct: 100, stage: "full", queued: false },
        b: { status: "building", pct: 0, stage: "full", queued: true },
      }),
    ).toEqual({ done: 1, total: 2, pct: 62 });
  });
});
