// The AI settings as the back end keeps them: which source answers, which model plays which
// role, and the provider keys. Outside the shell a page-local mock answers with the same shapes.
import {
  invokeText,
  isInShell,
  secretDelete,
  secretHas,
  secretKeyName,
  secretSet,
  type KeyProvider,
} from "../../bridge";
import {
  AI_SOURCES,
  DEFAULT_MODELS,
  DEFAULT_REASON_EFFORT,
  PROVIDERS,
  activeSourceOf,
  isAiMode,
  isAiSource,
  isBrainProvider,
  isModelRole,
  isReasonEffort,
  isValidModelId,
  providerLabel,
  type AiMode,
  type AiSource,
  type BrainProvider,
  type LocalTool,
  type ModelRole,
  type ProviderRole,
  type ReasonEffort,
} from "./catalog";

export interface ProviderStatus {
  id: KeyProvider;
  label: string;
  role: ProviderRole;
  hasKey: boolean;
  /** The last characters of the saved key, or null. */
  keyHint: string | null;
  optional: boolean;
  keyName: string;
  /** The main model of a brain provider; null for the others. */
  model: string | null;
}

export interface AiStatus {
  mode: AiMode;
  modeChosen: boolean;
  brain: BrainProvider;
  providers: ProviderStatus[];
  rorov: { available: boolean; signedIn: boolean; quota?: unknown };
  /** The brain provider and ElevenLabs both have keys. */
  customReady: boolean;
  localBrain: LocalTool;
  localModels: { claude: string; codex: string };
}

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

/** The model a role uses in a source's settings. */
export function roleModelOf(models: SourceModels, role: ModelRole): string {
  return models[role];
}

// ---------------------------------------------------------------------------------------------
// Page-local mock

interface SavedRoleModels {
  main?: string;
  fast?: string;
  reason?: string;
  animation?: string;
  effort?: ReasonEffort;
  same?: boolean;
}

interface MockSettings {
  mode: AiMode;
  modeChosen: boolean;
  brain: BrainProvider;
  localBrain: LocalTool;
  roleModels: Partial<Record<AiSource, SavedRoleModels>>;
}

const freshMock = (): MockSettings => ({
  mode: "rorov",
  modeChosen: false,
  brain: "anthropic",
  localBrain: "claude",
  roleModels: {},
});

let mock = freshMock();

/** Forgets the page-local settings (tests). */
export function resetAiSettingsMock(): void {
  mock = freshMock();
}

/** Read by the local agents' mock, which shares the chosen tool. */
export function setMockLocalBrain(tool: LocalTool): void {
  mock.localBrain = tool;
}

export const AI_SETTINGS_MOCK_TEXTS = {
  badModel: "ชื่อโมเดลไม่ถูกต้อง",
  badEffort: "ไม่รู้จักระดับการคิดนี้",
  rorovModelOnly: "Rorov AI ใช้ได้เฉพาะ GPT-6 Luna",
  unknownMode: (mode: string) => `ไม่รู้จักโหมด ${mode}`,
  notBrain: (provider: string) => `${provider} ไม่ใช่ผู้ให้บริการสมอง AI`,
  unknownSource: (source: string) => `ไม่รู้จักแหล่ง AI ${source}`,
  unknownRole: (role: string) => `ไม่รู้จักประเภทงาน ${role}`,
  keyTestBrowser: "ทดสอบ key ได้เฉพาะในแอป Zorvik",
  keyTestNoKey: (label: string) => `ยังไม่ได้บันทึก key ของ ${label}`,
} as const;

function sourceModels(source: AiSource, saved: SavedRoleModels = {}): SourceModels {
  const defaults = DEFAULT_MODELS[source];
  const same = saved.same === true;
  const main = saved.main ?? defaults.main;
  return {
    main,
    fast: same ? main : (saved.fast ?? defaults.fast),
    reason: saved.reason ?? defaults.reason,
    reasonEffort: saved.effort ?? DEFAULT_REASON_EFFORT,
    animation: saved.animation ?? defaults.animation,
    same,
    defaultMain: defaults.main,
    defaultFast: defaults.fast,
    defaultReason: defaults.reason,
    defaultAnimation: defaults.animation,
  };
}

function mockModels(): ModelSettings {
  const sources = {} as Record<AiSource, SourceModels>;
  for (const source of AI_SOURCES) sources[source] = sourceModels(source, mock.roleModels[source]);
  return { active: activeSourceOf(mock), sources };
}

/** Updates one source's saved entry, dropping it when nothing is left set. */
function editRoleModels(source: AiSource, edit: (entry: SavedRoleModels) => void): void {
  const entry: SavedRoleModels = { ...mock.roleModels[source] };
  edit(entry);
  for (const key of Object.keys(entry) as (keyof SavedRoleModels)[]) {
    if (entry[key] === undefined || entry[key] === false) delete entry[key];
  }
  if (Object.keys(entry).length === 0) delete mock.roleModels[source];
  else mock.roleModels[source] = entry;
}

function checkSource(source: string): AiSource {
  if (!isAiSource(source)) throw new Error(AI_SETTINGS_MOCK_TEXTS.unknownSource(source));
  return source;
}

