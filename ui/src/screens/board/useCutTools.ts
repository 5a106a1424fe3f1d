// The cut tools the storyboard works through: the flow's own (`tightness`), so a cut, a restore
// or a scene move is one re-planned store update and one step of the project's history, and the
// AI trim and smoothing are jobs of the flow's board.
import { useFlow } from "../../app/flow";
import type { CutTools } from "../../lib/cut/tools";

export function useCutTools(): CutTools {
  return useFlow().tightness;
}
