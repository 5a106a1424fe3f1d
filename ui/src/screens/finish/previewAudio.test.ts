import { describe, expect, it } from "vitest";
import { previewAudio, type PreviewAudioInput } from "./previewAudio";

describe("what the finish preview hears", () => {
  const input: PreviewAudioInput = {
    sfx: [
      { sound: "whoosh", at: [2, 5], gain: 0.8, gains: [0.8, 0.4] },
      { sound: "file", file: "/sfx/boing.wav", at: [3], gain: 1 },
    ],
    music: {
      file: "/music/song.mp3",
      gain: 0.35,
      duckGain: 0.07,
      speech: [{ start: 4, end: 6 }],
      fadeInMs: 1000,
      fadeOutMs: 1500,
    },
    track: { id: "t1", file: "song.mp3", path: "/music/song.mp3", durationSec: 90 },
    totalSec: 10,
  };

  it("plays each hit at its own gain, leaving out files not yet playable", () => {
    const { sounds } = previewAudio(input, { "builtin:whoosh": "blob:w" });
    expect(sounds.map((s) => [s.t, s.gain, s.url])).toEqual([
      [2, 0.8, "blob:w"],
      [5, 0.4, "blob:w"],
    ]);
    const all = previewAudio(input, { "builtin:whoosh": "blob:w", "file:/sfx/boing.wav": "b" });
    expect(all.sounds.map((s) => s.t)).toEqual([2, 3, 5]);
  });

  it("ducks the music under speech and names the track", () => {
    expect(previewAudio(input, {}).music).toBeNull();
    const { music } = previewAudio(input, { "music:/music/song.mp3": "blob:m" });
    expect(music).toMatchObject({ url: "blob:m", name: "song.mp3", songSec: 90 });
    expect(music!.gainAt(2)).toBe(0.35);
    expect(music!.gainAt(5)).toBe(0.07);
    expect(music!.gainAt(0.5)).toBeCloseTo(0.175, 3);
  });
});
