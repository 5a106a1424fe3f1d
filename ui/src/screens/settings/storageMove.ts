// The move of the data folder as a small state machine: idle, a folder being planned, the
// confirmation with the plan (and the error of a failed move), the move with its progress, and
// the report.
import type { StorageMoveProgress, StorageMoveReport, StoragePlan } from "../../bridge/storage";

export type MoveState =
  | { step: "idle" }
  | { step: "planning"; folder: string }
  | { step: "confirm"; folder: string; plan: StoragePlan; error?: string }
  | { step: "moving"; folder: string; plan: StoragePlan; progress: StorageMoveProgress | null }
  | { step: "done"; report: StorageMoveReport };

/** The bar of a move: done over total bytes (files when no bytes are counted) while copying. */
export function movePercent(progress: StorageMoveProgress | null): number {
  if (!progress) return 0;
  if (progress.phase !== "copy") return 100;
  const ratio =
    progress.totalBytes > 0
      ? progress.doneBytes / progress.totalBytes
      : progress.totalFiles > 0
        ? progress.doneFiles / progress.totalFiles
        : 0;
  return Math.round(Math.min(100, Math.max(0, ratio * 100)));
}

/** Whether the dialog may close now: never while the move runs. */
export const canClose = (state: MoveState): boolean => state.step !== "moving";
