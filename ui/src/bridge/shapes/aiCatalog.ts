// The fixed vocabulary of the AI layer, shared by the bridge's shapes and the page: where model
// calls can go, which keys exist, which roles a model plays, how hard the reasoning role thinks.
/** Where a model call goes: the Rorov relay, a provider with the user's key, or a local agent. */
export const AI_SOURCES = [
  "rorov",
  "anthropic",
  "openai",
  "gemini",
  "local-claude",
  "local-codex",
] as const;
export type AiSource = (typeof AI_SOURCES)[number];

/** The user's choice of source family; in `custom` the chosen provider is the "brain". */
export const AI_MODES = ["rorov", "custom", "local"] as const;
export type AiMode = (typeof AI_MODES)[number];

/** Providers whose keys live in the credential store, in display order. */
export const KEY_PROVIDERS = [
  "anthropic",
  "openai",
  "gemini",
  "elevenlabs",
  "pexels",
  "pixabay",
] as const;
export type KeyProvider = (typeof KEY_PROVIDERS)[number];

/** The credential store's name of a provider's key. */
export const secretKeyName = (provider: KeyProvider): string => `key.${provider}`;

/** The providers that can answer model calls in `custom` mode. */
export const BRAIN_PROVIDERS = ["anthropic", "openai", "gemini"] as const;
export type BrainProvider = (typeof BRAIN_PROVIDERS)[number];

export type ProviderRole = "brain" | "voice" | "broll";

export interface ProviderInfo {
  id: KeyProvider;
  label: string;
  role: ProviderRole;
  optional: boolean;
}

export const PROVIDERS: readonly ProviderInfo[] = [
  { id: "anthropic", label: "Claude", role: "brain", optional: false },
  { id: "openai", label: "OpenAI", role: "brain", optional: false },
  { id: "gemini", label: "Gemini", role: "brain", optional: false },
  { id: "elevenlabs", label: "ElevenLabs", role: "voice", optional: false },
  { id: "pexels", label: "Pexels", role: "broll", optional: true },
  { id: "pixabay", label: "Pixabay", role: "broll", optional: true },
];

export function providerLabel(provider: KeyProvider): string {
  return PROVIDERS.find((entry) => entry.id === provider)?.label ?? provider;
}

export function isKeyProvider(value: unknown): value is KeyProvider {
  return (KEY_PROVIDERS as readonly unknown[]).includes(value);
}

export function isBrainProvider(value: unknown): value is BrainProvider {
  return (BRAIN_PROVIDERS as readonly unknown[]).includes(value);
}

export function isAiSource(value: unknown): value is AiSource {
  return (AI_SOURCES as readonly unknown[]).includes(value);
}

export function isAiMode(value: unknown): value is AiMode {
  return (AI_MODES as readonly unknown[]).includes(value);
}

/** The local command-line agents, in display order. */
export const LOCAL_TOOLS = ["claude", "codex"] as const;
export type LocalTool = (typeof LOCAL_TOOLS)[number];

export function isLocalTool(value: unknown): value is LocalTool {
  return (LOCAL_TOOLS as readonly unknown[]).includes(value);
}

export const localSourceOf = (tool: LocalTool): AiSource =>
  tool === "codex" ? "local-codex" : "local-claude";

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

/** Model roles in display order. */
export const MODEL_ROLES = ["reason", "main", "fast", "animation"] as const;
export type ModelRole = (typeof MODEL_ROLES)[number];

export function isModelRole(value: unknown): value is ModelRole {
  return (MODEL_ROLES as readonly unknown[]).includes(value);
}

/** Reasoning effort of the `reason` role, lightest first. */
export const REASON_EFFORTS = ["medium", "high", "xhigh"] as const;
export type ReasonEffort = (typeof REASON_EFFORTS)[number];
export const DEFAULT_REASON_EFFORT: ReasonEffort = "high";

export function isReasonEffort(value: unknown): value is ReasonEffort {
  return (REASON_EFFORTS as readonly unknown[]).includes(value);
}

// The models each source offers and the texts of the roles and efforts are in lib/ai/models.ts,
// the built-in models and the model-id rule in ./aiModels, each imported from there: the page's
// start reads this file, and through it the tables would join the start-up chunk.

/** The source that answers now: Rorov, the local agent, else the brain (Claude by default). */
export function activeSourceOf(settings: {
  mode: AiMode;
  brain?: string;
  localBrain?: string;
}): AiSource {
  if (settings.mode === "rorov") return "rorov";
  if (settings.mode === "local")
    return settings.localBrain === "codex" ? "local-codex" : "local-claude";
  return isBrainProvider(settings.brain) ? settings.brain : "anthropic";
}
