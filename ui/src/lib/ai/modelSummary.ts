// Rules of the model settings of one AI source: whether they are all at their defaults, and
// what a custom model entry may hold.
import type { SourceModels } from "../../bridge";
import {
  DEFAULT_REASON_EFFORT,
  type AiSource,
  type ModelRole,
} from "../../bridge/shapes/aiCatalog";
import { MODEL_CATALOG } from "./models";

/** True when every role and the effort are the built-in ones. */
export function modelsAtDefaults(models: SourceModels): boolean {
  // With `same` on the fast role follows the main one: it is at its default only when the
  // default fast model is the default main model.
  const fastAtDefault = models.same
    ? models.defaultFast === models.defaultMain
    : models.fast === models.defaultFast;
  return (
    models.reason === models.defaultReason &&
    models.main === models.defaultMain &&
    fastAtDefault &&
    (models.reasonEffort || DEFAULT_REASON_EFFORT) === DEFAULT_REASON_EFFORT &&
    models.animation === models.defaultAnimation
  );
}

/** The default model of a role in the source's settings. */
export function defaultModelOf(models: SourceModels, role: ModelRole): string {
  switch (role) {
    case "reason":
      return models.defaultReason;
    case "main":
      return models.defaultMain;
    case "fast":
      return models.defaultFast;
    case "animation":
      return models.defaultAnimation;
  }
}

/** The model a role shows: the fast role shows the main model while it follows it. */
export function shownModelOf(models: SourceModels, role: ModelRole): string {
  return role === "fast" && models.same ? models.main : models[role];
}

/** Sources where the user may name a model outside the catalogue. */
export function allowsCustomModel(source: AiSource): boolean {
  return source === "anthropic" || source === "openai" || source === "gemini";
}

export function inCatalog(source: AiSource, id: string): boolean {
  return MODEL_CATALOG[source].some((model) => model.id === id);
}
