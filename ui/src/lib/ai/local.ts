// Client of the local command-line agents (Claude Code, Codex) that answer with the user's own
// subscription. The back end finds, installs, signs in and runs them; outside the shell a mock
// reports a machine where neither is installed.
import { invokeText, isInShell } from "../../bridge";
import { isLocalTool, type LocalTool, type ModelRole } from "./catalog";
import { setMockLocalBrain } from "./settings";

export interface LocalToolInfo {
  /** The subscription the user pays for. */
  plan: string;
  /** The program that runs on the machine. */
  program: string;
  npmPackage: string;
  loginCommand: string;
}

export const LOCAL_TOOL_INFO: Record<LocalTool, LocalToolInfo> = {
  claude: {
    plan: "Claude",
    program: "Claude Code",
    npmPackage: "@anthropic-ai/claude-code",
    loginCommand: "claude auth login",
  },
  codex: {
    plan: "ChatGPT",
    program: "Codex",
    npmPackage: "@openai/codex",
    loginCommand: "codex login",
  },
};

/** "npm install -g <package>". */
export function npmInstallCommand(tool: LocalTool): string {
  return `npm install -g ${LOCAL_TOOL_INFO[tool].npmPackage}`;
}

export interface LocalToolStatus {
  installed: boolean;
  version: string | null;
  loggedIn: boolean;
  authMethod: string | null;
  path: string | null;
  loginCommand: string;
  installUrl: string;
  note: string;
}

export type LocalStatus = Record<LocalTool, LocalToolStatus>;

export interface LocalTestResult {
  ok: boolean;
  /** `ok`, `usage_limit`, `not_logged_in`, `login_expired`, `browser`, `internal`, … */
  code: string;
  message: string;
  ms: number;
}

export type InstallMethod = "native" | "npm";

export interface InstallMethodInfo {
  method: InstallMethod;
  /** The command to type by hand. */
  manual: string;
  shell: "PowerShell" | "Terminal";
  needsNode: boolean;
}

export interface LocalSetupStatus {
  tool: LocalTool;
  os: string;
  status: LocalToolStatus;
  installExit: number | null;
  installHint: string | null;
  installLogTail: string | null;
  node: { found: boolean; version: string | null; ok: boolean; npmFound: boolean };
  methods: InstallMethodInfo[];
  loginCommand: string;
  installing: boolean;
  nodeDownloadUrl: string;
}

// ---------------------------------------------------------------------------------------------
// Page-local mock

export const LOCAL_MOCK_TEXTS = {
  note: "เปิดในเบราว์เซอร์: ตรวจเครื่องได้เฉพาะในแอป Zorvik",
  test: "ทดสอบ AI ในเครื่องได้เฉพาะในแอป Zorvik",
  install: "ติดตั้งได้เฉพาะในแอป Zorvik",
  login: "เข้าสู่ระบบได้เฉพาะในแอป Zorvik",
  unknownTool: (tool: string) => `ไม่รู้จัก AI ในเครื่อง ${tool}`,
} as const;

const INSTALL_URLS: Record<LocalTool, string> = {
  claude: `https://www.npmjs.com/package/${LOCAL_TOOL_INFO.claude.npmPackage}`,
  codex: `https://www.npmjs.com/package/${LOCAL_TOOL_INFO.codex.npmPackage}`,
};

const NODE_DOWNLOAD_URL = "https://nodejs.org/en/download";

function mockOs(): string {
  const platform = typeof navigator === "undefined" ? "" : navigator.userAgent;
  if (/Windows/i.test(platform)) return "windows";
  if (/Mac OS X|Macintosh/i.test(platform)) return "macos";
  return "linux";
}

function mockToolStatus(tool: LocalTool): LocalToolStatus {
  return {
    installed: false,
    version: null,
    loggedIn: false,
    authMethod: null,
    path: null,
    loginCommand: LOCAL_TOOL_INFO[tool].loginCommand,
    installUrl: INSTALL_URLS[tool],
    note: LOCAL_MOCK_TEXTS.note,
  };
}

function checkTool(tool: string): LocalTool {
  if (!isLocalTool(tool)) throw new Error(LOCAL_MOCK_TEXTS.unknownTool(tool));
  return tool;
}

function mockSetupStatus(tool: LocalTool): LocalSetupStatus {
  const os = mockOs();
  const shell = os === "windows" ? "PowerShell" : "Terminal";
  // Only the npm method is certain on every system; the shell offers its native installers.
  const methods: InstallMethodInfo[] = [
    { method: "npm", manual: npmInstallCommand(tool), shell, needsNode: true },
  ];
  return {
    tool,
    os,
    status: mockToolStatus(tool),
    installExit: null,
    installHint: null,
    installLogTail: null,
    node: { found: false, version: null, ok: false, npmFound: false },
    methods,
    loginCommand: LOCAL_TOOL_INFO[tool].loginCommand,
    installing: false,
    nodeDownloadUrl: NODE_DOWNLOAD_URL,
  };
}

// ---------------------------------------------------------------------------------------------
// Commands. Some are not registered in every back end yet; their refusal reaches the caller.

export async function aiLocalStatus(): Promise<LocalStatus> {
  if (isInShell()) return invokeText<LocalStatus>("ai_local_status");
  return { claude: mockToolStatus("claude"), codex: mockToolStatus("codex") };
}

/** One short turn of the local agent. */
export async function aiLocalTest(
  tool: LocalTool,
  role: ModelRole = "fast",
): Promise<LocalTestResult> {
  if (isInShell()) return invokeText<LocalTestResult>("ai_local_test", { tool, role });
  checkTool(tool);
  return { ok: false, code: "browser", message: LOCAL_MOCK_TEXTS.test, ms: 0 };
}

export async function aiSetLocalBrain(tool: LocalTool): Promise<void> {
  if (isInShell()) {
    await invokeText("ai_set_local_brain", { tool });
    return;
  }
  setMockLocalBrain(checkTool(tool));
}

export async function aiLocalSetupStatus(tool: LocalTool): Promise<LocalSetupStatus> {
  if (isInShell()) return invokeText<LocalSetupStatus>("ai_local_setup_status", { tool });
  return mockSetupStatus(checkTool(tool));
}

/** Opens a visible console that runs the installer; returns at once. */
export async function aiLocalOpenInstall(
  tool: LocalTool,
  method: InstallMethod = "native",
): Promise<void> {
  if (isInShell()) {
    await invokeText("ai_local_open_install", { tool, method });
    return;
  }
  throw new Error(LOCAL_MOCK_TEXTS.install);
}

/** Opens a visible console that runs the agent's sign-in command; returns at once. */
export async function aiLocalOpenLogin(tool: LocalTool): Promise<void> {
  if (isInShell()) {
    await invokeText("ai_local_open_login", { tool });
    return;
  }
  throw new Error(LOCAL_MOCK_TEXTS.login);
}
