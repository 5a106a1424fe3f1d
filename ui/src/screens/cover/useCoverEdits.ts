// The cover panel's edit of its clip through the project store: a change of its cover, an undo
// step like any edit of the creator's, or none for what the panel stores by itself (the layout
// its preview fitted). The edit is the flow's (`flow/coverEdits.ts`). The cover designer's edits
// of the channel's own cover style follow.
import { withChannelCover, withCoverTemplates } from "../../flow/channelEdits";
import { withCoverChange } from "../../flow/coverEdits";
import type { ClipCover } from "../../lib/cover/clipCover";
import type { SavedCoverTemplate } from "../../lib/cover/saved";
import type { TitleTemplate } from "../../lib/cover/templates";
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

/**
 * The cover designer's edits of the channel: its cover style and its saved templates. A channel's
 * settings are written at once, outside any project's undo history.
 */
export interface ChannelCoverEdits {
  setCover(channelId: string, cover: TitleTemplate): void;
  setSavedTemplates(channelId: string, list: SavedCoverTemplate[]): void;
}

export function useChannelCoverEdits(): ChannelCoverEdits {
  const { updateChannel } = useStore();
  return {
    setCover: (id, cover) => updateChannel(id, (c) => withChannelCover(c, cover)),
    setSavedTemplates: (id, list) => updateChannel(id, (c) => withCoverTemplates(c, list)),
  };
}
