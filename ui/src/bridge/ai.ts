// The AI settings as the back end keeps them (which source answers, which model plays which
// role), the key test, and the local command-line agents (Claude Code, Codex) that answer with
// the user's own subscription. These commands reject with plain Thai strings, which arrive as
// ordinary `Error`s.
import { invokeText } from "./invoke";
import { checked } from "./reply";
import {
  type AiMode,
  type AiSource,
  type BrainProvider,
  type KeyProvider,
  type LocalTool,
  type ModelRole,
  type ReasonEffort,
} from "../lib/ai/catalog";
import {
  aiStatusSchema,
  localStatusSchema,
  type AiStatus,
  type InstallMethod,
  type LocalSetupStatus,
  type LocalStatus,
  type ModelSettings,
} from "./shapes/ai";

export type {
  AiStatus,
  InstallMethod,
  InstallMethodInfo,
  LocalSetupStatus,
  LocalStatus,
  LocalToolStatus,
  ModelSettings,
  ProviderStatus,
  SourceModels,
} from "./shapes/ai";

// ---------------------------------------------------------------------------------------------
// Settings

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

export interface LocalTestResult {
  ok: boolean;
  /** `ok`, `usage_limit`, `not_logged_in`, `login_expired`, `browser`, `internal`, … */
  code: string;
  message: string;
  ms: number;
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
