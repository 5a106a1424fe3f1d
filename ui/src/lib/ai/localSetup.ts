// The setup of a local command-line agent in three steps (install, sign in, check), worked out
// from what the back end reports of the machine, the last test turn and what the user started
// from the wizard; the problem texts; the test cache; and the detail of a report to support.
import type { LocalSetupStatus, LocalTestResult } from "../../bridge";
import { thLocalSetup } from "../../i18n/thAiSource";
import { LOCAL_TOOL_INFO, type LocalTool } from "../../bridge/shapes/aiCatalog";
import { cutEndToLimit } from "../thai/graphemes";

export interface LocalVendor {
  company: string;
  account: string;
  plans: string;
  /** "หน้าเว็บ …", where sign-in takes the user. */
  web: string;
  plansUrl: string;
  setupUrl: string;
}

export const LOCAL_VENDORS: Record<LocalTool, LocalVendor> = {
  claude: {
    company: "Anthropic",
    account: "Claude",
    plans: "Claude Pro หรือ Max",
    web: "หน้าเว็บ Claude",
    plansUrl: "https://claude.ai/signup",
    setupUrl: "https://docs.anthropic.com/docs/claude-code/setup",
  },
  codex: {
    company: "OpenAI",
    account: "ChatGPT",
    plans: "ChatGPT Plus หรือ Pro",
    web: "หน้าเว็บ ChatGPT",
    plansUrl: "https://chatgpt.com/pricing",
    setupUrl: "https://developers.openai.com/docs/codex/cli",
  },
};

/** The help site's page on local AI setup. */
export const LOCAL_SETUP_HELP = "https://zorvik.app/help/local-ai-setup.html";

/** The help page with the fragment of a tool's video or of its manual steps on an OS. */
export function localSetupHelpUrl(tool: LocalTool, part: "video" | "manual", os?: string): string {
  if (part === "video")
    return `${LOCAL_SETUP_HELP}#${tool === "codex" ? "video-local-ai-chatgpt" : "video"}`;
  if (os !== "windows") return `${LOCAL_SETUP_HELP}#manual-mac`;
  return `${LOCAL_SETUP_HELP}#${tool === "codex" ? "video-local-ai-chatgpt-manual" : "video-local-ai-claude-manual"}`;
}

/** The plans without the leading account name: "Pro หรือ Max". */
export function plansWithoutAccount(vendor: LocalVendor): string {
  return vendor.plans.startsWith(vendor.account + " ")
    ? vendor.plans.slice(vendor.account.length + 1)
    : vendor.plans;
}

export type SetupKind = "checking" | "not_installed" | "login" | "ready" | "error";
export type SetupStepId = "install" | "login" | "check";
export type SetupStepState = "todo" | "current" | "waiting" | "done" | "failed";

export type SetupProblem =
  | { kind: "install_slow" }
  | { kind: "install_failed"; exit: number }
  | { kind: "login_slow" }
  | { kind: "login_again"; reason?: string; fromTest: boolean }
  | { kind: "usage_limit" }
  | { kind: "check_failed"; message: string };

export interface SetupStep {
  id: SetupStepId;
  state: SetupStepState;
  problem?: SetupProblem;
}

/** No test yet, a test running, or its result. */
export type SetupTest = null | "running" | LocalTestResult;

export interface SetupInput {
  tool: LocalTool;
  status: LocalSetupStatus | null;
  test: SetupTest;
  /** When the installer and the sign-in were opened from this wizard (ms), else null. */
  installOpenedAt: number | null;
  loginOpenedAt: number | null;
  now: number;
}

export interface SetupView {
  kind: SetupKind;
  /** Why sign-in is needed, or the failed test's message. */
  reason?: string;
  steps: [SetupStep, SetupStep, SetupStep];
  /** The first step that is neither done nor waiting to be reached. */
  focus: SetupStepId | null;
  ready: boolean;
}

export const INSTALL_SLOW_MS = 300_000;
export const LOGIN_SLOW_MS = 180_000;
export const TEST_REUSE_MS = 600_000;

const SIGN_IN_CODES = ["not_logged_in", "login_expired"];

const isResult = (test: SetupTest): test is LocalTestResult => test !== null && test !== "running";

const signInFailure = (test: SetupTest): test is LocalTestResult =>
  isResult(test) && !test.ok && SIGN_IN_CODES.includes(test.code);

export function setupKind(
  tool: LocalTool,
  status: LocalSetupStatus | null,
  test: SetupTest,
): { kind: SetupKind; reason?: string } {
  if (!status) return { kind: "checking" };
  const machine = status.status;
  if (!machine.installed) return { kind: "not_installed" };
  if (!machine.loggedIn) return { kind: "login", reason: machine.note ?? undefined };
  if (!isResult(test)) return { kind: "checking" };
  if (test.ok) return { kind: "ready", reason: machine.note ?? undefined };
  if (test.code === "login_expired") return { kind: "login", reason: thLocalSetup.reasons.expired };
  if (test.code === "not_logged_in")
    return {
      kind: "login",
      reason: thLocalSetup.reasons.notSignedIn(LOCAL_TOOL_INFO[tool].program),
    };
  return { kind: "error", reason: test.message };
}

