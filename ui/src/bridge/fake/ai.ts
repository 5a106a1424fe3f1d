// AI settings and the local agents outside the shell: the settings live in the page and are
// refused with the back end's Thai texts; the machine has neither local agent installed.
import type {
  AiStatus,
  InstallMethodInfo,
  LocalSetupStatus,
  LocalToolStatus,
  ModelSettings,
  ProviderStatus,
  SourceModels,
} from "../commands.gen";
import {
  AI_SOURCES,
  DEFAULT_REASON_EFFORT,
  LOCAL_TOOL_INFO,
  PROVIDERS,
  activeSourceOf,
  isAiMode,
  isAiSource,
  isBrainProvider,
  isLocalTool,
  isModelRole,
  isReasonEffort,
  npmInstallCommand,
  providerLabel,
  secretKeyName,
  type AiMode,
  type AiSource,
  type BrainProvider,
  type KeyProvider,
  type LocalTool,
  type ModelRole,
  type ReasonEffort,
} from "../../lib/ai/catalog";
import { DEFAULT_MODELS, isValidModelId } from "../../lib/ai/models";
import { thTools } from "../../i18n/thTools";
import { hasSecret } from "./secrets";
import type { FakeAnswers } from "./table";

// The back end refuses settings with a plain Thai string; so does this stand-in.
const refuse = (text: string): never => {
  throw text;
};

interface SavedRoleModels {
  main?: string;
  fast?: string;
  reason?: string;
  animation?: string;
  effort?: ReasonEffort;
  same?: boolean;
}

interface Settings {
  mode: AiMode;
  modeChosen: boolean;
  brain: BrainProvider;
  localBrain: LocalTool;
  roleModels: Partial<Record<AiSource, SavedRoleModels>>;
}

const freshSettings = (): Settings => ({
  mode: "rorov",
  modeChosen: false,
  brain: "anthropic",
  localBrain: "claude",
  roleModels: {},
});

let settings = freshSettings();

/** Forgets the page-local AI settings (tests). */
export function resetAiSettingsMock(): void {
  settings = freshSettings();
}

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

function models(): ModelSettings {
  const sources = {} as Record<AiSource, SourceModels>;
  for (const source of AI_SOURCES)
    sources[source] = sourceModels(source, settings.roleModels[source]);
  return { active: activeSourceOf(settings), sources };
}

/** Updates one source's saved entry, dropping it when nothing is left set. */
function editRoleModels(source: AiSource, edit: (entry: SavedRoleModels) => void): void {
  const entry: SavedRoleModels = { ...settings.roleModels[source] };
  edit(entry);
  for (const key of Object.keys(entry) as (keyof SavedRoleModels)[]) {
    if (entry[key] === undefined || entry[key] === false) delete entry[key];
  }
  if (Object.keys(entry).length === 0) delete settings.roleModels[source];
  else settings.roleModels[source] = entry;
}

function checkSource(source: string): AiSource {
  return isAiSource(source) ? source : refuse(thTools.aiSettings.unknownSource(source));
}

function status(): AiStatus {
  const current = models();
  const providers: ProviderStatus[] = PROVIDERS.map((info) => {
    const keyName = secretKeyName(info.id);
    return {
      ...info,
      hasKey: hasSecret(keyName),
      // The page never sees key values, so their ending is unknown here.
      keyHint: null,
      keyName,
      model: isBrainProvider(info.id) ? current.sources[info.id].main : null,
    };
  });
  const hasKey = (id: KeyProvider) => providers.some((entry) => entry.id === id && entry.hasKey);
  return {
    mode: settings.mode,
    modeChosen: settings.modeChosen,
    brain: settings.brain,
    providers,
    rorov: { available: true, signedIn: false },
    customReady: hasKey(settings.brain) && hasKey("elevenlabs"),
    localBrain: settings.localBrain,
    localModels: {
      claude: current.sources["local-claude"].main,
      codex: current.sources["local-codex"].main,
    },
  };
}

// ---------------------------------------------------------------------------------------------
// Local agents

