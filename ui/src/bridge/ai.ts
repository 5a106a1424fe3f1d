// The AI settings as the back end keeps them (which source answers, which model plays which
// role), the key test, and the local command-line agents (Claude Code, Codex) that answer with
// the user's own subscription. These commands reject with plain Thai strings, which arrive as
// ordinary `Error`s.
import type {
  AiStatus,
  InstallMethodInfo,
  KeyTestResult,
  LocalSetupStatus,
  LocalStatus,
  LocalTestResult,
  ModelSettings,
} from "./commands.gen";
import { invokeText } from "./invoke";
import {
  type AiMode,
  type AiSource,
  type BrainProvider,
  type KeyProvider,
  type LocalTool,
  type ModelRole,
  type ReasonEffort,
} from "./shapes/aiCatalog";

export type {
  AiStatus,
  InstallMethodInfo,
  KeyTestResult,
  LocalSetupStatus,
  LocalStatus,
  LocalTestResult,
  LocalToolStatus,
  ModelSettings,
  ProviderStatus,
  SourceModels,
} from "./commands.gen";

/** Window event that makes usage displays reload after the Rorov service counted a call. */
export const AI_CREDITS_EVENT = "zorvik:ai-credits";

/** How a local agent is installed: its vendor's installer, or npm. */
export type InstallMethod = InstallMethodInfo["method"];

// ---------------------------------------------------------------------------------------------
// Settings

export function aiStatus(): Promise<AiStatus> {
  return invokeText("ai_status");
}

export function aiSetMode(mode: AiMode): Promise<AiMode> {
  return invokeText("ai_set_mode", { mode });
}

/** Answers the provider as saved. */
export function aiSetBrain(provider: BrainProvider): Promise<KeyProvider> {
  return invokeText("ai_set_brain", { provider });
}

export function aiGetModels(): Promise<ModelSettings> {
  return invokeText("ai_get_models");
}

/** Saves the model of one role; an empty model restores the default. */
export function aiSetRoleModel(
  source: AiSource,
  role: ModelRole,
  model: string,
): Promise<ModelSettings> {
  return invokeText("ai_set_role_model", { source, role, model });
}

/** Saves the reasoning effort; an empty effort restores `high`. */
export function aiSetReasonEffort(
  source: AiSource,
  effort: ReasonEffort | "",
): Promise<ModelSettings> {
  return invokeText("ai_set_reason_effort", { source, effort });
}

/** Saves whether the fast role follows the main role. */
export function aiSetSameModel(source: AiSource, same: boolean): Promise<ModelSettings> {
  return invokeText("ai_set_same_model", { source, same });
}

/** Tests the saved key of a provider with a cheap request. */
export function aiTestKey(provider: KeyProvider): Promise<KeyTestResult> {
  return invokeText("ai_test_key", { provider });
}

// ---------------------------------------------------------------------------------------------
// Local agents. Some commands are not registered in every back end yet; their refusal reaches
// the caller.

export function aiLocalStatus(): Promise<LocalStatus> {
  return invokeText("ai_local_status");
}

/** One short turn of the local agent. */
export function aiLocalTest(tool: LocalTool, role: ModelRole = "fast"): Promise<LocalTestResult> {
  return invokeText("ai_local_test", { tool, role });
}

export async function aiSetLocalBrain(tool: LocalTool): Promise<void> {
  await invokeText("ai_set_local_brain", { tool });
}

export function aiLocalSetupStatus(tool: LocalTool): Promise<LocalSetupStatus> {
  return invokeText("ai_local_setup_status", { tool });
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
