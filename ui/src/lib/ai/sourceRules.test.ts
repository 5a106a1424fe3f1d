// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { AiStatus, SourceModels } from "../../bridge";
import { modelsAtDefaults } from "./modelSummary";
import { voiceReadiness, type VoiceReadiness } from "./voiceReadiness";

function status(mode: AiStatus["mode"], keys: string[], signedIn = false) {
  return {
    mode,
    providers: ["anthropic", "gemini", "elevenlabs"].map((id) => ({
      id: id as AiStatus["providers"][number]["id"],
      hasKey: keys.includes(id),
    })) as AiStatus["providers"],
    rorov: { available: true, signedIn },
  };
}

describe("voice readiness", () => {
  const cases: [string, Parameters<typeof voiceReadiness>[0], VoiceReadiness][] = [
    ["no status yet", { status: null }, "checking"],
    ["Gemini voice with its key, even in Rorov mode", { status: status("rorov", ["gemini"]), provider: "gemini" }, "ready"],
    ["Gemini voice without its key", { status: status("custom", ["elevenlabs"]), provider: "gemini" }, "no-gemini-key"],
    ["Rorov without its voices", { status: status("rorov", ["elevenlabs"], true) }, "rorov-off"],
    ["Rorov voices, signed out", { status: status("rorov", []), rorovVoice: true }, "rorov"],
    ["Rorov voices, signed in", { status: status("rorov", [], true), rorovVoice: true }, "ready"],
    ["Rorov that does not count falls to the key", { status: status("rorov", ["elevenlabs"]), rorovCounts: false }, "ready"],
    ["own keys without ElevenLabs", { status: status("custom", ["anthropic"]) }, "no-key"],
    ["local agent with ElevenLabs", { status: status("local", ["elevenlabs"]) }, "ready"],
  ]; // prettier-ignore
  it.each(cases)("%s", (_name, input, expected) => {
    expect(voiceReadiness(input)).toBe(expected);
  });
});

describe("model settings at their defaults", () => {
  const base: SourceModels = {
    main: "m",
    fast: "f",
    reason: "r",
    reasonEffort: "high",
    animation: "a",
    same: false,
    defaultMain: "m",
    defaultFast: "f",
    defaultReason: "r",
    defaultAnimation: "a",
  };
  const cases: [string, Partial<SourceModels>, boolean][] = [
    ["every role at its default", {}, true],
    ["another reasoning effort", { reasonEffort: "xhigh" }, false],
    ["another animation model", { animation: "x" }, false],
    ["fast following main while the defaults differ", { same: true }, false],
    [
      "fast following main where the defaults agree",
      { same: true, fast: "x", defaultFast: "m" },
      true,
    ],
    ["fast set apart from its default", { fast: "m" }, false],
  ];
  it.each(cases)("%s", (_name, change, expected) => {
    expect(modelsAtDefaults({ ...base, ...change })).toBe(expected);
  });
});
