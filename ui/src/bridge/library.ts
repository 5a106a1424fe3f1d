// The channel media library: the channel's folder made loadable, files copied into it or into
// another channel's, their thumbnails and their removal. The back end refuses any path that is
// not a file directly inside some channel's library folder, with a Thai text.
import type { CommandReplies, LibraryItem } from "./commands.gen";
import { invoke } from "./invoke";
import { checked, z } from "./reply";

export type { LibraryItem as LibraryFile } from "./commands.gen";

export { KIND_EXTENSIONS, type LibraryKind } from "./shapes/library";

const libraryFileSchema = z.object({
  path: z.string().check(z.minLength(1)),
  fileName: z.string(),
  size: z.number().check(z.gte(0)),
  kind: z.enum(["video", "image", "audio"]),
}) satisfies z.ZodMiniType<LibraryItem>;

export type CheckedLibraryFile = z.infer<typeof libraryFileSchema>;

const folderSchema = z.string() satisfies z.ZodMiniType<CommandReplies["library_allow"]>;
const thumbSchema = z.string() satisfies z.ZodMiniType<CommandReplies["library_thumb"]>;
const removedSchema = z.boolean() satisfies z.ZodMiniType<CommandReplies["library_remove"]>;

/** Creates the channel's library folder when missing and lets the page load its files. */
export async function libraryAllow(channelId: string): Promise<void> {
  await invoke("library_allow", { channelId }).then(checked("library_allow", folderSchema));
}

/** Copies a picked file into the channel's library folder. */
export function libraryAdd(channelId: string, src: string): Promise<CheckedLibraryFile> {
  return invoke("library_add", { channelId, src }).then(checked("library_add", libraryFileSchema));
}

/** Copies a library file into another channel's library folder. */
export function libraryCopy(path: string, targetChannelId: string): Promise<CheckedLibraryFile> {
  return invoke("library_copy", { path, targetChannelId }).then(
    checked("library_copy", libraryFileSchema),
  );
}

/** The thumbnail's path (made once, kept beside the file); empty when there is none. */
export function libraryThumb(path: string): Promise<string> {
  return invoke("library_thumb", { path }).then(checked("library_thumb", thumbSchema));
}

/** Deletes the library file and its thumbnail; false when it was already gone. */
export function libraryRemove(path: string): Promise<boolean> {
  return invoke("library_remove", { path }).then(checked("library_remove", removedSchema));
}
