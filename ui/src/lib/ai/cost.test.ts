// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  combineEstimates,
  costEstimateText,
  estimateCostFromTokens,
  estimateInputTokens,
  estimateRequestCost,
  estimateTokens,
  priceOf,
} from "./cost";

describe("tokens", () => {
  it.each([
    ["", 0],
    ["สวัสดี", 4], // 6 Thai / 1.6 = 3.75
    ["hello world", 3], // 11 / 4 = 2.75
    ["สวัสดี hi", 5], // 3.75 + 3 / 4
  ])("%j is about %i tokens", (text, tokens) => {
    expect(estimateTokens(text)).toBe(tokens);
  });

  it("counts the system text and each message plus 4", () => {
    const request = {
      system: "abcd",
      messages: [
        { role: "user" as const, content: "สวัสดี" },
        { role: "assistant" as const, content: "hi" },
      ],
    };
    expect(estimateInputTokens(request)).toBe(1 + (4 + 4) + (1 + 4));
  });
});

describe("estimate", () => {
  it("caps the output at maxTokens and triples it for the reasoning role", () => {
    const request = {
      system: "abcd",
      messages: [
        { role: "user" as const, content: "สวัสดี" },
        { role: "user" as const, content: "hi" },
      ],
      maxTokens: 800,
      role: "reason" as const,
    };
    const estimate = estimateRequestCost(request, "claude-sonnet-5-5", 1000);
    expect(estimate).toMatchObject({
      inputTokens: 14,
      outputTokens: 2400,
      model: "claude-sonnet-5-5",
    });
    expect(estimate.usd).toBeCloseTo((14 * 2 + 2400 * 10) / 1e6, 12);
    expect(estimate.baht).toBeCloseTo(estimate.usd * 35, 12);
    expect(costEstimateText(estimate)).toBe("ใช้โควต้าประมาณ ฿0.84 (≈ 2,414 โทเคน)");
    expect(estimateRequestCost({ ...request, role: "fast" }, "x", 100).outputTokens).toBe(100);
  });

  it("shows less than one satang as such", () => {
    expect(costEstimateText(estimateCostFromTokens("gpt-6-luna", 1000, 100))).toBe(
      "ใช้โควต้าประมาณ < ฿0.01 (≈ 1,100 โทเคน)",
    );
  });

  it("sums a combined estimate and names its models", () => {
    const total = combineEstimates([
      estimateCostFromTokens("gpt-6.1-sol", 1_000_000, 0),
      estimateCostFromTokens("gpt-6-luna", 0, 1_000_000),
    ]);
    expect(total).toMatchObject({
      inputTokens: 1_000_000,
      outputTokens: 1_000_000,
      model: "gpt-6.1-sol + gpt-6-luna",
    });
    expect(total.usd).toBeCloseTo(2.5, 12);
    expect(total.baht).toBeCloseTo(87.5, 12);
  });

  it.each([
    ["gemini-3.1-pro-preview", 0.75],
    ["claude-3-opus", 4],
    ["my-haiku", 0.1],
    ["sonnet", 2],
    ["astra-x", 10],
    ["o4-mini", 0.1],
    ["gpt-6-sol", 2],
    ["gpt-9", 2],
    ["mystery-model", 2],
  ])("prices the unknown model %s by its name", (model, input) => {
    expect(priceOf(model).input).toBe(input);
  });
});
