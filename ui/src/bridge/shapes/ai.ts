// The zod schemas of the AI settings and local-agent replies the page checks before it reads
// them, each tied to the reply type its handler registers (commands.gen.ts), so the two cannot
// drift. Nothing here calls the back end, so the fake back end may use them.
import { z } from "../zod";
import {
  AI_MODES,
  AI_SOURCES,
  BRAIN_PROVIDERS,
  KEY_PROVIDERS,
  LOCAL_TOOLS,
  REASON_EFFORTS,
  type ProviderRole,
} from "./aiCatalog";
import type {
  AiStatus,
  LocalStatus,
  LocalToolStatus,
  ModelSettings,
  ProviderStatus,
  SourceModels,
} from "../commands.gen";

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
}) satisfies z.ZodMiniType<ProviderStatus>;

export const aiStatusSchema = z.looseObject({
  mode: z.enum(AI_MODES),
  modeChosen: z.boolean(),
  brain: z.enum(BRAIN_PROVIDERS),
  providers: z.array(providerStatusSchema),
  rorov: z.looseObject({
    available: z.boolean(),
    signedIn: z.boolean(),
  }),
  /** The brain provider and ElevenLabs both have keys. */
  customReady: z.boolean(),
  localBrain: z.enum(LOCAL_TOOLS),
  localModels: z.object({ claude: z.string(), codex: z.string() }),
}) satisfies z.ZodMiniType<AiStatus>;

export const localToolStatusSchema = z.looseObject({
  installed: z.boolean(),
  version: z.nullable(z.string()),
  loggedIn: z.boolean(),
  authMethod: z.nullable(z.string()),
  path: z.nullable(z.string()),
  loginCommand: z.string(),
  installUrl: z.string(),
  note: z.nullable(z.string()),
}) satisfies z.ZodMiniType<LocalToolStatus>;

export const localStatusSchema = z.object({
  claude: localToolStatusSchema,
  codex: localToolStatusSchema,
}) satisfies z.ZodMiniType<LocalStatus>;

const sourceModelsSchema = z.looseObject({
  main: z.string(),
  fast: z.string(),
  reason: z.string(),
  reasonEffort: z.enum(REASON_EFFORTS),
  animation: z.string(),
  same: z.boolean(),
  defaultMain: z.string(),
  defaultFast: z.string(),
  defaultReason: z.string(),
  defaultAnimation: z.string(),
}) satisfies z.ZodMiniType<SourceModels>;

export const modelSettingsSchema = z.looseObject({
  active: z.enum(AI_SOURCES),
  sources: z.record(z.string(), sourceModelsSchema),
}) satisfies z.ZodMiniType<ModelSettings>;
