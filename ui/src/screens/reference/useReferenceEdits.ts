// The reference card's edits of a channel's reference clips: an entry added, replaced by its
// analysis or removed, and the chosen references' suggestions applied to the channel. Whatever
// else is stored beside the readable entries stays (`referenceRules.ts`).
import { useStore } from "../../store";
import { applyReferences, type ReferenceEntry, withReferences } from "./referenceRules";

export interface ReferenceEdits {
  add(entry: ReferenceEntry): void;
  /** The entry of that id replaced (its analysis came, its name changed). */
  update(entry: ReferenceEntry): void;
  remove(entryId: string): void;
  apply(chosen: readonly unknown[]): void;
}

export function useReferenceEdits(channelId: string): ReferenceEdits {
  const { updateChannel } = useStore();
  const edit = (change: (list: ReferenceEntry[]) => ReferenceEntry[]) =>
    updateChannel(channelId, (c) => withReferences(c, change));
  return {
    add: (entry) => edit((list) => [...list, entry]),
    update: (entry) => edit((list) => list.map((e) => (e.id === entry.id ? entry : e))),
    remove: (entryId) => edit((list) => list.filter((e) => e.id !== entryId)),
    apply: (chosen) => updateChannel(channelId, (c) => applyReferences(c, chosen)),
  };
}
