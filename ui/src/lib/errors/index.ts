export {
  toDisplayError,
  isCancelled,
  ERROR_HINTS,
  AI_SETTINGS_LINK,
  UPDATE_LINK,
  DEFAULT_ERROR_MESSAGE,
  type DisplayError,
  type ErrorLink,
} from "./display";
export { describeThrown, type ThrownDescription } from "./describe";
export { sanitizeRoute } from "./route";
export {
  CrashReporter,
  JobCrashTracker,
  REPORTABLE_JOB_CODES,
  crashFingerprint,
  type CrashReport,
  type CrashSender,
  type TrackedJob,
} from "./reporter";
export {
  reportCrash,
  reportCrashAndWait,
  reportException,
  reportJobFailure,
  breadcrumb,
  watchWindowErrors,
  trackRoute,
  currentRoute,
  trackJobs,
} from "./crashReports";
export { useRouteTracking } from "./useRouteTracking";
export {
  crashSettings,
  crashSetEnabled,
  crashDiagnosticsPreview,
  crashSendDiagnostics,
  type CrashSettings,
  type DiagnosticsReport,
} from "./settings";
