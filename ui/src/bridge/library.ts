// The channel media library: the channel's folder made loadable, files copied into it or into
// another channel's, their thumbnails and their removal. The back end refuses any path that is
// not a file directly inside some channel's library folder, with a Thai text.
import type { LibraryItem } from "./commands.gen";
import { invoke } from "./invoke";
import { checkReply, z } from "./reply";
import type { LibraryKind } from "./shapes/library";

export type { LibraryItem as LibraryFile } from "./commands.gen";

export { KIND_EXTENSIONS, type LibraryKind } from "./shapes/library";

/** A copied file, its kind (a text to the back end) one of the library's. */
export type CheckedLibraryFile = LibraryItem & { kind: LibraryKind };

const withKind =
  (cmd: "library_add" | "library_copy") =>
  (file: LibraryItem): CheckedLibraryFile => ({
    ...file,
    kind: checkReply(cmd, z.enum(["video", "image", "audio"]), file.kind),
  });

/** Creates the channel's library folder when missing and lets the page load its files. */
export async function libraryAllow(channelId: string): Promise<void> {
  await invoke("library_allow", { channelId });
}

/** Copies a picked file into the channel's library folder. */
export function libraryAdd(channelId: string, src: string): Promise<CheckedLibraryFile> {
  return invoke("library_add", { channelId, src }).then(withKind("library_add"));
}

/** Copies a library file into another channel's library folder. */
export function libraryCopy(path: string, targetChannelId: string): Promise<CheckedLibraryFile> {
  return invoke("library_copy", { path, targetChannelId }).then(withKind("library_copy"));
}

/** The thumbnail's path (made once, kept beside the file); empty when there is none. */
export function libraryThumb(path: string): Promise<string> {
  return invoke("library_thumb", { path });
}

/** Deletes the library file and its thumbnail; false when it was already gone. */
export function libraryRemove(path: string): Promise<boolean> {
  return invoke("library_remove", { path });
}
