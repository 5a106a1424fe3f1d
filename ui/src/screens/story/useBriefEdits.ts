// The brief card's edits of the project's brief: its text, its clip kind, its length. Each goes
// through the store's own rule for undo steps (typing merges, a click is a step).
import { withBriefText } from "../../lib/board/story";
import type { LengthPreset } from "../../lib/project/types";
import { setBriefLength } from "../../lib/story/storyStep";
import {
  clearClipKind,
  setClipKind,
  setCustomLength,
  settleCustomLength,
} from "../../flow/storyEdits";
import { useStore } from "../../store";

export interface BriefEdits {
  setText(text: string): void;
  setKind(kind: string, label?: string): void;
  clearKind(): void;
  setLength(preset: LengthPreset): void;
  /** The seconds typed into the custom length field. */
  typeLength(seconds: number): void;
  /** The typed length settled: the beats refitted to it. */
  settleLength(): void;
}

export function useBriefEdits(projectId: string): BriefEdits {
  const { updateProject } = useStore();
  const edit = (change: Parameters<typeof updateProject>[1]) => updateProject(projectId, change);
  return {
    setText: (text) => edit((p) => withBriefText(p, text)),
    setKind: (kind, label) => edit((p) => setClipKind(p, kind, label)),
    clearKind: () => edit(clearClipKind),
    setLength: (preset) => edit((p) => setBriefLength(p, preset)),
    typeLength: (seconds) => edit((p) => setCustomLength(p, seconds)),
    settleLength: () => edit(settleCustomLength),
  };
}
