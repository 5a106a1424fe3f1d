// Emptying the project trash. Projects that are loaded or failed to load are always kept.
import { storeEmptyTrash, storeTrashInfo } from "../bridge/start";
import type { TrashInfo } from "./types";

/** What emptying would remove; null outside the desktop app. */
export function trashInfo(keep: string[]): Promise<TrashInfo | null> {
  return storeTrashInfo(keep);
}

export function emptyTrash(keep: string[]): Promise<TrashInfo> {
  return storeEmptyTrash(keep);
}
