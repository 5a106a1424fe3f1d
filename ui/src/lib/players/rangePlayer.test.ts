// @vitest-environment node
import { describe, expect, it } from "vitest";
import { type MediaLike, type PlaybackRange, RangePlayer, rangeIndexAt } from "./rangePlayer";

/** A media element whose clock moves only when the test says so, loading in one step. */
class FakeMedia implements MediaLike {
  currentTime = 0;
  paused = true;
  muted = false;
  src = "";
  plays = 0;
  #listeners = new Set<() => void>();
  #loading = false;
  play() {
    this.paused = false;
    this.plays += 1;
    return Promise.resolve();
  }
  pause() {
    this.paused = true;
  }
  load() {
    this.#loading = true;
    this.currentTime = 0;
  }
  addEventListener(_type: "loadedmetadata", listener: () => void) {
    this.#listeners.add(listener);
  }
  removeEventListener(_type: "loadedmetadata", listener: () => void) {
    this.#listeners.delete(listener);
  }
  /** Metadata arrives. */
  settle() {
    if (!this.#loading) return;
    this.#loading = false;
    for (const l of [...this.#listeners]) l();
  }
  advance(dt: number) {
    if (!this.paused && !this.#loading) this.currentTime += dt;
  }
}

function rig(ranges: PlaybackRange[]) {
  const a = new FakeMedia();
  const b = new FakeMedia();
  let ended = 0;
  const player = new RangePlayer(a, b, { onEnd: () => (ended += 1) });
  player.setRanges(ranges);
  player.load(0, 0, true);
  const times: number[] = [];
  const run = (seconds: number) => {
    for (let f = 0; f < seconds * 60 && player.playing; f++) {
      a.settle();
      b.settle();
      a.advance(1 / 60);
      b.advance(1 / 60);
      times.push(player.tick());
    }
  };
  return { player, a, b, times, run, ended: () => ended };
}

const monotonic = (times: number[]) => times.every((t, i) => i === 0 || t >= times[i - 1]);

describe("two-element range player", () => {
  it.each([
    [0.05, 0],
    [0.07, 1],
  ])("two ranges of one file %s s apart swap %i times", (gap, swaps) => {
    const ranges = [
      { url: "f.mp4", start: 0, end: 1.5 },
      { url: "f.mp4", start: 1.5 + gap, end: 3 },
    ];
    const { player, times, run, ended } = rig(ranges);
    run(4);
    expect(player.swaps).toBe(swaps);
    expect(ended()).toBe(1);
    expect(monotonic(times)).toBe(true);
    expect(times.at(-1)).toBeCloseTo(1.5 + (3 - 1.5 - gap), 2);
  });

  it("a jump to another file parks the standby ahead and warms it before the swap", () => {
    const { player, a, b, run } = rig([
      { url: "a.mp4", start: 0, end: 2 },
      { url: "b.mp4", start: 5, end: 6 },
    ]);
    run(1.1);
    expect(player.parked).toBeNull();
    run(0.2);
    expect(player.parked).toBe(1);
    expect(b.src).toBe("b.mp4");
    expect(b.muted).toBe(true);
    expect(b.paused).toBe(true);
    expect(b.currentTime).toBeCloseTo(4.8, 5);
    run(0.5);
    expect(b.paused).toBe(false);
    run(0.3);
    expect(player.active).toBe(1);
    expect(player.swaps).toBe(1);
    expect(a.paused).toBe(true);
    expect(b.muted).toBe(false);
  });

  it("a range shorter than the look-ahead parks the next range on its first frame", () => {
    const { player, run } = rig([
      { url: "a.mp4", start: 0, end: 0.5 },
      { url: "a.mp4", start: 3, end: 4 },
    ]);
    run(1 / 60);
    expect(player.parked).toBe(1);
  });

  it("resuming re-seeks only when the element left the range", () => {
    const { player, a } = rig([{ url: "a.mp4", start: 10, end: 12 }]);
    a.settle();
    player.pause();
    a.currentTime = 9.97;
    player.play();
    expect(a.currentTime).toBe(9.97);
    player.pause();
    a.currentTime = 12;
    player.play();
    expect(a.currentTime).toBe(10);
  });

  it("a refused play stops the player and reports it, an aborted one does not", async () => {
    const a = new FakeMedia();
    const b = new FakeMedia();
    const refused: unknown[] = [];
    const player = new RangePlayer(a, b, { onPlayRefused: (e) => refused.push(e) });
    player.setRanges([{ url: "a.mp4", start: 0, end: 1 }]);
    player.load(0);
    a.settle();
    a.play = () => Promise.reject(Object.assign(new Error("x"), { name: "AbortError" }));
    player.play();
    await Promise.resolve();
    expect(player.playing).toBe(true);
    a.play = () => Promise.reject(Object.assign(new Error("no"), { name: "NotAllowedError" }));
    player.play();
    await new Promise((r) => setTimeout(r, 0));
    expect(player.playing).toBe(false);
    expect(refused).toHaveLength(1);
  });
});

describe("range index at a time", () => {
  const ranges = [
    { url: "a", start: 0, end: 2 },
    { url: "a", start: 5, end: 6 },
  ];
  it.each([
    [-1, 0],
    [0, 0],
    [1.9, 0],
    [2, 1],
    [3, 1],
    [9, 1],
  ])("time %s plays range %i", (t, i) => {
    expect(rangeIndexAt(ranges, t)).toBe(i);
  });
  it("no ranges gives −1", () => expect(rangeIndexAt([], 0)).toBe(-1));
});
