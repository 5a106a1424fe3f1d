// The library screens' edits of a channel's library: an added file, an entry renamed, tagged or
// given its thumbnail, entries removed, and copies put into another channel's library. Entries the
// page cannot read stay as they are stored (`libraryRules.ts`).
import { useStore } from "../../store";
import { type LibraryEntry, patchEntry, withLibrary, withoutEntries } from "./libraryRules";

export interface LibraryEdits {
  /** Entries put at the end of the channel's library (a file added, copies from another). */
  append(channelId: string, entries: readonly LibraryEntry[]): void;
  patch(channelId: string, entryId: string, patch: Partial<LibraryEntry>): void;
  remove(channelId: string, entryIds: ReadonlySet<string>): void;
}

export function useLibraryEdits(): LibraryEdits {
  const { updateChannel } = useStore();
  return {
    append: (id, entries) => updateChannel(id, (c) => withLibrary(c, (l) => [...l, ...entries])),
    patch: (id, entryId, patch) =>
      updateChannel(id, (c) => withLibrary(c, patchEntry(entryId, patch))),
    remove: (id, entryIds) => updateChannel(id, (c) => withLibrary(c, withoutEntries(entryIds))),
  };
}
