// The render step's edits of its clip through the project store: its sizes, its own file
// settings (one undo step per clip while they are being changed) or the channel's again, and the
// AI's score of its render. The edits are the flow's (`flow/renderEdits.ts`); this hook binds
// them to the store with their undo labels and keys.
import {
  withChannelExport,
  withOwnExport,
  withPostReview,
  withRatios,
} from "../../flow/renderEdits";
import { thRender } from "../../i18n/thRender";
import type { ExportSettings } from "../../lib/output";
import { editClip } from "../../lib/project";
import type { Clip, Ratio } from "../../lib/project/types";
import { useStore } from "../../store";

const T = thRender.screen;

export interface RenderEdits {
  setRatios(next: Ratio[]): void;
  /** The clip's own file settings changed; the changes of one clip fold into one undo step. */
  changeExport(change: Partial<ExportSettings>, channelExport: unknown): void;
  backToChannelExport(): void;
  /** The score of the clip's render, kept with the clip. */
  keepReview(record: object): void;
}

export function useRenderEdits(projectId: string, clipId: string): RenderEdits {
  const { updateProject } = useStore();
  const edit = (change: (clip: Clip) => Clip, how?: Parameters<typeof updateProject>[2]) =>
    updateProject(projectId, (p) => editClip(p, clipId, change), how);
  return {
    setRatios: (next) => edit((c) => withRatios(c, next)),
    changeExport: (change, channelExport) =>
      edit((c) => withOwnExport(c, channelExport, change), {
        history: true,
        label: T.fileSettingsStep,
        key: `export:${clipId}`,
      }),
    backToChannelExport: () => edit(withChannelExport),
    keepReview: (record) => edit((c) => withPostReview(c, record)),
  };
}
