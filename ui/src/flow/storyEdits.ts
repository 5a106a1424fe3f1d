// The story step's edits by hand: the brief the AI proposes from (its text, its clip kind, its
// length), the stories and sizes picked among the proposals, and, for long recordings, the
// count and length of highlights asked for and the highlights picked or moved.
import { demoStoryOptions } from "../lib/board/demoStories";
import { toggleStory, toggleStoryRatio, type HighlightChoice } from "../lib/board/story";
import type { Highlight, Project, Ratio, StoryOption } from "../lib/project/types";
import { setBriefLength } from "../lib/story/storyStep";

/** The brief's clip kind: a built-in one, or `custom:<id>` with the label the channel gave it. */
export function setClipKind(project: Project, kind: string, label?: string): Project {
  return {
    ...project,
    brief: { ...project.brief, kind, ...(label ? { kindLabel: label } : {}) },
  };
}

export function clearClipKind(project: Project): Project {
  const { kind: _kind, kindLabel: _label, ...brief } = project.brief;
  return { ...project, brief };
}

/**
 * A length typed in seconds (0 while the field is empty): the brief's custom length, and the
 * length the writing follows, or "auto" for none.
 */
export const setCustomLength = (project: Project, seconds: number): Project => ({
  ...project,
  brief: { ...project.brief, lengthPreset: "custom", customLengthSec: seconds },
  override: { ...project.override, lengthSec: seconds > 0 ? seconds : "auto" },
});

/** The custom length applied in full (the beats fitted to it) once it is in range (5-600 s). */
export const settleCustomLength = (project: Project): Project =>
  project.brief.customLengthSec >= 5 && project.brief.customLengthSec <= 600
    ? setBriefLength(project, "custom", project.brief.customLengthSec)
    : project;

/** A fresh set of sample stories, for a project with no footage for the AI to read. */
export const withDemoStories = (project: Project): Project => ({
  ...project,
  storyOptions: demoStoryOptions(project.brief.ratio),
});

function editStoryOption(
  project: Project,
  optionId: string,
  change: (option: StoryOption) => StoryOption,
): Project {
  return {
    ...project,
    storyOptions: project.storyOptions.map((o) => (o.id === optionId ? change(o) : o)),
  };
}

/** A story picked (in the brief's size when it had none) or put back. */
export const toggleStoryPick = (project: Project, optionId: string): Project =>
  editStoryOption(project, optionId, (o) => toggleStory(o, project.brief.ratio));

export const toggleStorySize = (project: Project, optionId: string, ratio: Ratio): Project =>
  editStoryOption(project, optionId, (o) => toggleStoryRatio(o, ratio));

export const setHighlightChoice = (project: Project, choice: HighlightChoice): Project => ({
  ...project,
  highlightChoice: { ...choice },
});

function editHighlight(
  project: Project,
  id: string,
  change: (highlight: Highlight) => Highlight,
): Project {
  return {
    ...project,
    highlights: (project.highlights ?? []).map((h) => (h.id === id ? change(h) : h)),
  };
}

export const toggleHighlight = (project: Project, id: string): Project =>
  editHighlight(project, id, (h) => ({ ...h, selected: !h.selected }));

/** Where a highlight starts and ends, moved by hand phrase by phrase: marked as adjusted. */
export interface HighlightSpan {
  firstPhraseId: string;
  lastPhraseId: string;
  start: number;
  end: number;
}

export const moveHighlight = (project: Project, id: string, span: HighlightSpan): Project =>
  editHighlight(project, id, (h) => ({ ...h, ...span, adjusted: true }));
