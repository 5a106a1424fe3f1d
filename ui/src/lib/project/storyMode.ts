// Switching a project between story kinds keeps the other kind's stories aside, so switching
// back restores them.
import type { ParkedStory, Project, StoryMode } from "./types";

export const WAITING_FOR_STORY = "รอเสนอเรื่อง";

/**
 * The project in story mode `to`. `from` is the mode in force now (the project's `storyMode`
 * when set; the caller's reading of the footage otherwise).
 */
export function switchStoryMode(
  project: Project,
  to: StoryMode,
  from: StoryMode = project.storyMode ?? "speech",
): Project {
  if (to === from) return project.storyMode === to ? project : { ...project, storyMode: to };
  const parked: Partial<Record<StoryMode, ParkedStory>> = { ...project.parkedStories };
  if (project.storyOptions.length > 0 || project.clips.length > 0) {
    parked[from] = { storyOptions: project.storyOptions, clips: project.clips };
  } else {
    delete parked[from];
  }
  const back = parked[to];
  delete parked[to];
  const next: Project = {
    ...project,
    storyMode: to,
    storyOptions: back?.storyOptions ?? [],
    clips: back?.clips ?? [],
  };
  if (Object.keys(parked).length > 0) next.parkedStories = parked;
  else delete next.parkedStories;
  if (!back) {
    next.step = Math.min(project.step, 2);
    next.status = { text: WAITING_FOR_STORY, tone: "blue" };
  }
  return next;
}
