import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { secretDelete } from "../../bridge";
import { FakeShell, resetAiSettingsMock, uninstallShell } from "../../bridge/testing";
import { activeSourceOf } from "../../bridge/shapes/aiCatalog";
import { isValidModelId } from "../../bridge/shapes/aiModels";
import {
  aiGetModels,
  aiSetBrain,
  aiSetMode,
  aiSetReasonEffort,
  aiSetRoleModel,
  aiSetSameModel,
  aiStatus,
  aiTestKey,
  deleteProviderKey,
  saveProviderKey,
} from "./settings";

beforeEach(() => resetAiSettingsMock());
afterEach(async () => {
  uninstallShell();
  for (const name of ["key.anthropic", "key.openai", "key.elevenlabs"]) await secretDelete(name);
});

describe("custom model ids", () => {
  it.each([
    ["gpt-6.1-sol", true],
    ["  my_model:v2  ", true],
    ["a".repeat(128), true],
    ["-x", false],
    ["a".repeat(129), false],
    ["", false],
    ["has space", false],
    ["org/model", false],
  ])("%j valid: %s", (id, valid) => {
    expect(isValidModelId(id)).toBe(valid);
  });
});

describe("mock outside the shell", () => {
  it("starts in Rorov mode with Claude as brain and local tool", async () => {
    const status = await aiStatus();
    expect(status).toMatchObject({
      mode: "rorov",
      modeChosen: false,
      brain: "anthropic",
      localBrain: "claude",
      customReady: false,
      localModels: { claude: "sonnet", codex: "gpt-6-luna" },
    });
    expect(
      status.providers.map((p) => [p.id, p.label, p.role, p.optional, p.keyName, p.model]),
    ).toEqual([
      ["anthropic", "Claude", "brain", false, "key.anthropic", "claude-sonnet-5-5"],
      ["openai", "OpenAI", "brain", false, "key.openai", "gpt-6.1-sol"],
      ["gemini", "Gemini", "brain", false, "key.gemini", "gemini-3.8-flash"],
      ["elevenlabs", "ElevenLabs", "voice", false, "key.elevenlabs", null],
      ["pexels", "Pexels", "broll", true, "key.pexels", null],
      ["pixabay", "Pixabay", "broll", true, "key.pixabay", null],
    ]);
    expect((await aiGetModels()).active).toBe("rorov");
  });

  it("follows saved keys, mode and brain", async () => {
    await saveProviderKey("openai", "sk-test");
    await saveProviderKey("elevenlabs", "el-test");
    await aiSetBrain("openai");
    await aiSetMode("custom");
    const status = await aiStatus();
    expect(status).toMatchObject({
      mode: "custom",
      modeChosen: true,
      brain: "openai",
      customReady: true,
    });
    expect((await aiGetModels()).active).toBe("openai");
    await deleteProviderKey("openai");
    expect((await aiStatus()).customReady).toBe(false);
  });

  it("refuses with the back end's Thai texts", async () => {
    await expect(aiSetRoleModel("openai", "main", "-x")).rejects.toThrow("ชื่อโมเดลไม่ถูกต้อง");
    await expect(aiSetRoleModel("openai", "main", "a".repeat(129))).rejects.toThrow(
      "ชื่อโมเดลไม่ถูกต้อง",
    );
    await expect(aiSetRoleModel("rorov", "fast", "gpt-6-sol")).rejects.toThrow(
      "Rorov AI ใช้ได้เฉพาะ GPT-6 Luna",
    );
    await expect(aiSetReasonEffort("openai", "max" as never)).rejects.toThrow("ไม่รู้จักระดับการคิดนี้");
    await expect(aiSetMode("auto" as never)).rejects.toThrow("ไม่รู้จักโหมด auto");
    await expect(aiSetBrain("pexels" as never)).rejects.toThrow("pexels ไม่ใช่ผู้ให้บริการสมอง AI");
  });

  it("saves role models, effort and the same-model switch, and resets on empty", async () => {
    let models = await aiSetRoleModel("local-claude", "reason", "  opus-x  ");
    expect(models.sources["local-claude"]).toMatchObject({
      reason: "opus-x",
      defaultReason: "opus",
    });
    models = await aiSetRoleModel("local-claude", "reason", " ");
    expect(models.sources["local-claude"].reason).toBe("opus");

    models = await aiSetReasonEffort("anthropic", "xhigh");
    expect(models.sources.anthropic.reasonEffort).toBe("xhigh");
    models = await aiSetReasonEffort("anthropic", "");
    expect(models.sources.anthropic.reasonEffort).toBe("high");

    await aiSetRoleModel("openai", "main", "gpt-6-astra");
    models = await aiSetSameModel("openai", true);
    expect(models.sources.openai).toMatchObject({
      main: "gpt-6-astra",
      fast: "gpt-6-astra",
      same: true,
    });
    models = await aiSetSameModel("openai", false);
    expect(models.sources.openai.fast).toBe("gpt-6-luna");
  });

  it("reports a key test as app-only, or the missing key by name", async () => {
    expect(await aiTestKey("anthropic")).toEqual({
      ok: false,
      code: "no_key",
      message: "ยังไม่ได้บันทึก key ของ Claude",
    });
    await saveProviderKey("anthropic", "sk");
    expect(await aiTestKey("anthropic")).toEqual({
      ok: false,
      code: "browser",
      message: "ทดสอบ key ได้เฉพาะในแอป Zorvik",
    });
  });
});