export function setupView(input: SetupInput): SetupView {
  const { status, test } = input;
  const { kind, reason } = setupKind(input.tool, status, test);
  const step = (id: SetupStepId, state: SetupStepState, problem?: SetupProblem): SetupStep =>
    problem ? { id, state, problem } : { id, state };
  let steps: [SetupStep, SetupStep, SetupStep];
  if (!status) {
    steps = [step("install", "todo"), step("login", "todo"), step("check", "todo")];
  } else if (!status.status.installed) {
    let install: SetupStep;
    if (status.installing) install = step("install", "waiting");
    else if (input.installOpenedAt !== null) {
      if (status.installExit === null) {
        const slow = input.now - input.installOpenedAt >= INSTALL_SLOW_MS;
        install = step("install", "waiting", slow ? { kind: "install_slow" } : undefined);
      } else {
        install = step("install", "failed", { kind: "install_failed", exit: status.installExit });
      }
    } else install = step("install", "current");
    steps = [install, step("login", "todo"), step("check", "todo")];
  } else if (!status.status.loggedIn || signInFailure(test)) {
    const waiting = input.loginOpenedAt !== null;
    let problem: SetupProblem | undefined;
    const fromTest = signInFailure(test);
    if (waiting && input.now - input.loginOpenedAt! >= LOGIN_SLOW_MS)
      problem = { kind: "login_slow" };
    else if (reason || fromTest) problem = { kind: "login_again", reason, fromTest };
    steps = [
      step("install", "done"),
      step("login", waiting ? "waiting" : "current", problem),
      step("check", "todo"),
    ];
  } else {
    let check: SetupStep;
    if (!isResult(test)) check = step("check", "waiting");
    else if (test.ok) check = step("check", "done");
    else if (test.code === "usage_limit") check = step("check", "failed", { kind: "usage_limit" });
    else check = step("check", "failed", { kind: "check_failed", message: test.message });
    steps = [step("install", "done"), step("login", "done"), check];
  }
  const focus = status
    ? (steps.find((entry) => entry.state !== "done" && entry.state !== "todo")?.id ?? null)
    : null;
  return reason === undefined
    ? { kind, steps, focus, ready: kind === "ready" }
    : { kind, reason, steps, focus, ready: kind === "ready" };
}

/** The Thai text of a step's problem. */
export function problemText(
  problem: SetupProblem,
  tool: LocalTool,
  installHint?: string | null,
): string {
  const T = thLocalSetup.problems;
  const vendor = LOCAL_VENDORS[tool];
  switch (problem.kind) {
    case "install_failed":
      if (problem.exit === 0) return T.installDoneNotFound(LOCAL_TOOL_INFO[tool].program);
      return installHint?.trim() ? installHint : T.installStopped(problem.exit);
    case "install_slow":
      return T.installSlow;
    case "login_slow":
      return T.loginSlow;
    case "login_again":
      if (!problem.fromTest) return problem.reason ?? "";
      return (problem.reason ? `${problem.reason} · ` : "") + T.loginAgain(vendor.plans);
    case "usage_limit":
      return T.usageLimit(vendor.account);
    case "check_failed":
      return problem.message;
  }
}

/**
 * What a test turn was made for: the program's version, sign-in method and path while it is
 * installed and signed in, else null (no test then).
 */
export function setupStatusKey(status: LocalSetupStatus | null): string | null {
  const machine = status?.status;
  if (!machine?.installed || !machine.loggedIn) return null;
  return `${machine.version ?? ""}|${machine.authMethod ?? ""}|${machine.path ?? ""}`;
}

interface CachedTest {
  key: string;
  at: number;
  result: LocalTestResult;
}

// Kept for the whole page: reopening the settings soon after asks the agent again only when the
// machine changed.
const testCache = new Map<LocalTool, CachedTest>();

/** A test result made for the same key less than ten minutes ago. */
export function cachedTest(tool: LocalTool, key: string, now: number): LocalTestResult | null {
  const entry = testCache.get(tool);
  return entry && entry.key === key && now - entry.at < TEST_REUSE_MS ? entry.result : null;
}

export function rememberTest(
  tool: LocalTool,
  key: string,
  now: number,
  result: LocalTestResult,
): void {
  testCache.set(tool, { key, at: now, result });
}

/** Forgets every kept test (tests). */
export function forgetLocalTests(): void {
  testCache.clear();
}

const REPORT_DETAIL_MAX = 4000;

export interface SetupReportInput {
  tool: LocalTool;
  method: string;
  status: LocalSetupStatus | null;
  test: SetupTest;
  code: string;
  reason?: string | null;
}

/** The report to support of a setup that got stuck, in the shape of the page's report sender. */
export function setupReport(input: SetupReportInput) {
  const { status } = input;
  const machine = status?.status;
  const os = status?.os || "?";
  const lines = [
    `tool=${input.tool} os=${os} method=${input.method}`,
    `installed=${machine?.installed === true} version=${machine?.version || "-"} loggedIn=${machine?.loggedIn === true} auth=${machine?.authMethod || "-"}`,
    `installExit=${status?.installExit ?? "-"} node=${status?.node.version || "-"}`,
    isResult(input.test) ? `test=${input.test.code}: ${input.test.message}` : "test=-",
  ];
  if (input.reason) lines.push(`reason=${input.reason}`);
  if (status?.installLogTail) {
    lines.push("--- install output (last lines) ---", status.installLogTail);
  }
  const detail = cutEndToLimit(lines.join("\n"), REPORT_DETAIL_MAX);
  return {
    kind: "job",
    name: "local_ai_setup",
    message: `local_ai_setup failed: ${input.code}`,
    jobKind: "local_ai_setup",
    code: input.code,
    reason: `${input.tool}/${os}`,
    detail,
  };
}

/** "m:ss" of an elapsed time. */
export function elapsedClock(ms: number): string {
  const seconds = Math.max(0, Math.floor(ms / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}
