// The navigation's clip list edits its project's clips by hand: a clip renamed, a clip deleted,
// each an undo step under the name the list's menus show.
import { removeClip, renameClip } from "../../flow/projectEdits";
import { thManage } from "../../i18n/thManage";
import { useStore } from "../../store";

const C = thManage.clips;

export interface ClipListEdits {
  rename(clipId: string, title: string): void;
  remove(clipId: string): void;
}

export function useClipListEdits(projectId: string): ClipListEdits {
  const { updateProject } = useStore();
  return {
    rename: (clipId, title) =>
      updateProject(projectId, (p) => renameClip(p, clipId, title), { label: C.rename }),
    remove: (clipId) => updateProject(projectId, (p) => removeClip(p, clipId), { label: C.delete }),
  };
}
