// @vitest-environment node
import { describe, expect, it } from "vitest";
import { dubLanguage } from "../../lib/dub";
import { sampleChannel } from "../../lib/project";
import type { Channel, Clip } from "../../lib/project/types";
import type { DubRecord } from "../../lib/project/records";
import {
  dubsOf,
  fallbackVoice,
  offeredLanguages,
  originalLevel,
  spanTime,
  voicedCharacters,
} from "./dubPanel";
import { withDubChange } from "../../flow/dubEdits";

describe("the dub panel's rules", () => {
  it("offers what ElevenLabs speaks, the channel's own dub languages first", () => {
    const base = sampleChannel();
    const channel = {
      ...base,
      voice: { ...base.voice, dubLanguages: ["ญี่ปุ่น", "km", "English", "ไทย"] },
    } as Channel;
    const codes = offeredLanguages(channel).map((l) => l.code);
    expect(codes.slice(0, 2)).toEqual(["ja", "en"]);
    expect(codes).not.toContain("km");
    expect(new Set(codes).size).toBe(codes.length);
    expect(codes).toHaveLength(9);
  });

  const KORE = { provider: "gemini", voiceId: "Kore", voiceName: "Kore" };
  it.each([
    ["no voice, ElevenLabs speaks", undefined, true, { provider: "elevenlabs" }],
    ["no voice, no ElevenLabs", undefined, false, KORE],
    [
      "an unnamed Gemini voice",
      { provider: "gemini", voiceId: "Puck" },
      true,
      { provider: "elevenlabs" },
    ],
    [
      "a named Gemini voice",
      { provider: "gemini", voiceId: "Puck", voiceName: "Puck" },
      true,
      null,
    ],
    [
      "a named ElevenLabs voice",
      { provider: "elevenlabs", voiceId: "v1", voiceName: "Nok" },
      false,
      null,
    ],
    ["ElevenLabs still to choose", { provider: "elevenlabs" }, true, null],
    ["ElevenLabs still to choose, no ElevenLabs", { provider: "elevenlabs" }, false, KORE],
    [
      "an unknown provider",
      { provider: "other", voiceId: "x", voiceName: "X" },
      true,
      { provider: "elevenlabs" },
    ],
    ["Kore already", KORE, false, null],
  ])("%s", (_case, voice, elevenlabs, expected) => {
    expect(fallbackVoice(voice, elevenlabs)).toEqual(expected);
  });

  it.each([
    [0.06, 0.06],
    [0.1505, 0.15],
    [0.5, 0],
    [undefined, 0],
  ])("a stored gain of %s is the level %s", (gain, level) => {
    expect(originalLevel(gain)).toBe(level);
  });

  it("writes times as m:ss.s and counts what the voice will say", () => {
    expect([0, 1.44, 59.96, 61.25].map(spanTime)).toEqual(["0:00.0", "0:01.4", "1:00.0", "1:01.3"]);
    const segments = [
      { id: "s1", start: 0, end: 1, source: "", text: "Hi, there!", budget: 10 },
      { id: "s2", start: 1, end: 2, source: "", text: "", budget: 10 },
    ];
    // Punctuation does not count; the blank does in a spaced language.
    expect(voicedCharacters(segments, dubLanguage("en")!)).toBe(8);
  });

  // (A dub naming no language never reaches the panel: the store's door sets it aside.)
  it("changes one language's dub and keeps the others and their own fields", () => {
    const clip: Clip = {
      id: "c",
      storyOptionId: "o",
      title: "t",
      ratios: [],
      scenes: [],
      dubs: [{ lang: "en", hookText: "Hi", future: 1 } as DubRecord, { lang: "ja" }],
    };
    const next = withDubChange(clip, "en", (dub) => ({ ...dub, hookText: "Hello" }));
    expect(next.dubs).toEqual([{ lang: "en", hookText: "Hello", future: 1 }, { lang: "ja" }]);
    expect(next.dubs?.[1]).toBe(clip.dubs?.[1]);
    expect(dubsOf(next).map((d) => d.lang)).toEqual(["en", "ja"]);
  });
});
