// The storyboard's edits of its clip through the project store: one scene, every scene approved,
// the clip's own settings, its b-roll slots and any other change of the clip its panels make.
// The edits themselves are the flow's (`flow/boardEdits.ts`); this hook only binds them to the
// store with their undo labels and keys. Without a label a change is an undo step only while the
// creator's input is handled, as the store does for any change.
import {
  withAllScenesApproved,
  withBrollChanged,
  withBrollSlots,
  withClipTopUp,
  withSceneChanged,
} from "../../flow/boardEdits";
import type { BrollEntry } from "../../lib/broll/layers";
import { editClip } from "../../lib/project";
import type { Clip, DisplayScene } from "../../lib/project/types";
import type { ClipTopUp } from "../../lib/project/records";
import { useStore } from "../../store";
import { replaceSlot } from "./storyboardRules";

export interface BoardEdits {
  /** A change of the whole clip (its lines, cards, sounds). */
  changeClip(change: (clip: Clip) => Clip): void;
  setScene(id: string, change: (scene: DisplayScene) => DisplayScene): void;
  approveAll(): void;
  /** The clip's own settings, each change an undo step under its label (merged under `key`). */
  changeTopUp(
    change: (topUp: ClipTopUp | undefined) => ClipTopUp | undefined,
    label: string,
    key?: string,
  ): void;
  setSlots(next: readonly BrollEntry[]): void;
  /** The slots as `change` makes them of the current ones; with a label, an undo step of its own. */
  changeSlots(change: (slots: BrollEntry[]) => BrollEntry[], label?: string): void;
  /** One slot put in place of the slot of the same id. */
  replaceSlot(slot: BrollEntry): void;
}

export function useBoardEdits(projectId: string, clipId: string): BoardEdits {
  const store = useStore();
  const update = (
    change: (clip: Clip, footage: Parameters<typeof withBrollChanged>[1]) => Clip,
    how?: Parameters<typeof store.updateProject>[2],
  ) => store.updateProject(projectId, (p) => editClip(p, clipId, (c) => change(c, p.footage)), how);

  const changeSlots: BoardEdits["changeSlots"] = (change, label) =>
    update(
      (c, footage) => withBrollChanged(c, footage, change),
      label ? { history: true, label } : undefined,
    );

  return {
    changeClip: (change) => update(change),
    setScene: (id, change) => update((c) => withSceneChanged(c, id, change)),
    approveAll: () => update(withAllScenesApproved),
    changeTopUp: (change, label, key) =>
      update((c) => withClipTopUp(c, change), { history: true, label, ...(key ? { key } : {}) }),
    setSlots: (next) => update((c) => withBrollSlots(c, next)),
    changeSlots,
    replaceSlot: (slot) => changeSlots((slots) => replaceSlot(slots, slot)),
  };
}
