// The edits every step makes of the project itself: its title, typed into the step header's field
// (typing merges by the store's own rule for text fields; the label names the undo step), and the
// furthest step reached, raised as a step opens (not an undo step: it follows where the creator
// went, not what they edited).
import { withRaisedStep } from "../../app/gate";
import { setProjectTitle } from "../../flow/projectEdits";
import { th } from "../../i18n/th";
import type { WizardStep } from "../../lib/project/types";
import { useStore } from "../../store";

export interface ProjectEdits {
  setTitle(title: string): void;
  /** The furthest step raised to `step` when opening it reaches further (never lowered). */
  reachStep(step: WizardStep, clipId: string | null): void;
}

export function useProjectEdits(projectId: string): ProjectEdits {
  const { updateProject } = useStore();
  return {
    setTitle: (title) =>
      updateProject(projectId, (p) => setProjectTitle(p, title), { label: th.history.titleEdit }),
    // Worked out again on the newest document, so a late effect never lowers the step.
    reachStep: (step, clipId) =>
      updateProject(projectId, (p) => withRaisedStep(p, step, clipId), { history: false }),
  };
}
