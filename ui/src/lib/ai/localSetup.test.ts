// @vitest-environment node
import { beforeEach, describe, expect, it } from "vitest";
import type { LocalSetupStatus, LocalTestResult } from "../../bridge";
import {
  cachedTest,
  forgetLocalTests,
  problemText,
  rememberTest,
  setupReport,
  setupStatusKey,
  setupView,
  type SetupInput,
} from "./localSetup";

function machine(change: Partial<LocalSetupStatus["status"]> = {}, more: Partial<LocalSetupStatus> = {}): LocalSetupStatus {
  return {
    tool: "claude",
    os: "windows",
    status: {
      installed: true,
      version: "2.1.0",
      loggedIn: true,
      authMethod: "oauth",
      path: "C:\\bin\\claude.exe",
      loginCommand: "claude auth login",
      installUrl: "",
      note: null,
      ...change,
    },
    node: { found: true, version: "20.1.0", ok: true, npmFound: true },
    methods: [{ method: "native", manual: "irm https://x | iex", shell: "powershell", needsNode: false }],
    loginCommand: "claude auth login",
    installing: false,
    nodeDownloadUrl: "https://nodejs.org/",
    installExit: null,
    installHint: null,
    installLogTail: null,
    ...more,
  };
} // prettier-ignore

const test = (code: string, message = "m"): LocalTestResult => ({
  ok: code === "ok",
  code,
  message,
  ms: 10,
});

const view = (input: Partial<SetupInput>) =>
  setupView({ tool: "claude", status: null, test: null, installOpenedAt: null, loginOpenedAt: null, now: 1_000_000, ...input }); // prettier-ignore

const states = (input: Partial<SetupInput>) => {
  const v = view(input);
  return [
    v.kind,
    ...v.steps.map((s) => (s.problem ? `${s.state}:${s.problem.kind}` : s.state)),
    v.focus,
  ];
};

