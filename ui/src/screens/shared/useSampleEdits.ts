// The sample downloads' writes into the project: what the runner puts in place (the refilled
// sample, the render, each picture) follows the files on disk, never an undo step.
import type { Project } from "../../lib/project/types";
import { useProjectStore } from "../../store";

/** One change of a sample project by the downloads, applied to the project as it is now. */
export type SampleEdit = (projectId: string, change: (project: Project) => Project) => void;

export function useSampleEdits(): SampleEdit {
  const store = useProjectStore();
  return (projectId, change) => store.updateProject(projectId, change, { history: false });
}
