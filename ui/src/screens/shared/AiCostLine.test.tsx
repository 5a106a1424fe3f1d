// The cost line beside an AI action against the AI settings the shell answers: an estimate for a
// creator on their own key (with what it prices and what it counts), the simulated AI's tag in a
// development build, and nothing for the sources that count their own usage.
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { AiStatus } from "../../bridge/commands.gen";
import { FakeShell, forgetDevFlags, uninstallShell } from "../../bridge/testing";
import { estimateCostFromTokens } from "../../lib/ai/cost";
import { AI_MODE_EVENT } from "../../app/aiSourceCheck";
import { draw, settle, type Drawn } from "../../ui/testing";
import { AiCostLine } from "./AiCostLine";
import { aiSettingsAnswer } from "../../bridge/aiSettings.test-util";
import type { Pricer } from "./cost";

let drawn: Drawn | undefined;
afterEach(async () => {
  await drawn?.unmount();
  drawn = undefined;
  uninstallShell();
  forgetDevFlags();
});

function shell(mode: AiStatus["mode"], stub = false) {
  const installed = new FakeShell({
    answer: ({ cmd }) => aiSettingsAnswer(cmd, { mode, stub }) ?? null,
  }).install();
  return installed;
}

const priced: string[] = [];
// 10,000 tokens in and 2,000 out of the fast model: ฿0.07.
const price: Pricer = (models, active) => {
  priced.push(`${active}:${models.fast}`);
  return estimateCostFromTokens(models.fast, 10_000, 2_000);
};

const line = () => drawn!.container.querySelector(".cost-line");

describe("the cost line beside an AI action", () => {
  it("prices the action for a creator on their own key, with what it prices and counts", async () => {
    shell("custom");
    priced.length = 0;
    drawn = await draw(
      <AiCostLine
        costKey="k1"
        price={price}
        label="หาช่วงเด็ด"
        tip={(active) => `ตอบโดย ${active}`}
      />,
    );
    await settle();
    expect(line()?.textContent).toBe("หาช่วงเด็ด · ใช้โควต้าประมาณ ฿0.07 (≈ 12,000 โทเคน)");
    expect(line()?.getAttribute("title")).toBe("ตอบโดย anthropic");
    expect(priced).toEqual(["anthropic:claude-haiku-5-5"]);

    // The same request is not priced again; a changed one is, and so is a change of source.
    await drawn.rerender(<AiCostLine costKey="k1" price={price} label="หาช่วงเด็ด" tip={(a) => a} />);
    expect(priced).toHaveLength(1);
    await drawn.rerender(<AiCostLine costKey="k2" price={price} />);
    expect(priced).toHaveLength(2);
    expect(line()?.textContent).toBe("ใช้โควต้าประมาณ ฿0.07 (≈ 12,000 โทเคน)");
  });

  it("shows only the simulated AI's tag in a development build", async () => {
    shell("custom", true);
    drawn = await draw(<AiCostLine costKey="k" price={price} label="หาช่วงเด็ด" />);
    await settle();
    expect(line()?.textContent).toBe("หาช่วงเด็ดAI จำลอง (dev)");
    expect(line()?.querySelector(".pill")?.textContent).toBe("AI จำลอง (dev)");
  });

  it("shows nothing for Rorov AI or a local agent, and appears once the creator switches to a key", async () => {
    const answering = shell("rorov");
    drawn = await draw(<AiCostLine costKey="k" price={price} />);
    await settle();
    expect(line()).toBeNull();

    answering.answer = ({ cmd }) => aiSettingsAnswer(cmd, { mode: "local" }) ?? null;
    await act(async () => void window.dispatchEvent(new Event(AI_MODE_EVENT)));
    await settle();
    expect(line()).toBeNull();

    answering.answer = ({ cmd }) => aiSettingsAnswer(cmd, { mode: "custom" }) ?? null;
    await act(async () => void window.dispatchEvent(new Event(AI_MODE_EVENT)));
    await settle();
    expect(line()?.textContent).toBe("ใช้โควต้าประมาณ ฿0.07 (≈ 12,000 โทเคน)");
  });

  it("shows nothing without a request to price", async () => {
    shell("custom", true);
    drawn = await draw(<AiCostLine costKey={null} price={price} />);
    await settle();
    expect(line()).toBeNull();
  });
});
