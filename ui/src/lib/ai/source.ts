// The source the program falls back to while the user has not chosen one: a provider key the
// user already saved, else a local agent that is ready, else the Rorov service.
import {
  BRAIN_PROVIDERS,
  LOCAL_TOOLS,
  isBrainProvider,
  isLocalTool,
  type BrainProvider,
  type LocalTool,
} from "../../bridge/shapes/aiCatalog";

export type DefaultSource =
  | { mode: "custom"; provider: BrainProvider }
  | { mode: "local"; tool: LocalTool }
  | { mode: "rorov" };

export interface DefaultSourceInput {
  /** The chosen brain provider. */
  brain?: string;
  /** Providers with their key state (the `providers` of the AI status). */
  providers: readonly { id: string; hasKey: boolean }[];
  /** The preferred local tool. */
  localBrain?: string;
  /** Installed and signed-in state per local tool; absent when unknown. */
  local?: Partial<Record<LocalTool, { installed: boolean; loggedIn: boolean } | undefined>> | null;
}

export function defaultSource(input: DefaultSourceInput): DefaultSource {
  const hasKey = (id: string) => input.providers.some((entry) => entry.id === id && entry.hasKey);
  if (isBrainProvider(input.brain) && hasKey(input.brain)) {
    return { mode: "custom", provider: input.brain };
  }
  const keyed = BRAIN_PROVIDERS.find(hasKey);
  if (keyed) return { mode: "custom", provider: keyed };

  const ready = (tool: LocalTool) => {
    const status = input.local?.[tool];
    return status?.installed === true && status.loggedIn === true;
  };
  if (isLocalTool(input.localBrain) && ready(input.localBrain)) {
    return { mode: "local", tool: input.localBrain };
  }
  const tool = LOCAL_TOOLS.find(ready);
  if (tool) return { mode: "local", tool };
  return { mode: "rorov" };
}
