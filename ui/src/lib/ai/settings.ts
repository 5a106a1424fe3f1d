// The AI settings as the back end keeps them: which source answers, which model plays which
// role, and the provider keys.
import {
  secretDelete,
  secretKeyName,
  secretSet,
  type KeyProvider,
  type SourceModels,
} from "../../bridge";
import type { ModelRole } from "../../bridge/shapes/aiCatalog";

export {
  aiGetModels,
  aiSetBrain,
  aiSetMode,
  aiSetReasonEffort,
  aiSetRoleModel,
  aiSetSameModel,
  aiStatus,
  aiTestKey,
  type AiStatus,
  type KeyTestResult,
  type ModelSettings,
  type ProviderStatus,
  type SourceModels,
} from "../../bridge";

/** The model a role uses in a source's settings. */
export function roleModelOf(models: SourceModels, role: ModelRole): string {
  return models[role];
}

/** Stores a provider's key under `key.<provider>`. */
export function saveProviderKey(provider: KeyProvider, value: string): Promise<void> {
  return secretSet(secretKeyName(provider), value);
}

export function deleteProviderKey(provider: KeyProvider): Promise<void> {
  return secretDelete(secretKeyName(provider));
}
