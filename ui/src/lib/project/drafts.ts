// A new project stays a draft until anything is typed, imported or generated; untouched drafts
// are thrown away instead of piling up as empty projects.
import { NEW_PROJECT_TITLE } from "./defaults";
import type { Project } from "./types";

const blank = (text: unknown) => typeof text !== "string" || text.trim() === "";

export function isEmptyDraft(project: Project): boolean {
  return (
    project.draft === true &&
    project.title === NEW_PROJECT_TITLE &&
    blank(project.brief?.topic) &&
    blank(project.brief?.note) &&
    blank(project.pastedScript) &&
    project.script.every((line) => blank(line.text)) &&
    project.footage.length === 0 &&
    project.storyOptions.length === 0 &&
    project.clips.length === 0 &&
    (project.highlights?.length ?? 0) === 0 &&
    Object.keys(project.parkedStories ?? {}).length === 0
  );
}

/** Without the draft flag. */
export function dropDraft(project: Project): Project {
  if (project.draft === undefined) return project;
  const { draft: _draft, ...rest } = project;
  return rest as Project;
}

/** Drops the draft flag once the project is no longer an empty draft. */
export function settleDraft(project: Project): Project {
  return project.draft !== undefined && !isEmptyDraft(project) ? dropDraft(project) : project;
}
