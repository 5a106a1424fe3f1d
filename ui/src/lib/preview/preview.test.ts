import { describe, expect, it } from "vitest";
import type { ProgressEvent } from "../../bridge/jobs";
import type { ProxyReply } from "../../bridge/media";
import {
  boardTimeline,
  mergeSpeech,
  musicGainAt,
  rangeIndexAt,
  sfxHits,
  stillMotion,
  timeOfFraction,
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
