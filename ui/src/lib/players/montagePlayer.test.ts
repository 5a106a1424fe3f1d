// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { MontageSegment } from "../preview/clipPreview";
import { type LevelledMedia, MontagePlayer } from "./montagePlayer";

/** A media element whose position moves only when the test says so. */
class FakeMedia implements LevelledMedia {
  currentTime = 0;
  paused = true;
  muted = false;
  volume = 1;
  src = "";
  loads = 0;
  play() {
    this.paused = false;
    return Promise.resolve();
  }
  pause() {
    this.paused = true;
  }
  load() {
    this.loads += 1;
    this.currentTime = 0;
  }
  addEventListener() {}
  removeEventListener() {}
  advance(dt: number) {
    if (!this.paused) this.currentTime += dt;
  }
}

const video = (path: string, start: number, end: number, sound = 0): MontageSegment["visual"] => ({
  kind: "video",
  path,
  ranges: [{ start, end }],
  sound,
});

// Scene 1: a muted stock video with a voice line; scene 2: a picture; scene 3: own footage at
// the ambience level, from the middle of its file.
const segments: MontageSegment[] = [
  {
    sceneId: "a",
    index: 0,
    start: 0,
    end: 3,
    voice: { path: "/v/a.mp3", at: 0.15, sec: 2.5 },
    visual: video("/s/a.mp4", 0, 3),
  },
  {
    sceneId: "b",
    index: 1,
    start: 3,
    end: 5,
    voice: { path: "/v/b.mp3", at: 3, sec: 1.6 },
    visual: { kind: "image", path: "/s/b.jpg", motion: "zoom-in" },
  },
  { sceneId: "c", index: 2, start: 5, end: 7, visual: video("/s/c.mp4", 10, 12, 0.15) },
];

function rig() {
  let now = 0;
  const videos: [FakeMedia, FakeMedia] = [new FakeMedia(), new FakeMedia()];
  const voices: [FakeMedia, FakeMedia] = [new FakeMedia(), new FakeMedia()];
  const seen: number[] = [];
  let ended = 0;
  const player = new MontagePlayer(
    videos,
    voices,
    { onSegment: (i) => seen.push(i), onEnd: () => (ended += 1) },
    () => now,
  );
  player.setMontage(segments, 7, (path) => `asset://${path}`);
  /** Moves the clock and the elements by `seconds`, a frame at a time. */
  const run = (seconds: number) => {
    for (let f = 0; f < Math.round(seconds * 60); f++) {
      now += 1000 / 60;
      for (const el of [...videos, ...voices]) el.advance(1 / 60);
      player.tick();
    }
  };
  return { player, videos, voices, seen, run, ended: () => ended };
}

describe("the voice-over clip's clock", () => {
  it("parks the next video a second ahead and swaps it in at its segment", () => {
    const { player, videos, run } = rig();
    player.play();
    run(2.5);
    expect(player.parked).toBeNull();
    expect(videos[0]).toMatchObject({ src: "asset:///s/a.mp4", paused: false, muted: true });
    run(2.2); // 4.7 s: a second before scene 3, on the picture of scene 2
    expect(player.parked).toBe(2);
    expect(videos[0].paused).toBe(true);
    expect(videos[1]).toMatchObject({ src: "asset:///s/c.mp4", currentTime: 10, paused: true });
    run(0.5);
    expect([player.index, player.active, player.swaps]).toEqual([2, 1, 1]);
    expect(videos[1]).toMatchObject({ paused: false, muted: false, volume: 0.15 });
    expect(videos[1].currentTime).toBeCloseTo(10.2, 1);
  });

  it("plays each voice line from its own start, the next one waiting in the other element", () => {
    const { player, voices, run } = rig();
    player.play();
    run(0.1);
    expect(voices[0]).toMatchObject({ src: "asset:///v/a.mp3", paused: true });
    expect(voices[1]).toMatchObject({ src: "asset:///v/b.mp3", paused: true, currentTime: 0 });
    run(1);
    expect(voices[0].paused).toBe(false);
    expect(voices[0].currentTime).toBeCloseTo(1.1 - 0.15, 1);
    run(2.1); // 3.2 s: scene 2's line, 0.2 s in
    expect(voices[0].paused).toBe(true);
    expect(voices[1].paused).toBe(false);
    expect(voices[1].currentTime).toBeCloseTo(0.2, 1);
  });

  it("stops at the end, keeps seeks inside the clip and plays again from the start", () => {
    const { player, videos, seen, run, ended } = rig();
    player.seek(6.5);
    player.play();
    run(1);
    expect([player.time, player.playing, ended()]).toEqual([7, false, 1]);
    player.seek(99);
    expect(player.time).toBeCloseTo(6.95, 5);
    player.seek(-3);
    expect(player.time).toBe(0);
    player.seek(6.96);
    player.play();
    expect(player.time).toBe(0);
    expect(seen.at(-1)).toBe(0);
    expect(videos[player.active].src).toBe("asset:///s/a.mp4");
  });

  it("re-seeks a paused video to the picture at the playhead", () => {
    const { player, videos } = rig();
    player.seek(5.5);
    expect(videos[player.active]).toMatchObject({ src: "asset:///s/c.mp4", currentTime: 10.5 });
    player.seek(5.56);
    // Within 0.1 s a paused element stays where it is.
    expect(videos[player.active].currentTime).toBe(10.5);
    player.seek(5.7);
    expect(videos[player.active].currentTime).toBeCloseTo(10.7, 5);
  });
});
