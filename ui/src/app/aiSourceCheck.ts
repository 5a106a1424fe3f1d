// Once per page load: a user still on the Rorov service with its built-in addresses, who never
// chose a source, is moved to an AI source that works on this machine when there is one (a
// saved provider key, or a signed-in local agent). Everything that waits for the page's AI
// choice shares one promise; a failure anywhere means no change.
// The page's start reads the AI layer's parts one by one: through its index it would carry the
// whole layer, which the screens load on demand.
import {
  aiLocalStatus,
  aiSetBrain,
  aiSetLocalBrain,
  aiSetMode,
  aiStatus,
  customEndpointsInUse,
  rorovGetEndpoints,
} from "../bridge/start";
import type { BrainProvider, LocalTool } from "../lib/ai/catalog";
import { defaultSource, type DefaultSource, type DefaultSourceInput } from "../lib/ai/source";

/** Window event after a change of AI mode, brain or local tool. */
export const AI_MODE_EVENT = "zv:ai-mode";

/** The parts of the AI status the check reads. */
export interface AiStatusFacts {
  mode: string;
  modeChosen?: boolean;
  brain: string;
  providers: readonly { id: string; hasKey: boolean }[];
  localBrain: string;
}

export type AiChoice = Exclude<DefaultSource, { mode: "rorov" }>;

export interface AiSourceCheckDeps {
  status(): Promise<AiStatusFacts>;
  /** True when both Rorov addresses are the built-in ones (none from settings or environment). */
  rorovEndpointsBuiltIn(): Promise<boolean>;
  localAgents(): Promise<DefaultSourceInput["local"]>;
  setBrain(provider: BrainProvider): Promise<unknown>;
  setLocalBrain(tool: LocalTool): Promise<unknown>;
  setMode(mode: "custom" | "local"): Promise<unknown>;
  /** Tells the page that the AI mode changed. */
  announce(): void;
}

/** One run of the check; answers the switch it made, or null. Failures propagate. */
export async function checkAiSource(deps: AiSourceCheckDeps): Promise<AiChoice | null> {
  const status = await deps.status();
  // A user who picked Rorov themselves keeps it: the default only stands in for no choice.
  if (status.mode !== "rorov" || status.modeChosen === true) return null;
  if (!(await deps.rorovEndpointsBuiltIn())) return null;
  const input: DefaultSourceInput = {
    brain: status.brain,
    providers: status.providers,
    localBrain: status.localBrain,
  };
  // The local agents are asked (a slow check) only when no provider key decides it.
  let choice = defaultSource(input);
  if (choice.mode === "rorov")
    choice = defaultSource({ ...input, local: await deps.localAgents() });
  if (choice.mode === "custom") {
    if (status.brain !== choice.provider) await deps.setBrain(choice.provider);
    await deps.setMode("custom");
  } else if (choice.mode === "local") {
    if (status.localBrain !== choice.tool) await deps.setLocalBrain(choice.tool);
    await deps.setMode("local");
  } else {
    return null;
  }
  deps.announce();
  return choice;
}

async function rorovEndpointsBuiltIn(): Promise<boolean> {
  return !customEndpointsInUse((await rorovGetEndpoints()).effective);
}

/** The check as the page runs it: the AI settings commands and the window event. */
export const pageAiSourceDeps: AiSourceCheckDeps = {
  status: aiStatus,
  rorovEndpointsBuiltIn,
  localAgents: aiLocalStatus,
  setBrain: aiSetBrain,
  setLocalBrain: aiSetLocalBrain,
  setMode: aiSetMode,
  announce: () => window.dispatchEvent(new Event(AI_MODE_EVENT)),
};

let shared: Promise<AiChoice | null> | null = null;

/**
 * The page's one check: the first call runs it, every later call (the onboarding waits for it)
 * gets the same promise. It never rejects; a failure answers null.
 */
export function startupAiSourceCheck(
  deps: AiSourceCheckDeps = pageAiSourceDeps,
): Promise<AiChoice | null> {
  shared ??= checkAiSource(deps).catch(() => null);
  return shared;
}

/** Forgets the shared run (tests). */
export function resetAiSourceCheck(): void {
  shared = null;
}
