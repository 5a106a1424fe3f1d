// The shapes of the AI settings and local-agent replies the page relies on, checked with zod:
// written by hand until the handlers register their reply types. Nothing here calls the back
// end, so the fake back end may use them.
import { z } from "../../lib/zod";
import {
  AI_MODES,
  BRAIN_PROVIDERS,
  KEY_PROVIDERS,
  LOCAL_TOOLS,
  type AiSource,
  type LocalTool,
  type ProviderRole,
  type ReasonEffort,
} from "../../lib/ai/catalog";

export const providerStatusSchema = z.looseObject({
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

export const aiStatusSchema = z.looseObject({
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

export const localToolStatusSchema = z.looseObject({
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

export const localStatusSchema = z.object({
  claude: localToolStatusSchema,
  codex: localToolStatusSchema,
});
export type LocalStatus = Record<LocalTool, LocalToolStatus>;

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
