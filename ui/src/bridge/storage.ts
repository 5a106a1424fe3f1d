// Where the program keeps its projects: the current data folder, the dry run and the move of it
// to another folder (with its progress events), and the projects folder in the file manager.
// These commands reject with plain Thai strings, which arrive as ordinary `Error`s. Only the
// settings screen calls them: import from this file, not the bridge's index.
import type { StorageInfo, StorageMoveReport, StoragePlan } from "./commands.gen";
import { listen, type Unlisten } from "./events";
import { invokeText } from "./invoke";
import { z } from "./reply";

export type { StorageMoveReport, StoragePlan } from "./commands.gen";

/** The data folder; `preview` is set by the fake back end: a sample answer, not this machine's. */
export type StorageFolder = StorageInfo & { preview?: boolean };

export function storageInfo(): Promise<StorageFolder> {
  return invokeText("storage_info");
}

/** A dry run of moving the data folder to `folder`; nothing changes. */
export function storagePlan(folder: string): Promise<StoragePlan> {
  return invokeText("storage_plan", { folder });
}

/** Moves every project to `folder`; a failure leaves them all where they were. */
export function storageMove(folder: string): Promise<StorageMoveReport> {
  return invokeText("storage_move", { folder });
}

export async function systemOpenProjectsDir(): Promise<void> {
  await invokeText("system_open_projects_dir");
}

export const STORAGE_MOVE_EVENT = "storage-move-progress";

const moveProgressSchema = z.looseObject({
  /** `copy`, `finish`, then the clean-up phase. */
  phase: z.string(),
  doneBytes: z.number(),
  totalBytes: z.number(),
  doneFiles: z.number(),
  totalFiles: z.number(),
});
export type StorageMoveProgress = z.infer<typeof moveProgressSchema>;

/**
 * Follows a move; settles once the subscription stands, so a move started after it misses no
 * event. Payloads of another shape are dropped.
 */
export function listenStorageMoveProgress(
  handler: (progress: StorageMoveProgress) => void,
): Promise<Unlisten> {
  return listen<unknown>(STORAGE_MOVE_EVENT, ({ payload }) => {
    const progress = moveProgressSchema.safeParse(payload);
    if (progress.success) handler(progress.data);
  });
}
