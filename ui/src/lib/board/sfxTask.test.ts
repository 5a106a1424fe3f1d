// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { ModelAnswer, ModelRequest } from "../ai";
import type { SoundEntry } from "../sound/catalogue";
import { aiSoundLibrary, suggestSounds, sfxUserMessage, type SfxRequest } from "./sfxTask";

const request = (density: SfxRequest["density"], n = 8): SfxRequest => ({
  context: "ช่องกาแฟ",
  density,
  channelWhoosh: true,
  channelPop: false,
  library: [
    { id: "lib1", ref: "/s/yay.mp3", name: "yay   hooray", voice: true, category: "funny" },
  ],
  scenes: Array.from({ length: n }, (_, i) => ({
    id: `s${i + 1}`,
    beat: i === 0 ? "HOOK" : "POINT",
    startSec: i * 4,
    durationSec: 4,
    text: "ราคา 100 บาท",
    words: [
      { text: "ราคา", offset: 0.2, source: "v1", at: i * 4 + 0.2 },
      { text: "100", offset: 1.2, source: "v1", at: i * 4 + 1.2 },
    ],
  })),
});

describe("sfx task", () => {
  it("tells the model the limit, the density, the sounds and the scenes", () => {
    const text = sfxUserMessage(request("low"));
    expect(text).toMatch(/^Maximum suggestions: 4\nDENSITY: low/);
    expect(text).toContain("- lib1 · funny · yay hooray [voice]");
    expect(text).toContain("do not suggest a whoosh or transition sound at a scene start.");
    expect(text).not.toContain("pop on emphasised");
    expect(text).toContain("- s1 · HOOK · 4.0 s · ราคา 100 บาท");
  });

  it("asks the fast model once and places only what the rules allow", async () => {
    const requests: ModelRequest[] = [];
    const llm = async (r: ModelRequest): Promise<ModelAnswer> => {
      requests.push(r);
      return {
        text: JSON.stringify({
          suggestions: [
            { scene: "s1", sound: "coin", word: "100", reason: "ราคา" },
            { scene: "s1", sound: "ding", word: "ราคา" },
            { scene: "s2", sound: "kazoo" },
          ],
        }),
        inputTokens: 1,
        outputTokens: 1,
        model: "fake",
        provider: "fake",
        stopReason: "end_turn",
        truncated: false,
      };
    };
    const placed = await suggestSounds(request("low"), { llm });
    expect(requests).toHaveLength(1);
    expect(placed).toEqual([
      expect.objectContaining({ sceneId: "s1", ref: "coin", t: 1.2, reason: "ราคา" }),
    ]);
  });

  it("makes no call without scenes", async () => {
    expect(await suggestSounds({ ...request("low"), scenes: [] })).toEqual([]);
  });
});

describe("the library offered to the sound AI", () => {
  const entry = (key: string, flags?: SoundEntry["flags"]): SoundEntry => ({
    key,
    name: key,
    category: "funny",
    source: key.startsWith("builtin:") ? "builtin" : "local",
    ref: key.startsWith("builtin:")
      ? { kind: "builtin", sound: "pop" }
      : { kind: "file", path: `/s/${key}.mp3` },
    tags: [],
    ...(flags ? { flags } : {}),
  });
  const entries = [
    entry("builtin:pop"),
    entry("plain"),
    entry("rude", { voice: true, explicit: true }),
    entry("wow", { voice: true, explicit: false }),
    entry("star"),
  ];

  it.each([
    ["without voice clips", false, ["star", "plain"]],
    ["with voice clips", true, ["star", "plain", "wow"]],
  ])("leaves out built-in and explicit sounds, favourites first, %s", (_name, voice, keys) => {
    const offered = aiSoundLibrary(entries, ["star"], voice);
    expect(offered.sounds.map((s) => s.ref)).toEqual(keys);
    expect(offered.sounds.map((s) => s.id)).toEqual(keys.map((_, i) => `lib${i + 1}`));
    expect(offered.refs.get("plain")).toEqual({ kind: "file", path: "/s/plain.mp3" });
  });

  it("offers at most 80", () => {
    const many = Array.from({ length: 90 }, (_, i) => entry(`s${i}`));
    expect(aiSoundLibrary(many, [], false).sounds).toHaveLength(80);
  });
});
