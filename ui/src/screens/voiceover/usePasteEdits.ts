// The paste panel's edits of the project: the pace of the AI voice, and the pasted script taken
// over the creator's own footage, one undo step under the button's name, with its notice.
import {
  setVoiceSpeed,
  takePastedScriptOverFootage,
  type PastedScript,
} from "../../flow/scriptEdits";
import { thVoBoard as T } from "../../i18n/thVoBoard";
import { useStore } from "../../store";

export interface PasteEdits {
  setPace(speed: string): void;
  takeOverFootage(made: PastedScript): void;
}

export function usePasteEdits(projectId: string): PasteEdits {
  const { updateProject } = useStore();
  return {
    setPace: (speed) => updateProject(projectId, (p) => setVoiceSpeed(p, speed)),
    takeOverFootage: (made) =>
      updateProject(projectId, (p) => takePastedScriptOverFootage(p, made), {
        history: true,
        label: T.paste.useFootage,
        toast: true,
      }),
  };
}
