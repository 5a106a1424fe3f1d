// How the shell reports a screen that failed to draw: a usage event and a crash report.
import { track } from "../lib/analytics/analytics";
import { reportException } from "../lib/errors/crashReports";

export function reportBoundaryError(error: unknown, componentStack: string | undefined): void {
  track("app_error", { error_code: "render_crash", area: "app" });
  reportException("boundary", error, componentStack);
}