const INSTALL_URLS: Record<LocalTool, string> = {
  claude: `https://www.npmjs.com/package/${LOCAL_TOOL_INFO.claude.npmPackage}`,
  codex: `https://www.npmjs.com/package/${LOCAL_TOOL_INFO.codex.npmPackage}`,
};

const NODE_DOWNLOAD_URL = "https://nodejs.org/en/download";

function systemName(): string {
  const platform = typeof navigator === "undefined" ? "" : navigator.userAgent;
  if (/Windows/i.test(platform)) return "windows";
  if (/Mac OS X|Macintosh/i.test(platform)) return "macos";
  return "linux";
}

function toolStatus(tool: LocalTool): LocalToolStatus {
  return {
    installed: false,
    version: null,
    loggedIn: false,
    authMethod: null,
    path: null,
    loginCommand: LOCAL_TOOL_INFO[tool].loginCommand,
    installUrl: INSTALL_URLS[tool],
    note: thTools.localAgents.note,
  };
}

function checkTool(tool: string): LocalTool {
  return isLocalTool(tool) ? tool : refuse(thTools.localAgents.unknownTool(tool));
}

function setupStatus(tool: LocalTool): LocalSetupStatus {
  const os = systemName();
  const shell = os === "windows" ? "PowerShell" : "Terminal";
  // Only the npm method is certain on every system; the shell offers its native installers.
  const methods: InstallMethodInfo[] = [
    { method: "npm", manual: npmInstallCommand(tool), shell, needsNode: true },
  ];
  return {
    tool,
    os,
    status: toolStatus(tool),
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

export const aiAnswers: FakeAnswers = {
  ai_status: status,
  ai_set_mode({ mode }) {
    if (!isAiMode(mode)) refuse(thTools.aiSettings.unknownMode(String(mode)));
    settings.mode = mode as AiMode;
    settings.modeChosen = true;
    return settings.mode;
  },
  ai_set_brain({ provider }) {
    if (!isBrainProvider(provider)) refuse(thTools.aiSettings.notBrain(String(provider)));
    settings.brain = provider as BrainProvider;
    return settings.brain;
  },
  ai_get_models: models,
  ai_set_role_model({ source, role, model }) {
    const checked = checkSource(source);
    if (!isModelRole(role)) refuse(thTools.aiSettings.unknownRole(String(role)));
    const id = model.trim();
    if (id !== "") {
      if (!isValidModelId(id)) refuse(thTools.aiSettings.badModel);
      if (checked === "rorov" && id !== DEFAULT_MODELS.rorov.main) {
        refuse(thTools.aiSettings.rorovModelOnly);
      }
    }
    editRoleModels(checked, (entry) => {
      entry[role as ModelRole] = id === "" ? undefined : id;
    });
    return models();
  },
  ai_set_reason_effort({ source, effort }) {
    const checked = checkSource(source);
    const level = effort.trim();
    if (level !== "" && !isReasonEffort(level)) refuse(thTools.aiSettings.badEffort);
    editRoleModels(checked, (entry) => {
      entry.effort = level === "" ? undefined : (level as ReasonEffort);
    });
    return models();
  },
  ai_set_same_model({ source, same }) {
    editRoleModels(checkSource(source), (entry) => {
      entry.same = same;
    });
    return models();
  },
  ai_test_key({ provider }) {
    if (!hasSecret(secretKeyName(provider as KeyProvider))) {
      return {
        ok: false,
        code: "no_key",
        message: thTools.aiSettings.keyTestNoKey(providerLabel(provider as KeyProvider)),
      };
    }
    return { ok: false, code: "browser", message: thTools.aiSettings.keyTestBrowser };
  },
  ai_local_status: () => ({ claude: toolStatus("claude"), codex: toolStatus("codex") }),
  ai_local_test({ tool }) {
    checkTool(tool);
    return { ok: false, code: "browser", message: thTools.localAgents.test, ms: 0 };
  },
  ai_set_local_brain({ tool }) {
    settings.localBrain = checkTool(tool);
    return settings.localBrain;
  },
  ai_local_setup_status: ({ tool }) => setupStatus(checkTool(tool)),
  ai_local_open_install: () => refuse(thTools.localAgents.install),
  ai_local_open_login: () => refuse(thTools.localAgents.login),
};
