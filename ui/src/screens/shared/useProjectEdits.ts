// The edits every step header makes of the project itself: its title, typed into the field.
// Typing merges by the store's own rule for text fields; the label names the undo step.
import { setProjectTitle } from "../../flow/projectEdits";
import { th } from "../../i18n/th";
import { useStore } from "../../store";

export interface ProjectEdits {
  setTitle(title: string): void;
}

export function useProjectEdits(projectId: string): ProjectEdits {
  const { updateProject } = useStore();
  return {
    setTitle: (title) =>
      updateProject(projectId, (p) => setProjectTitle(p, title), { label: th.history.titleEdit }),
  };
}
