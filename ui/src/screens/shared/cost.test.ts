// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { ModelRequest } from "../../bridge/llm";
import type { AiStatus } from "../../bridge/commands.gen";
import { estimateCostFromTokens } from "../../lib/ai/cost";
import type { AiFacts } from "./aiFacts";
import { TEST_MODELS, testAiStatus } from "../../bridge/aiSettings.test-util";
import { callsEstimate, chargeNote, estimateLine, requestEstimate, withNote } from "./cost";

const facts = (mode: AiStatus["mode"] | null, stub = false): AiFacts => ({
  ...(mode ? { status: testAiStatus(mode) } : {}),
  stub,
});

const request = (over: Partial<ModelRequest> = {}): ModelRequest => ({
  system: "abcd", // 1 token
  messages: [{ role: "user", content: "abcdefgh" }], // 2 + 4
  maxTokens: 1000,
  ...over,
});

describe("who is shown an estimate", () => {
  const estimate = estimateCostFromTokens("claude-haiku-5-5", 10_000, 2_000);
  it.each<[string, AiFacts | undefined, string | null]>([
    // (10000 × 0.1 + 2000 × 0.5) / 1M × 35 = ฿0.07
    ["their own key", facts("custom"), "ใช้โควต้าประมาณ ฿0.07 (≈ 12,000 โทเคน)"],
    ["the development build's simulated AI", facts("custom", true), null],
    ["Rorov AI, which counts its own usage", facts("rorov"), null],
    ["a local agent's plan", facts("local"), null],
    ["a status that could not be read", facts(null), null],
    ["settings not read yet", undefined, null],
  ])("%s", (_name, who, line) => {
    expect(estimateLine(who, estimate)).toBe(line);
    expect(
      chargeNote(who, { model: "claude-haiku-5-5", inputTokens: 10_000, outputTokens: 2_000 }),
    ).toBe(line);
  });

  it("notes no charge for work that used nothing, and joins a note only when there is one", () => {
    const used = { model: "claude-haiku-5-5", inputTokens: 0, outputTokens: 0 };
    expect(chargeNote(facts("custom"), used)).toBeNull();
    expect(chargeNote(facts("custom"), undefined)).toBeNull();
    expect(withNote("AI เลือกคำเด่นให้ 3 คำ", null)).toBe("AI เลือกคำเด่นให้ 3 คำ");
    expect(withNote("AI แก้ฉาก 2 ครั้ง", "ใช้โควต้าประมาณ ฿0.07 (≈ 12,000 โทเคน)")).toBe(
      "AI แก้ฉาก 2 ครั้ง · ใช้โควต้าประมาณ ฿0.07 (≈ 12,000 โทเคน)",
    );
  });
});

describe("pricing a request", () => {
  it.each<[string, Partial<ModelRequest>, string, number, string | null, number]>([
    // task, request overrides, expected output → model, output tokens
    ["a fast task", {}, "script", 300, TEST_MODELS.fast, 300],
    [
      "a reasoning task thinks (three times the output)",
      {},
      "storyboard",
      300,
      TEST_MODELS.reason,
      900,
    ],
    ["an unknown task goes to the main model", {}, "no-such-task", 300, TEST_MODELS.main, 300],
    [
      "a request that names its role keeps it",
      { role: "main" },
      "storyboard",
      300,
      TEST_MODELS.main,
      300,
    ],
    [
      "the output never exceeds maxTokens",
      { maxTokens: 200 },
      "script",
      300,
      TEST_MODELS.fast,
      200,
    ],
  ])("%s", (_name, over, task, expected, model, output) => {
    const estimate = requestEstimate(TEST_MODELS, request(over), task, expected);
    expect(estimate?.model).toBe(model);
    expect(estimate?.outputTokens).toBe(output);
    expect(estimate?.inputTokens).toBe(7);
  });

  it("adds what a request cannot show yet, and has no price without a model for the role", () => {
    expect(requestEstimate(TEST_MODELS, request(), "script", 300, 500)?.inputTokens).toBe(507);
    expect(requestEstimate({ ...TEST_MODELS, reason: "" }, request(), "stories", 300)).toBeNull();
  });

  it("sums the calls of larger work, and has no price when one of them has none", () => {
    const calls = [
      { request: request(), taskId: "highlights-scan", expectedOutput: 300 },
      { request: request(), taskId: "highlights", expectedOutput: 300, extraInputTokens: 93 },
    ];
    const sum = callsEstimate(TEST_MODELS, calls)!;
    expect(sum.inputTokens).toBe(7 + 100);
    expect(sum.outputTokens).toBe(300 + 900);
    expect(sum.model).toBe(`${TEST_MODELS.fast} + ${TEST_MODELS.reason}`);
    expect(callsEstimate({ ...TEST_MODELS, fast: "" }, calls)).toBeNull();
    expect(callsEstimate(TEST_MODELS, [])).toBeNull();
  });
});
