// The story step's edits of the proposals and highlights: a story or one of its sizes picked,
// a sample set in place of the AI's when there is no footage (an undo step of its own), and for
// long recordings the highlight choice, a highlight picked, or its edges moved.
import type { HighlightChoice } from "../../lib/board/story";
import { thBoard } from "../../i18n/thBoard";
import type { Ratio } from "../../lib/project/types";
import {
  moveHighlight,
  setHighlightChoice,
  toggleHighlight,
  toggleStoryPick,
  toggleStorySize,
  withDemoStories,
  type HighlightSpan,
} from "../../flow/storyEdits";
import { useStore } from "../../store";

const T = thBoard.story;

export interface StoryEdits {
  sampleStories(): void;
  toggleStory(optionId: string): void;
  toggleSize(optionId: string, ratio: Ratio): void;
  setHighlightChoice(choice: HighlightChoice): void;
  toggleHighlight(id: string): void;
  moveHighlight(id: string, span: HighlightSpan): void;
}

export function useStoryEdits(projectId: string): StoryEdits {
  const { updateProject } = useStore();
  const edit = (change: Parameters<typeof updateProject>[1]) => updateProject(projectId, change);
  return {
    sampleStories: () =>
      updateProject(projectId, withDemoStories, { history: true, label: T.newSet }),
    toggleStory: (optionId) => edit((p) => toggleStoryPick(p, optionId)),
    toggleSize: (optionId, ratio) => edit((p) => toggleStorySize(p, optionId, ratio)),
    setHighlightChoice: (choice) => edit((p) => setHighlightChoice(p, choice)),
    toggleHighlight: (id) => edit((p) => toggleHighlight(p, id)),
    moveHighlight: (id, span) => edit((p) => moveHighlight(p, id, span)),
  };
}
