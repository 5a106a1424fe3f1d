// The AI settings as the back end keeps them (which source answers, which model plays which
// role), the key test, and the local command-line agents (Claude Code, Codex) that answer with
// the user's own subscription. These commands reject with plain Thai strings, which arrive as
// ordinary `Error`s.
import { invokeText } from "./invoke";
import { checked, z } from "./reply";
import {
  AI_MODES,
  BRAIN_PROVIDERS,
  KEY_PROVIDERS,
  LOCAL_TOOLS,
  type AiMode,
  type AiSource,
  type BrainProvider,
  type KeyProvider,
  type LocalTool,
  type ModelRole,
  type ProviderRole,
  type ReasonEffort,
} from "../lib/ai/catalog";

// ---------------------------------------------------------------------------------------------
// Settings

const providerStatusSchema = z.looseObject({
  id: z.enum(KEY_PROVIDERS),
  label: z.string(),
  role: z.enum(["brain", "voice", "broll"] as const satisfies readonly ProviderRole[]),
  hasKey: z.boolean(),
  /** The last characters of the saved key, or null. */
  keyHint: z.nullable(z.string()),
  optional: z.boolean(),
  keyName: z.string(),
  /** The main model of a brain provider; null for the others. */
  model: z.nullable(z.string()),
});
export type ProviderStatus = z.infer<typeof providerStatusSchema>;

const aiStatusSchema = z.looseObject({
  mode: z.enum(AI_MODES),
  modeChosen: z.boolean(),
  brain: z.enum(BRAIN_PROVIDERS),
  providers: z.array(providerStatusSchema),
  rorov: z.looseObject({
    available: z.boolean(),
    signedIn: z.boolean(),
    quota: z.optional(z.unknown()),
  }),
  /** The brain provider and ElevenLabs both have keys. */
  customReady: z.boolean(),
  localBrain: z.enum(LOCAL_TOOLS),
  localModels: z.object({ claude: z.string(), codex: z.string() }),
});
export type AiStatus = z.infer<typeof aiStatusSchema>;

/** Effective model settings of one source. */
export interface SourceModels {
  main: string;
  /** The main model while `same` is on. */
  fast: string;
  reason: string;
  reasonEffort: ReasonEffort;
  animation: string;
  same: boolean;
  defaultMain: string;
  defaultFast: string;
  defaultReason: string;
  defaultAnimation: string;
}

export interface ModelSettings {
  active: AiSource;
  sources: Record<AiSource, SourceModels>;
}

export interface KeyTestResult {
  ok: boolean;
  code: string;
  /** A Thai sentence shown as it stands. */
  message: string;
}

export function aiStatus(): Promise<AiStatus> {
  return invokeText("ai_status").then(checked("ai_status", aiStatusSchema));
}

export function aiSetMode(mode: AiMode): Promise<AiMode> {
  return invokeText("ai_set_mode", { mode }) as Promise<AiMode>;
}

export function aiSetBrain(provider: BrainProvider): Promise<BrainProvider> {
  return invokeText("ai_set_brain", { provider }) as Promise<BrainProvider>;
}

export function aiGetModels(): Promise<ModelSettings> {
  return invokeText("ai_get_models") as Promise<ModelSettings>;
}

/** Saves the model of one role; an empty model restores the default. */
export function aiSetRoleModel(
  source: AiSource,
  role: ModelRole,
  model: string,
): Promise<ModelSettings> {
  return invokeText("ai_set_role_model", { source, role, model }) as Promise<ModelSettings>;
}

/** Saves the reasoning effort; an empty effort restores `high`. */
export function aiSetReasonEffort(
  source: AiSource,
  effort: ReasonEffort | "",
): Promise<ModelSettings> {
  return invokeText("ai_set_reason_effort", { source, effort }) as Promise<ModelSettings>;
}

/** Saves whether the fast role follows the main role. */
export function aiSetSameModel(source: AiSource, same: boolean): Promise<ModelSettings> {
  return invokeText("ai_set_same_model", { source, same }) as Promise<ModelSettings>;
}

/** Tests the saved key of a provider with a cheap request. */
export function aiTestKey(provider: KeyProvider): Promise<KeyTestResult> {
  return invokeText("ai_test_key", { provider }) as Promise<KeyTestResult>;
}

// ---------------------------------------------------------------------------------------------
// Local agents. Some commands are not registered in every back end yet; their refusal reaches
// the caller.

const localToolStatusSchema = z.looseObject({
  installed: z.boolean(),
  version: z.nullable(z.string()),
  loggedIn: z.boolean(),
  authMethod: z.nullable(z.string()),
  path: z.nullable(z.string()),
  loginCommand: z.string(),
  installUrl: z.string(),
  note: z.nullable(z.string()),
});
export type LocalToolStatus = z.infer<typeof localToolStatusSchema>;

const localStatusSchema = z.object({ claude: localToolStatusSchema, codex: localToolStatusSchema });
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

export function aiLocalStatus(): Promise<LocalStatus> {
  return invokeText("ai_local_status").then(checked("ai_local_status", localStatusSchema));
}

/** One short turn of the local agent. */
export function aiLocalTest(tool: LocalTool, role: ModelRole = "fast"): Promise<LocalTestResult> {
  return invokeText("ai_local_test", { tool, role }) as Promise<LocalTestResult>;
}

export async function aiSetLocalBrain(tool: LocalTool): Promise<void> {
  await invokeText("ai_set_local_brain", { tool });
}

export function aiLocalSetupStatus(tool: LocalTool): Promise<LocalSetupStatus> {
  return invokeText("ai_local_setup_status", { tool }) as Promise<LocalSetupStatus>;
}

/** Opens a visible console that runs the installer; returns at once. */
export async function aiLocalOpenInstall(
  tool: LocalTool,
  method: InstallMethod = "native",
): Promise<void> {
  await invokeText("ai_local_open_install", { tool, method });
}

/** Opens a visible console that runs the agent's sign-in command; returns at once. */
export async function aiLocalOpenLogin(tool: LocalTool): Promise<void> {
  await invokeText("ai_local_open_login", { tool });
}
