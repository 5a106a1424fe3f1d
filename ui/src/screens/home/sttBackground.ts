// The background download of the free local transcriber (Whisper): one per page, shared by the
// readiness panel, the onboarding guide and the settings. It downloads what an install of
// Whisper needs item by item, reports one percentage over all of them, honours a cancel between
// items and remembers for the rest of the session that the user cancelled it, so that it never
// starts again by itself until the page is reloaded.
import { errorText, newJobId, normalizeError } from "../../bridge";
import type { SttStatus } from "../../bridge/commands.gen";
import { sttDownloadModel } from "../../bridge/media";
import { BackendJob } from "../../flow/follow";
import { thHome } from "../../i18n/thHome";
import { batchPercent, installList, installSizeMb } from "../settings/sttRules";

export interface BackgroundDownload {
  state: "idle" | "running" | "done" | "error";
  pct: number;
  error?: string;
}

/** Below this much free space the download never starts by itself. */
export const AUTO_START_MIN_FREE_MB = 5000;

let current: BackgroundDownload = { state: "idle", pct: 0 };
let cancelRequested = false;
let userCancelled = false;
let runningJob: BackendJob | null = null;
const listeners = new Set<(state: BackgroundDownload) => void>();

function set(next: BackgroundDownload): void {
  current = next;
  for (const listener of [...listeners]) listener(next);
}

export function backgroundDownload(): BackgroundDownload {
  return current;
}

export function subscribeBackgroundDownload(
  listener: (state: BackgroundDownload) => void,
): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The size in MB of what an install of Whisper downloads on this machine. */
export function whisperInstallMb(status: SttStatus): number {
  return installSizeMb(installList(status));
}

/** Downloads the install list of the status; nothing when a download already runs. */
export async function startBackgroundDownload(status: SttStatus): Promise<void> {
  if (current.state === "running") return;
  const items = installList(status);
  const total = installSizeMb(items);
  cancelRequested = false;
  set({ state: "running", pct: 0 });
  let finished = 0;
  try {
    for (const item of items) {
      if (cancelRequested) break;
      const jobId = newJobId("sttdl");
      const job = new BackendJob(jobId, (progress) => {
        if (current.state !== "running") return;
        set({ state: "running", pct: batchPercent(finished, item.sizeMb, progress.pct, total) });
      });
      runningJob = job;
      try {
        await sttDownloadModel(item.id, jobId);
      } finally {
        job.stop();
        runningJob = null;
      }
      finished += item.sizeMb;
      set({ state: "running", pct: batchPercent(finished, 0, 0, total) });
    }
    set(cancelRequested ? { state: "idle", pct: 0 } : { state: "done", pct: 100 });
  } catch (failure) {
    if (cancelRequested || normalizeError(failure).code === "cancelled") {
      set({ state: "idle", pct: 0 });
    } else {
      set({ state: "error", pct: 0, error: errorText(failure, thHome.readiness.downloadFailed) });
    }
  }
}

/** Stops the running download after its current item and cancels that item's job. */
export function cancelBackgroundDownload(): void {
  if (current.state !== "running") return;
  cancelRequested = true;
  userCancelled = true;
  runningJob?.cancel();
}

/**
 * Starts the download by itself when nothing transcribes yet: the status is known, no engine
 * runs, Whisper is not ready, the user did not choose ElevenLabs, nothing ran or failed and the
 * user did not cancel in this session, there is something to download, and the free space is
 * unknown or at least max(5000 MB, the install size). Answers whether it started.
 */
export function autoStartBackgroundDownload(status: SttStatus | undefined): boolean {
  if (!status) return false;
  if (status.effective || status.whisperReady || status.engine === "elevenlabs") return false;
  if (current.state !== "idle" || userCancelled) return false;
  const size = whisperInstallMb(status);
  if (size <= 0) return false;
  if (status.freeMb !== null && status.freeMb < Math.max(AUTO_START_MIN_FREE_MB, size)) {
    return false;
  }
  void startBackgroundDownload(status);
  return true;
}

/** Back to a fresh page (tests). */
export function resetBackgroundDownload(): void {
  current = { state: "idle", pct: 0 };
  cancelRequested = false;
  userCancelled = false;
  runningJob = null;
  listeners.clear();
}
