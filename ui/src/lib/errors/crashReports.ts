// The page's one crash reporter and its job tracker, as plain functions for screens to call.
import {
  CrashReporter,
  JobCrashTracker,
  type CrashReport,
  type CrashSender,
  type TrackedJob,
} from "./reporter";

const reporter = new CrashReporter();
const jobs = new JobCrashTracker(reporter);

export const reportCrash = (report: CrashReport, send?: CrashSender): boolean =>
  reporter.reportCrash(report, send);
export const reportCrashAndWait = (report: CrashReport, send?: CrashSender): Promise<boolean> =>
  reporter.reportCrashAndWait(report, send);
export const reportException = (kind: string, thrown: unknown, componentStack?: string): boolean =>
  reporter.reportException(kind, thrown, componentStack);
export const reportJobFailure = (jobKind: string, error: unknown): boolean =>
  reporter.reportJobFailure(jobKind, error);
export const breadcrumb = (text: string): void => reporter.breadcrumb(text);
export const watchWindowErrors = (target: Window): (() => void) =>
  reporter.watchWindowErrors(target);
/** Call on every route change with the path and query. */
export const trackRoute = (route: string): void => reporter.trackRoute(route);
/** The sanitised route that reports carry; "/" until the first route change. */
export const currentRoute = (): string => reporter.route;
/** Call with the whole job list whenever the job tracker changes. */
export const trackJobs = (list: Iterable<TrackedJob>): void => jobs.observe(list);
