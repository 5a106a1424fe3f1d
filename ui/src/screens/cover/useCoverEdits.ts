// The cover panel's edit of its clip through the project store: a change of its cover, an undo
// step like any edit of the creator's, or none for what the panel stores by itself (the layout
// its preview fitted). The edit is the flow's (`flow/coverEdits.ts`).
import { withCoverChange } from "../../flow/coverEdits";
import type { ClipCover } from "../../lib/cover/clipCover";
import { editClip } from "../../lib/project";
import { useStore } from "../../store";

export interface CoverEdits {
  setCover(change: Partial<ClipCover>, history?: boolean): void;
}

export function useCoverEdits(projectId: string, clipId: string): CoverEdits {
  const store = useStore();
  return {
    setCover: (change, history = true) =>
      store.updateProject(
        projectId,
        (p) => editClip(p, clipId, (c) => withCoverChange(c, change)),
        history ? {} : { history: false },
      ),
  };
}
