// @vitest-environment node
import { describe, expect, it } from "vitest";
import { findWord, placeSuggestions, type SuggestScene } from "./sfxPlace";

const scene = (i: number, words: string[] = [], sec = 5): SuggestScene => ({
  id: `s${i}`,
  beat: "POINT",
  startSec: i * sec,
  durationSec: sec,
  text: words.join(" "),
  words: words.map((text, k) => ({ text, offset: k * 1.2, source: "v1", at: i * sec + k })),
});

describe("sound suggestion filter", () => {
  it("low with 8 scenes places at most 4, one per scene, spread over the buckets first", () => {
    const scenes = Array.from({ length: 8 }, (_, i) => scene(i, ["ราคา", "100", "บาท"]));
    const suggestions = scenes.flatMap((s) => [
      { scene: s.id, sound: "coin", word: "100" },
      { scene: s.id, sound: "ding", word: "ราคา" },
    ]);
    const out = placeSuggestions({ suggestions, scenes, library: [], density: "low" });
    expect(out).toHaveLength(4);
    expect(new Set(out.map((p) => p.sceneId)).size).toBe(4);
    // 40 s in 4 buckets of 10 s: one sound in each.
    expect(out.map((p) => Math.floor(p.t / 10))).toEqual([0, 1, 2, 3]);
  });

  it("a second sound on the same word moves to another salient word or the scene start", () => {
    const scenes = [scene(0, ["ลดราคา", "iPhone", "วันนี้", "ครับ"], 8), scene(1, ["จบ"], 8)];
    const out = placeSuggestions({
      suggestions: [
        { scene: "s0", sound: "coin", word: "iPhone" },
        { scene: "s0", sound: "ding", word: "iPhone" },
      ],
      scenes,
      library: [],
      density: "full",
    });
    expect(out).toHaveLength(2);
    expect(out[0]!.anchor).toMatchObject({ type: "word", text: "ลดราคา" });
    expect(out[1]!.anchor).toMatchObject({ type: "word", text: "iPhone" });
  });

  it("drops an unknown sound id and takes a library id in any case", () => {
    const out = placeSuggestions({
      suggestions: [
        { scene: "s0", sound: "kazoo" },
        { scene: " s0 ", sound: "LIB1", word: "เย้" },
      ],
      scenes: [scene(0, ["เย้"])],
      library: [{ id: "lib1", ref: "/s/yay.mp3", name: "yay", voice: false }],
      density: "low",
    });
    expect(out).toEqual([expect.objectContaining({ ref: "/s/yay.mp3", builtin: false })]);
  });

  it("normal refuses a coin right after a coin, though three coins are allowed", () => {
    const scenes = Array.from({ length: 6 }, (_, i) => scene(i, ["เงิน"], 4));
    const suggestions = scenes.map((s) => ({ scene: s.id, sound: "coin", word: "เงิน" }));
    const out = placeSuggestions({ suggestions, scenes, library: [], density: "normal" });
    const sounds = out.map((p) => p.sound);
    expect(sounds.every((s, i) => i === 0 || s !== sounds[i - 1])).toBe(true);
    expect(out.length).toBe(1);
  });

  it("finds a word after normalising quotes and punctuation", () => {
    const words = scene(0, ["“ราคา!”", "ถูกมาก"]).words;
    expect(findWord(words, "ราคา")?.offset).toBe(0);
    expect(findWord(words, "ถูก")?.text).toBe("ถูกมาก");
  });
});
