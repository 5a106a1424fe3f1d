// The edits of a project's own name and its list of clips, made by hand from the step headers and
// the navigation's clip list.
import { editClip } from "../lib/project/clipEdit";
import type { Project } from "../lib/project/types";

export const setProjectTitle = (project: Project, title: string): Project => ({
  ...project,
  title,
});

export const renameClip = (project: Project, clipId: string, title: string): Project =>
  editClip(project, clipId, (clip) => ({ ...clip, title }));

/** The clip taken out of the project; every other clip stays in its place. */
export const removeClip = (project: Project, clipId: string): Project => ({
  ...project,
  clips: project.clips.filter((clip) => clip.id !== clipId),
});
