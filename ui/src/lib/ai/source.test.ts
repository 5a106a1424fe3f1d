// @vitest-environment node
import { describe, expect, it } from "vitest";
import { aiSourceBadge } from "./badge";
import { estimateCostFromTokens } from "./cost";
import { defaultSource, type DefaultSourceInput } from "./source";

const keys = (...ids: string[]) =>
  ["anthropic", "openai", "gemini", "elevenlabs"].map((id) => ({ id, hasKey: ids.includes(id) }));
const ready = { installed: true, loggedIn: true };

describe("default source", () => {
  it.each<[string, DefaultSourceInput, ReturnType<typeof defaultSource>]>([
    [
      "the brain with its key",
      { brain: "openai", providers: keys("anthropic", "openai") },
      { mode: "custom", provider: "openai" },
    ],
    [
      "the first keyed provider",
      { brain: "anthropic", providers: keys("gemini", "openai") },
      { mode: "custom", provider: "openai" },
    ],
    [
      "a voice key is no brain",
      { brain: "anthropic", providers: keys("elevenlabs") },
      { mode: "rorov" },
    ],
    [
      "the preferred local tool when ready",
      { providers: keys(), localBrain: "codex", local: { claude: ready, codex: ready } },
      { mode: "local", tool: "codex" },
    ],
    [
      "the first ready local tool",
      {
        providers: keys(),
        localBrain: "claude",
        local: { claude: { installed: true, loggedIn: false }, codex: ready },
      },
      { mode: "local", tool: "codex" },
    ],
    ["Rorov otherwise", { providers: keys(), local: null }, { mode: "rorov" }],
  ])("%s", (_name, input, expected) => {
    expect(defaultSource(input)).toEqual(expected);
  });
});

describe("AI source badge", () => {
  it("shows own keys with the action's local estimate", () => {
    const badge = aiSourceBadge({
      mode: "custom",
      estimate: estimateCostFromTokens("gpt-6.1-sol", 10_000, 2_000),
    });
    expect(badge).toMatchObject({
      title: "API Key",
      line: "ใช้ API key ของคุณ · จ่ายตรงกับผู้ให้บริการ",
      tone: "blue",
      actionLine: "จ่ายตรงกับผู้ให้บริการ · ประมาณ ฿1.40",
    });
  });

  it.each([
    [{ mode: "local", localBrain: "codex" }, "AI ในเครื่อง", "ใช้โควตาแพ็กเกจ ChatGPT ของคุณ", "blue"],
    [{ mode: "local" }, "AI ในเครื่อง", "ใช้โควตาแพ็กเกจ Claude/ChatGPT ของคุณ", "blue"],
    [
      { mode: "rorov", rorov: { reading: true, live: true, signedIn: false } },
      "Rorov AI",
      "กำลังอ่านสถานะ…",
      "blue",
    ],
    [
      { mode: "rorov", rorov: { reading: false, live: false, signedIn: false } },
      "ตั้งค่า AI ก่อน",
      "Rorov AI ยังไม่เปิดให้บริการ · เลือกแหล่ง AI อื่นที่หน้าตั้งค่า",
      "orange",
    ],
    [
      { mode: "rorov", rorov: { reading: false, live: true, signedIn: false } },
      "Rorov AI",
      "ยังไม่ได้เข้าสู่ระบบ · เข้าสู่ระบบที่หน้าตั้งค่า",
      "orange",
    ],
    [
      { mode: "rorov", rorov: { reading: false, live: true, signedIn: true } },
      "Rorov AI",
      "เข้าสู่ระบบแล้ว",
      "green",
    ],
    [{ mode: undefined }, "แหล่ง AI", "กำลังอ่านสถานะ…", "blue"],
  ])("%j", (input, title, line, tone) => {
    expect(aiSourceBadge(input)).toMatchObject({ title, line, tone });
  });

  it("links the closed service to the AI settings and names Rorov on signed-in actions", () => {
    expect(
      aiSourceBadge({ mode: "rorov", rorov: { reading: false, live: false, signedIn: false } })
        .actionLink,
    ).toBe("/settings?section=ai");
    expect(
      aiSourceBadge({ mode: "rorov", rorov: { reading: false, live: true, signedIn: true } })
        .actionLine,
    ).toBe("ใช้ Rorov AI");
  });
});
