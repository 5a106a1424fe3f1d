// The one edit of a clip inside its project: the project with that clip replaced by what `change`
// makes of it, every other clip (and the project's other fields) kept as they are. An id that
// names no clip leaves the clips as they were. Every edit of a clip, in a flow or a screen's edit
// hook, goes through it, so none rebuilds the clip list by hand.
import type { Clip, Project } from "./types";

export function editClip(project: Project, clipId: string, change: (clip: Clip) => Clip): Project {
  return { ...project, clips: project.clips.map((c) => (c.id === clipId ? change(c) : c)) };
}
