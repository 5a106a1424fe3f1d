// The back end's crash reporter: reports and breadcrumbs from the page, and the settings screen's
// switch, diagnostics preview and send.
import type { CrashSettingsReply, DiagnosticsReport } from "./commands.gen";
import { invoke, invokeText } from "./invoke";

export type { DiagnosticsReport } from "./commands.gen";

export type CrashSettings = CrashSettingsReply;

/** The `report` argument of `crash_report`. */
export interface CrashReport {
  /** `error`, `unhandledrejection`, `job`, or a caller's own kind such as a render crash. */
  kind: string;
  name: string;
  message: string;
  stack?: string;
  componentStack?: string;
  route?: string;
  jobKind?: string;
  code?: string;
  reason?: string;
  detail?: string;
}

/** Hands one report over; answers true when the error collector took it. */
export function crashReport(report: CrashReport): Promise<boolean> {
  return invoke("crash_report", { report });
}

/** Adds a line to the back end's breadcrumb trail. */
export async function crashBreadcrumb(text: string): Promise<void> {
  await invoke("crash_breadcrumb", { text });
}

/** The current settings, or null when the back end cannot answer (always in a plain browser). */
export async function crashSettings(): Promise<CrashSettings | null> {
  try {
    return await invoke("crash_settings");
  } catch {
    return null;
  }
}

/** Switches automatic crash reports; rejects with the back end's Thai text when saving fails. */
export function crashSetEnabled(enabled: boolean): Promise<CrashSettings> {
  return invokeText("crash_set_enabled", { enabled });
}

/** The machine report the user sees before sending it. */
export function crashDiagnosticsPreview(): Promise<DiagnosticsReport> {
  return invokeText("crash_diagnostics_preview");
}

/** Sends the diagnostics report with the user's note; answers the reference code to quote. */
export function crashSendDiagnostics(note: string): Promise<string> {
  return invokeText("crash_send_diagnostics", { note });
}
