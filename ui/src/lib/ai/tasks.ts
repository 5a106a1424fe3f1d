// Which model role each AI task of the page uses. Deep planning goes to the reasoning model,
// quick drafts to the fast one, everything unnamed to the main model.
import type { ModelRole } from "../../bridge/shapes/aiCatalog";
import type { ModelRequest } from "./calls";

const TASKS_BY_ROLE: Record<ModelRole, readonly string[]> = {
  reason: [
    "stories",
    "storyboard",
    "highlights",
    "trim",
    "brand-rules",
    "footage-vo",
    "script-montage",
  ],
  main: ["revise", "smooth", "clip-revise", "post-review", "dub"],
  animation: ["animation"],
  fast: [
    "script",
    "script-revise",
    "footage",
    "describe",
    "captions",
    "voiceover",
    "voiceover-annotate",
    "voiceover-polish",
    "script-parse",
    "hashtags",
    "broll-keywords",
    "broll-plan",
    "broll-check",
    "highlights-scan",
    "sfx",
    "transitions",
    "freeze-frames",
    "voice-fx",
    "music-mood",
    "keyword-popups",
    "scene-find",
    "hooks",
    "cover-title",
    "cover-style",
  ],
};

export const TASK_ROLES: ReadonlyMap<string, ModelRole> = new Map(
  (Object.entries(TASKS_BY_ROLE) as [ModelRole, readonly string[]][]).flatMap(([role, tasks]) =>
    tasks.map((task) => [task, role] as const),
  ),
);

/** The task of a prompt version: the part before "@". */
export function taskOfPrompt(promptVersion: string): string {
  const at = promptVersion.indexOf("@");
  return at === -1 ? promptVersion : promptVersion.slice(0, at);
}

/** The role of a prompt version's task; unknown tasks use `main`. */
export function roleForPrompt(promptVersion: string): ModelRole {
  return TASK_ROLES.get(taskOfPrompt(promptVersion)) ?? "main";
}

/** The request with its task's role, unless it already names one. */
export function withTaskRole(request: ModelRequest, promptVersion: string): ModelRequest {
  return request.role ? request : { ...request, role: roleForPrompt(promptVersion) };
}
