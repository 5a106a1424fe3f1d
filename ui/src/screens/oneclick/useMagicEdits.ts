// The one-click run's writes to the project store: the run's own changes, which are background
// work and never an undo step, and the creator closing the summary it left (not one either). The
// edits themselves are the flow's (`flow/magicEdits.ts`).
import { withSummaryDismissed } from "../../flow/magicEdits";
import type { Project } from "../../lib/project/types";
import { useStore, type ProjectStore } from "../../store";
import { magicRecordOf, type MagicRecord } from "./magicRules";

/** How a run writes its changes to the project. */
export const magicRunWrites =
  (store: Pick<ProjectStore, "updateProject">) =>
  (projectId: string, change: (project: Project) => Project): void =>
    store.updateProject(projectId, change, { history: false });

export interface MagicEdits {
  /** The summary closed; `shown` is the record it was drawn from, kept if the project has none. */
  dismissSummary(shown: MagicRecord): void;
}

export function useMagicEdits(projectId: string): MagicEdits {
  const { updateProject } = useStore();
  return {
    dismissSummary: (shown) =>
      updateProject(projectId, (p) => withSummaryDismissed(p, magicRecordOf(p) ?? shown), {
        history: false,
      }),
  };
}
