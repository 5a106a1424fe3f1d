// Emptying the project trash. Projects that are loaded or failed to load are always kept.
import { invoke, isInShell } from "../bridge";
import { plainError } from "./backends";
import type { TrashInfo } from "./types";

/** What emptying would remove; null outside the desktop app. */
export async function trashInfo(keep: string[]): Promise<TrashInfo | null> {
  if (!isInShell()) return null;
  try {
    return await invoke<TrashInfo>("store_trash_info", { keep });
  } catch (error) {
    throw plainError(error);
  }
}

export async function emptyTrash(keep: string[]): Promise<TrashInfo> {
  try {
    return await invoke<TrashInfo>("store_empty_trash", { keep });
  } catch (error) {
    throw plainError(error);
  }
}
