// The crash-report settings commands used by the settings screen.
import { invoke, invokeText, isInShell, unsupportedError } from "../../bridge";

export interface CrashSettings {
  enabled: boolean;
  /** Reporting is on and the back end's crash state exists. */
  active: boolean;
  /** Crash files waiting to be sent at the next start. */
  pending: number;
}

/** The machine report shown before the user sends it; its fields belong to the back end. */
export type DiagnosticsReport = Record<string, unknown>;

/** The current settings, or null outside the shell or when the back end cannot answer. */
export async function crashSettings(): Promise<CrashSettings | null> {
  if (!isInShell()) return null;
  try {
    return await invoke<CrashSettings>("crash_settings");
  } catch {
    return null;
  }
}

/** Switches automatic crash reports; rejects with the back end's Thai text when saving fails. */
export async function crashSetEnabled(enabled: boolean): Promise<CrashSettings> {
  if (!isInShell()) return { enabled, active: false, pending: 0 };
  return invokeText<CrashSettings>("crash_set_enabled", { enabled });
}

export async function crashDiagnosticsPreview(): Promise<DiagnosticsReport> {
  if (!isInShell()) throw unsupportedError();
  return invokeText<DiagnosticsReport>("crash_diagnostics_preview");
}

/** Sends the diagnostics report with the user's note; answers the reference code to quote. */
export async function crashSendDiagnostics(note: string): Promise<string> {
  if (!isInShell()) throw unsupportedError();
  return invokeText<string>("crash_send_diagnostics", { note });
}