async function mockStatus(): Promise<AiStatus> {
  const models = mockModels();
  const providers: ProviderStatus[] = [];
  for (const info of PROVIDERS) {
    const keyName = secretKeyName(info.id);
    providers.push({
      ...info,
      hasKey: await secretHas(keyName),
      // The page never sees key values, so the mock cannot show their ending.
      keyHint: null,
      keyName,
      model: isBrainProvider(info.id) ? models.sources[info.id].main : null,
    });
  }
  const hasKey = (id: KeyProvider) => providers.some((entry) => entry.id === id && entry.hasKey);
  return {
    mode: mock.mode,
    modeChosen: mock.modeChosen,
    brain: mock.brain,
    providers,
    rorov: { available: true, signedIn: false, quota: null },
    customReady: hasKey(mock.brain) && hasKey("elevenlabs"),
    localBrain: mock.localBrain,
    localModels: {
      claude: models.sources["local-claude"].main,
      codex: models.sources["local-codex"].main,
    },
  };
}

// ---------------------------------------------------------------------------------------------
// Commands (the settings commands reject with plain Thai strings; they arrive as `Error`s)

export function aiStatus(): Promise<AiStatus> {
  if (isInShell()) return invokeText<AiStatus>("ai_status");
  return mockStatus();
}

export async function aiSetMode(mode: AiMode): Promise<AiMode> {
  if (isInShell()) return invokeText<AiMode>("ai_set_mode", { mode });
  if (!isAiMode(mode)) throw new Error(AI_SETTINGS_MOCK_TEXTS.unknownMode(String(mode)));
  mock.mode = mode;
  mock.modeChosen = true;
  return mode;
}

export async function aiSetBrain(provider: BrainProvider): Promise<BrainProvider> {
  if (isInShell()) return invokeText<BrainProvider>("ai_set_brain", { provider });
  if (!isBrainProvider(provider))
    throw new Error(AI_SETTINGS_MOCK_TEXTS.notBrain(String(provider)));
  mock.brain = provider;
  return provider;
}

export async function aiGetModels(): Promise<ModelSettings> {
  if (isInShell()) return invokeText<ModelSettings>("ai_get_models");
  return mockModels();
}

/** Saves the model of one role; an empty model restores the default. */
export async function aiSetRoleModel(
  source: AiSource,
  role: ModelRole,
  model: string,
): Promise<ModelSettings> {
  if (isInShell()) return invokeText<ModelSettings>("ai_set_role_model", { source, role, model });
  checkSource(source);
  if (!isModelRole(role)) throw new Error(AI_SETTINGS_MOCK_TEXTS.unknownRole(String(role)));
  const id = model.trim();
  if (id !== "") {
    if (!isValidModelId(id)) throw new Error(AI_SETTINGS_MOCK_TEXTS.badModel);
    if (source === "rorov" && id !== DEFAULT_MODELS.rorov.main) {
      throw new Error(AI_SETTINGS_MOCK_TEXTS.rorovModelOnly);
    }
  }
  editRoleModels(source, (entry) => {
    entry[role] = id === "" ? undefined : id;
  });
  return mockModels();
}

/** Saves the reasoning effort; an empty effort restores `high`. */
export async function aiSetReasonEffort(
  source: AiSource,
  effort: ReasonEffort | "",
): Promise<ModelSettings> {
  if (isInShell()) return invokeText<ModelSettings>("ai_set_reason_effort", { source, effort });
  checkSource(source);
  const level = effort.trim();
  if (level !== "" && !isReasonEffort(level)) throw new Error(AI_SETTINGS_MOCK_TEXTS.badEffort);
  editRoleModels(source, (entry) => {
    entry.effort = level === "" ? undefined : (level as ReasonEffort);
  });
  return mockModels();
}

/** Saves whether the fast role follows the main role. */
export async function aiSetSameModel(source: AiSource, same: boolean): Promise<ModelSettings> {
  if (isInShell()) return invokeText<ModelSettings>("ai_set_same_model", { source, same });
  checkSource(source);
  editRoleModels(source, (entry) => {
    entry.same = same;
  });
  return mockModels();
}

/** Tests the saved key of a provider with a cheap request. */
export async function aiTestKey(provider: KeyProvider): Promise<KeyTestResult> {
  if (isInShell()) return invokeText<KeyTestResult>("ai_test_key", { provider });
  if (!(await secretHas(secretKeyName(provider)))) {
    return {
      ok: false,
      code: "no_key",
      message: AI_SETTINGS_MOCK_TEXTS.keyTestNoKey(providerLabel(provider)),
    };
  }
  return { ok: false, code: "browser", message: AI_SETTINGS_MOCK_TEXTS.keyTestBrowser };
}

/** Stores a provider's key under `key.<provider>`. */
export function saveProviderKey(provider: KeyProvider, value: string): Promise<void> {
  return secretSet(secretKeyName(provider), value);
}

export function deleteProviderKey(provider: KeyProvider): Promise<void> {
  return secretDelete(secretKeyName(provider));
}
