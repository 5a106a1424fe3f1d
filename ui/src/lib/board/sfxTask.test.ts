import { describe, expect, it } from "vitest";
import type { ModelAnswer, ModelRequest } from "../ai";
import { suggestSounds, sfxUserMessage, type SfxRequest } from "./sfxTask";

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
