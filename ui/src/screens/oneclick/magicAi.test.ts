// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { AiStatus, LocalStatus } from "../../lib/ai";
import { readiness, sourceText, type MagicAi } from "./magicAi";

// The labels the back end sends with each provider.
const LABELS: Record<string, string> = { anthropic: "Claude", openai: "OpenAI", gemini: "Gemini" };
const provider = (id: string, hasKey: boolean) =>
  ({
    id,
    label: LABELS[id] ?? id,
    role: "brain",
    hasKey,
    keyHint: null,
    optional: false,
    keyName: "",
    model: null,
  }) as AiStatus["providers"][number];

function status(mode: AiStatus["mode"], keys: string[], extra: Partial<AiStatus> = {}): AiStatus {
  return {
    mode,
    modeChosen: true,
    brain: "openai",
    providers: ["anthropic", "openai", "gemini", "elevenlabs"].map((id) =>
      provider(id, keys.includes(id)),
    ),
    rorov: { available: true, signedIn: false },
    customReady: false,
    localBrain: "codex",
    localModels: { claude: "", codex: "" },
    ...extra,
  };
}

const tool = (installed: boolean, loggedIn: boolean) =>
  ({ installed, loggedIn }) as LocalStatus["codex"];

describe("one-click AI readiness and source", () => {
  it.each<[string, MagicAi, { ai: boolean | undefined; voice: boolean | undefined }, string]>([
    ["still reading", { stub: false }, { ai: undefined, voice: undefined }, "กำลังตรวจ…"],
    [
      "own key of the chosen provider, no voice key",
      { status: status("custom", ["openai"]), stub: false },
      { ai: true, voice: false },
      "API Key · OpenAI",
    ],
    [
      "a key of another provider only",
      { status: status("custom", ["anthropic", "elevenlabs"]), stub: false },
      { ai: false, voice: true },
      "API Key · OpenAI",
    ],
    [
      "a Gemini key voices in any mode",
      { status: status("custom", ["gemini"]), stub: false },
      { ai: false, voice: true },
      "API Key · OpenAI",
    ],
    [
      "Rorov signed in: its voice too",
      { status: status("rorov", [], { rorov: { available: true, signedIn: true } }), stub: false },
      { ai: true, voice: true },
      "Rorov AI",
    ],
    [
      "Rorov signed out",
      { status: status("rorov", ["elevenlabs"]), stub: false },
      { ai: false, voice: false },
      "Rorov AI",
    ],
    [
      "local agent installed but signed out",
      {
        status: status("local", []),
        local: { claude: tool(true, true), codex: tool(true, false) },
        stub: false,
      },
      { ai: false, voice: false },
      "AI ในเครื่อง · Codex",
    ],
    [
      "local agent whose status is unknown",
      { status: status("local", []), stub: false },
      { ai: undefined, voice: false },
      "AI ในเครื่อง · Codex",
    ],
    [
      "the development stub answers every call",
      { status: status("custom", []), stub: true },
      { ai: true, voice: false },
      "AI จำลอง (dev)",
    ],
  ])("%s", (_name, ai, ready, source) => {
    expect(readiness(ai)).toEqual(ready);
    expect(sourceText(ai)).toBe(source);
  });
});
