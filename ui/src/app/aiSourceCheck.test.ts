// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  checkAiSource,
  resetAiSourceCheck,
  startupAiSourceCheck,
  type AiSourceCheckDeps,
  type AiStatusFacts,
} from "./aiSourceCheck";

function deps(status: Partial<AiStatusFacts> = {}, extra: Partial<AiSourceCheckDeps> = {}) {
  const calls: string[] = [];
  const value: AiSourceCheckDeps = {
    status: async () => ({
      mode: "rorov",
      modeChosen: false,
      brain: "anthropic",
      providers: [],
      localBrain: "claude",
      ...status,
    }),
    rorovEndpointsBuiltIn: async () => true,
    localAgents: vi.fn(async () => ({})),
    setBrain: async (provider) => calls.push(`brain ${provider}`),
    setLocalBrain: async (tool) => calls.push(`local ${tool}`),
    setMode: async (mode) => calls.push(`mode ${mode}`),
    announce: () => calls.push("announce"),
    ...extra,
  };
  return { value, calls };
}

afterEach(() => resetAiSourceCheck());

describe("start-up AI source check", () => {
  it("switches to a saved provider key, setting the brain only when it differs", async () => {
    const keyed = deps({ providers: [{ id: "openai", hasKey: true }] });
    expect(await checkAiSource(keyed.value)).toEqual({ mode: "custom", provider: "openai" });
    expect(keyed.calls).toEqual(["brain openai", "mode custom", "announce"]);
    expect(keyed.value.localAgents).not.toHaveBeenCalled();

    const same = deps({ providers: [{ id: "anthropic", hasKey: true }] });
    await checkAiSource(same.value);
    expect(same.calls).toEqual(["mode custom", "announce"]);
  });

  it("switches to a signed-in local agent when no key is saved", async () => {
    const local = deps(
      {},
      { localAgents: async () => ({ codex: { installed: true, loggedIn: true } }) },
    );
    expect(await checkAiSource(local.value)).toEqual({ mode: "local", tool: "codex" });
    expect(local.calls).toEqual(["local codex", "mode local", "announce"]);
  });

  it.each([
    ["another mode", { mode: "custom" }, {}],
    ["a chosen Rorov", { modeChosen: true, providers: [{ id: "gemini", hasKey: true }] }, {}],
    [
      "custom Rorov addresses",
      { providers: [{ id: "gemini", hasKey: true }] },
      { rorovEndpointsBuiltIn: async () => false },
    ],
    [
      "nothing ready",
      {},
      { localAgents: async () => ({ claude: { installed: true, loggedIn: false } }) },
    ],
  ] as const)("changes nothing with %s", async (_name, status, extra) => {
    const run = deps(status, extra);
    expect(await checkAiSource(run.value)).toBeNull();
    expect(run.calls).toEqual([]);
  });

  it("runs once per page, shares its promise and turns failures into no choice", async () => {
    const status = vi.fn(async (): Promise<AiStatusFacts> => {
      throw new Error("no back end");
    });
    const failing = deps({}, { status });
    const first = startupAiSourceCheck(failing.value);
    expect(startupAiSourceCheck(deps().value)).toBe(first);
    await expect(first).resolves.toBeNull();
    expect(status).toHaveBeenCalledTimes(1);
  });
});