describe("local agent setup steps", () => {
  const now = 1_000_000;
  const cases: [string, Partial<SetupInput>, unknown[]][] = [
    ["nothing known yet", {}, ["checking", "todo", "todo", "todo", null]],
    ["not installed", { status: machine({ installed: false, loggedIn: false }) }, ["not_installed", "current", "todo", "todo", "install"]],
    ["installing in the back end", { status: machine({ installed: false }, { installing: true }) }, ["not_installed", "waiting", "todo", "todo", "install"]],
    ["installer opened here a minute ago", { status: machine({ installed: false }), installOpenedAt: now - 60_000 }, ["not_installed", "waiting", "todo", "todo", "install"]],
    ["installer opened five minutes ago, no exit code", { status: machine({ installed: false }), installOpenedAt: now - 300_000 }, ["not_installed", "waiting:install_slow", "todo", "todo", "install"]],
    ["installer ended, program still missing", { status: machine({ installed: false }, { installExit: 0 }), installOpenedAt: now - 1000 }, ["not_installed", "failed:install_failed", "todo", "todo", "install"]],
    ["an old exit code without an install from here", { status: machine({ installed: false }, { installExit: 1 }) }, ["not_installed", "current", "todo", "todo", "install"]],
    ["installed, signed out", { status: machine({ loggedIn: false }) }, ["login", "done", "current", "todo", "login"]],
    ["sign-in opened three minutes ago", { status: machine({ loggedIn: false }), loginOpenedAt: now - 180_000 }, ["login", "done", "waiting:login_slow", "todo", "login"]],
    ["signed in, test running", { status: machine(), test: "running" }, ["checking", "done", "done", "waiting", "check"]],
    ["test passed", { status: machine(), test: test("ok") }, ["ready", "done", "done", "done", null]],
    ["test says the sign-in expired", { status: machine(), test: test("login_expired") }, ["login", "done", "current:login_again", "todo", "login"]],
    ["usage limit", { status: machine(), test: test("usage_limit") }, ["error", "done", "done", "failed:usage_limit", "check"]],
    ["another failure", { status: machine(), test: test("timeout", "หมดเวลา") }, ["error", "done", "done", "failed:check_failed", "check"]],
  ]; // prettier-ignore
  it.each(cases)("%s", (_name, input, expected) => {
    expect(states({ now, ...input })).toEqual(expected);
  });

  it("explains an expired sign-in from the test and what to do", () => {
    const v = view({ status: machine(), test: test("login_expired") });
    expect(v.reason).toBe("การเข้าสู่ระบบหมดอายุแล้ว");
    expect(problemText(v.steps[1].problem!, "claude")).toBe(
      "การเข้าสู่ระบบหมดอายุแล้ว · กด เข้าสู่ระบบ อีกครั้ง ถ้ายังขึ้นแบบเดิม ตรวจว่าบัญชีมีแพ็กเกจ Claude Pro หรือ Max",
    );
    expect(view({ status: machine(), test: test("not_logged_in") }).reason).toBe(
      "Claude Code ตอบว่ายังไม่ได้เข้าสู่ระบบ",
    );
  });

  it("tells an installer that ended cleanly apart from one that stopped", () => {
    const failed = (exit: number) => ({ kind: "install_failed" as const, exit });
    expect(problemText(failed(0), "codex", "hint")).toBe(
      "ตัวติดตั้งทำงานจบแล้ว แต่ Zorvik ยังหา Codex ไม่เจอ ลองปิดแล้วเปิด Zorvik ใหม่ หรือกด ลองใหม่",
    );
    expect(problemText(failed(3), "codex", "ต่อเน็ตไม่ได้")).toBe("ต่อเน็ตไม่ได้");
    expect(problemText(failed(3), "codex", null)).toBe(
      "ตัวติดตั้งหยุดก่อนเสร็จ (รหัส 3) ส่วนใหญ่เกิดจากอินเทอร์เน็ตหลุด หรือโปรแกรมป้องกันไวรัสบล็อกไว้",
    );
  });
});

describe("local agent test cache", () => {
  beforeEach(forgetLocalTests);

  it("reuses a test for ten minutes while version, sign-in method and path stay", () => {
    const key = setupStatusKey(machine())!;
    expect(key).toBe("2.1.0|oauth|C:\\bin\\claude.exe");
    rememberTest("claude", key, 0, test("ok"));
    expect(cachedTest("claude", key, 599_999)).toEqual(test("ok"));
    expect(cachedTest("claude", key, 600_000)).toBeNull();
    expect(cachedTest("claude", setupStatusKey(machine({ version: "2.2.0" }))!, 1)).toBeNull();
    expect(cachedTest("codex", key, 1)).toBeNull();
    expect(setupStatusKey(machine({ loggedIn: false }))).toBeNull();
  });
});

describe("setup report to support", () => {
  it("lists the machine, the test and the installer's last lines, cut to 4000 characters", () => {
    const tail = "x".repeat(5000);
    const report = setupReport({
      tool: "claude",
      method: "npm",
      status: machine({ installed: false, version: null }, { installExit: 2, installLogTail: tail }),
      test: null,
      code: "install_failed",
      reason: "hint",
    });
    expect(report).toMatchObject({
      kind: "job",
      message: "local_ai_setup failed: install_failed",
      jobKind: "local_ai_setup",
      code: "install_failed",
      reason: "claude/windows",
    });
    expect(report.detail).toHaveLength(4000);
    const short = setupReport({ tool: "codex", method: "native", status: null, test: test("timeout", "ช้า"), code: "timeout" });
    expect(short.detail).toBe(
      "tool=codex os=? method=native\ninstalled=false version=- loggedIn=false auth=-\ninstallExit=- node=-\ntest=timeout: ช้า",
    );
    expect(short.reason).toBe("codex/?");
  }); // prettier-ignore
});
