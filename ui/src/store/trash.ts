// Emptying the project trash. Projects that are loaded or failed to load are always kept.
import { storeEmptyTrash, storeOpenKeptFolder, storeTrashInfo } from "../bridge/start";
import type { TrashInfo } from "./types";

/** What emptying would remove; null outside the desktop app. */
export function trashInfo(keep: string[]): Promise<TrashInfo | null> {
  return storeTrashInfo(keep);
}

export function emptyTrash(keep: string[]): Promise<TrashInfo> {
  return storeEmptyTrash(keep);
}

/** Opens a folder of the clean-up's `kept` list; the back end refuses any other path. */
export function openKeptFolder(path: string, keep: string[]): Promise<void> {
  return storeOpenKeptFolder(path, keep);
}
