// The finish step's edits of its clip through the project store. The sections (the opening hook,
// intro and outro, the frame, the logo, the voice effects, the music) change the clip as the
// store does any change of the creator's, with the label the undo list shows; the panels
// (sounds, transitions, freezes, colour, pop-ups) make each change an undo step of its own,
// merged under a key while one control is dragged. The changes themselves are the flow's
// (`flow/finishEdits.ts`) and the music choice's; this hook binds them to the store.
import { useCallback } from "react";
import { editClip } from "../../lib/project";
import type { Clip } from "../../lib/project/types";
import { useStore } from "../../store";

type ClipChange = (clip: Clip) => Clip;

export interface FinishEdits {
  /** A change of the clip, under `label` when given. */
  change(change: ClipChange, label?: string): void;
  /** A change of the clip as one undo step of its own (merged with the last under `key`). */
  step(change: ClipChange, label: string, key?: string): void;
}

export function useFinishEdits(projectId: string, clipId: string): FinishEdits {
  const { updateProject } = useStore();
  const change = useCallback(
    (edit: ClipChange, label?: string) =>
      updateProject(projectId, (p) => editClip(p, clipId, edit), label ? { label } : {}),
    [updateProject, projectId, clipId],
  );
  const step = useCallback(
    (edit: ClipChange, label: string, key?: string) =>
      updateProject(projectId, (p) => editClip(p, clipId, edit), {
        history: true,
        label,
        ...(key ? { key } : {}),
      }),
    [updateProject, projectId, clipId],
  );
  return { change, step };
}
