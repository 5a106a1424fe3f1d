import { afterEach, describe, expect, it } from "vitest";
import { FakeShell, resetAiSettingsMock, uninstallShell } from "../../bridge/testing";
import {
  aiLocalOpenInstall,
  aiLocalOpenLogin,
  aiLocalSetupStatus,
  aiLocalStatus,
  aiLocalTest,
  aiSetLocalBrain,
  npmInstallCommand,
} from "./local";
import { aiStatus } from "./settings";

afterEach(() => {
  uninstallShell();
  resetAiSettingsMock();
});

it("names the npm install commands", () => {
  expect(npmInstallCommand("claude")).toBe("npm install -g @anthropic-ai/claude-code");
  expect(npmInstallCommand("codex")).toBe("npm install -g @openai/codex");
});

describe("mock outside the shell", () => {
  it("reports neither agent installed, with their sign-in commands", async () => {
    const status = await aiLocalStatus();
    expect(status.claude).toMatchObject({
      installed: false,
      loggedIn: false,
      loginCommand: "claude auth login",
    });
    expect(status.codex.loginCommand).toBe("codex login");
    const setup = await aiLocalSetupStatus("codex");
    expect(setup).toMatchObject({
      tool: "codex",
      installing: false,
      installExit: null,
      loginCommand: "codex login",
    });
    expect(setup.methods).toContainEqual(
      expect.objectContaining({ method: "npm", manual: "npm install -g @openai/codex" }),
    );
  });

  it("keeps the chosen tool for the settings and refuses app-only actions", async () => {
    await aiSetLocalBrain("codex");
    expect((await aiStatus()).localBrain).toBe("codex");
    expect(await aiLocalTest("claude")).toMatchObject({ ok: false, code: "browser" });
    await expect(aiLocalOpenInstall("claude")).rejects.toThrow("ติดตั้งได้เฉพาะในแอป Zorvik");
    await expect(aiLocalOpenLogin("claude")).rejects.toThrow("เข้าสู่ระบบได้เฉพาะในแอป Zorvik");
  });
});

describe("inside the shell", () => {
  it("sends the commands with their defaults", async () => {
    const shell = new FakeShell().install();
    shell.answer = (call) => {
      if (call.cmd === "ai_local_test") return { ok: true, code: "ok", message: "", ms: 12 };
      if (call.cmd === "ai_set_local_brain") return "codex";
      return null;
    };
    await aiLocalTest("codex");
    await aiLocalOpenInstall("claude");
    await aiLocalOpenInstall("claude", "npm");
    await aiLocalOpenLogin("codex");
    await aiSetLocalBrain("codex");
    // Only the arguments matter here; the empty answer is refused as a reply of the wrong shape.
    await expect(aiLocalSetupStatus("claude")).rejects.toMatchObject({ code: "internal" });
    expect(shell.calls.map((call) => [call.cmd, call.args])).toEqual([
      ["ai_local_test", { tool: "codex", role: "fast" }],
      ["ai_local_open_install", { tool: "claude", method: "native" }],
      ["ai_local_open_install", { tool: "claude", method: "npm" }],
      ["ai_local_open_login", { tool: "codex" }],
      ["ai_set_local_brain", { tool: "codex" }],
      ["ai_local_setup_status", { tool: "claude" }],
    ]);
  });

  it("passes an unregistered command's refusal on as its text", async () => {
    const shell = new FakeShell().install();
    shell.answer = (call) => Promise.reject(`Command ${call.cmd} not found`);
    await expect(aiLocalStatus()).rejects.toThrow("Command ai_local_status not found");
  });
});
