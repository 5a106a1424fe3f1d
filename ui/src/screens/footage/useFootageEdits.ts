// The footage step's edits of the project, each with its place in the undo history: the voice
// mode picked on its cards is a step of its own, while the shake analysis, the demo's pretend
// transcription and the mode stored on the way to the next step only follow along.
import {
  advanceDemoFootage,
  setFootageStab,
  setFootageStabilize,
  setStoryMode,
  type StabilizeChoice,
} from "../../flow/footageEdits";
import type { StoryMode } from "../../lib/project/types";
import { useStore } from "../../store";
import { FOOTAGE_TEXTS as T } from "./footageRules";

export interface FootageEdits {
  keepStab(itemId: string, stab: Record<string, unknown>): void;
  setStabilize(itemId: string, choice: StabilizeChoice): void;
  advanceDemo(): void;
  /** The voice mode the creator picked on the cards. */
  chooseVoiceMode(mode: StoryMode): void;
  /** The mode the step shows, stored as the project's before the stories are proposed. */
  keepVoiceMode(mode: StoryMode): void;
}

export function useFootageEdits(projectId: string): FootageEdits {
  const { updateProject } = useStore();
  return {
    keepStab: (itemId, stab) =>
      updateProject(projectId, (p) => setFootageStab(p, itemId, stab), { history: false }),
    setStabilize: (itemId, choice) =>
      updateProject(projectId, (p) => setFootageStabilize(p, itemId, choice)),
    advanceDemo: () => updateProject(projectId, advanceDemoFootage, { history: false }),
    chooseVoiceMode: (mode) =>
      updateProject(projectId, (p) => setStoryMode(p, mode), { label: T.voiceHeading }),
    keepVoiceMode: (mode) =>
      updateProject(projectId, (p) => setStoryMode(p, mode), { history: false }),
  };
}