describe("inside the shell", () => {
  it("sends each command with its argument names", async () => {
    const shell = new FakeShell().install();
    // The model commands answer the settings after the change, which their client checks.
    const models = { active: "rorov", sources: {} };
    const replies: Record<string, unknown> = {
      ai_set_mode: "local",
      ai_set_brain: "gemini",
      ai_test_key: { ok: true, code: "ok", message: "" },
      secret_set: null,
      secret_delete: null,
    };
    shell.answer = (call) =>
      /^ai_set_(role|reason|same)_/.test(call.cmd) ? models : replies[call.cmd];
    await aiSetMode("local");
    await aiSetBrain("gemini");
    await aiSetRoleModel("gemini", "fast", "");
    await aiSetReasonEffort("gemini", "medium");
    await aiSetSameModel("gemini", true);
    await aiTestKey("gemini");
    await saveProviderKey("gemini", "k");
    await deleteProviderKey("gemini");
    expect(shell.calls.map((call) => [call.cmd, call.args])).toEqual([
      ["ai_set_mode", { mode: "local" }],
      ["ai_set_brain", { provider: "gemini" }],
      ["ai_set_role_model", { source: "gemini", role: "fast", model: "" }],
      ["ai_set_reason_effort", { source: "gemini", effort: "medium" }],
      ["ai_set_same_model", { source: "gemini", same: true }],
      ["ai_test_key", { provider: "gemini" }],
      ["secret_set", { name: "key.gemini", value: "k" }],
      ["secret_delete", { name: "key.gemini" }],
    ]);
  });

  it("passes the back end's refusal text on", async () => {
    const shell = new FakeShell().install();
    shell.answer = () => Promise.reject("ชื่อโมเดลไม่ถูกต้อง");
    await expect(aiSetRoleModel("openai", "main", "-x")).rejects.toThrow("ชื่อโมเดลไม่ถูกต้อง");
  });

  it("refuses model settings of another shape as internal", async () => {
    const shell = new FakeShell().install();
    for (const reply of [null, { active: "rorov" }, { active: "x", sources: {} }]) {
      shell.answer = () => reply;
      await expect(aiSetRoleModel("openai", "main", "")).rejects.toMatchObject({
        code: "internal",
      });
    }
  });
});

it.each([
  [{ mode: "rorov" as const, brain: "openai" }, "rorov"],
  [{ mode: "local" as const, localBrain: "codex" }, "local-codex"],
  [{ mode: "local" as const }, "local-claude"],
  [{ mode: "custom" as const, brain: "gemini" }, "gemini"],
  [{ mode: "custom" as const, brain: "pexels" }, "anthropic"],
])("the active source of %j is %s", (settings, source) => {
  expect(activeSourceOf(settings)).toBe(source);
});
