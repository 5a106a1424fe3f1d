// Page crashes and failed jobs, handed to the back end's crash reporter. Reporting never gets in
// the user's way: a crash loop costs one report, a burst at most twenty per ten minutes, and
// every failure to send is swallowed.
import { crashBreadcrumb, crashReport, isInShell, type CrashReport } from "../../bridge/start";
import { describeThrown } from "./describe";
import { failureOf } from "./failure";
import { sanitizeRoute } from "./route";
import { isJsonRecord } from "../json/record";
import { cutEndToLimit, cutToLimit } from "../thai/graphemes";

export type { CrashReport };

/** Delivers one report; its answer is true when the report went out. */
export type CrashSender = (report: CrashReport) => Promise<unknown>;

/** Job failures worth a report: the program's own faults, not the user's setup. */
export const REPORTABLE_JOB_CODES: ReadonlySet<string> = new Set([
  "internal",
  "io",
  "ffmpeg_failed",
  "ffmpeg_missing",
  "probe_failed",
  "invalid_edl",
  "invalid_request",
  "invalid_output",
  "provider_error",
]);

/** Codes whose detail (tool output, the failing edit list) helps to find the fault. */
const DETAIL_JOB_CODES: ReadonlySet<string> = new Set([
  "io",
  "ffmpeg_failed",
  "ffmpeg_missing",
  "probe_failed",
  "invalid_edl",
]);

const MAX_DETAIL_CHARS = 4000;
const MAX_BREADCRUMB_CHARS = 160;
const RATE_WINDOW_MS = 600_000;
const MAX_REPORTS_PER_WINDOW = 20;

const sendThroughShell: CrashSender = crashReport;

/** The first `count` characters, never splitting a surrogate pair. */
function firstChars(text: string, count: number): string {
  return text.length <= count ? text : cutToLimit(text, count);
}

/** Same fault, same fingerprint: numbers (ids, line offsets, counts) do not tell faults apart. */
export function crashFingerprint(report: CrashReport): string {
  const stackTop = (report.stack ?? "")
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "")
    .slice(0, 4);
  return [report.kind, report.jobKind ?? "", report.code ?? "", report.message, ...stackTop]
    .join("|")
    .replace(/\d+/g, "#");
}

export class CrashReporter {
  readonly #now: () => number;
  /** Fingerprints sent during this page load; never emptied. */
  readonly #sent = new Set<string>();
  /** Times of recent sends, oldest first. */
  #sendTimes: number[] = [];
  #route = "/";
  /** The route as last given, so that a repeated call is not taken for a change. */
  #rawRoute: string | null = null;

  constructor(now: () => number = Date.now) {
    this.#now = now;
  }

  /** The sanitised route of the current screen, added to reports that carry none. */
  get route(): string {
    return this.#route;
  }

  /** Records a route change and leaves it in the trail. */
  trackRoute(route: string): void {
    if (route === this.#rawRoute) return;
    this.#rawRoute = route;
    // Two routes may sanitise alike (one project, then another); each move still belongs in the
    // trail.
    this.#route = sanitizeRoute(route);
    this.breadcrumb(`route ${this.#route}`);
  }

  /**
   * Sends a report when allowed: inside the shell (or through the caller's own sender), once per
   * fingerprint, within the rate limit. Answers whether it was handed over.
   */
  reportCrash(report: CrashReport, send?: CrashSender): boolean {
    const admitted = this.#admit(report, send);
    if (!admitted) return false;
    void this.#deliver(admitted, send ?? sendThroughShell);
    return true;
  }

  /** Like `reportCrash`, but true only when the back end answered true. */
  async reportCrashAndWait(report: CrashReport, send?: CrashSender): Promise<boolean> {
    const admitted = this.#admit(report, send);
    if (!admitted) return false;
    return (await this.#deliver(admitted, send ?? sendThroughShell)) === true;
  }

  reportException(kind: string, thrown: unknown, componentStack?: string): boolean {
    return this.reportCrash({
      kind,
      ...describeThrown(thrown),
      ...(componentStack ? { componentStack } : {}),
    });
  }

  /** Reports a failed job when its code points at the program rather than the user's setup. */
  reportJobFailure(jobKind: string, error: unknown): boolean {
    const shown = failureOf(error);
    if (!REPORTABLE_JOB_CODES.has(shown.code)) return false;
    const report: CrashReport = {
      kind: "job",
      name: "JobError",
      message: shown.message,
      jobKind,
      code: shown.code,
    };
    if (shown.reason) report.reason = shown.reason;
    if (shown.detail && DETAIL_JOB_CODES.has(shown.code)) {
      report.detail = cutEndToLimit(shown.detail, MAX_DETAIL_CHARS);
    }
    return this.reportCrash(report);
  }

  /** Adds a line to the back end's breadcrumb trail; inside the shell only. */
  breadcrumb(text: string): void {
    if (!isInShell()) return;
    crashBreadcrumb(firstChars(text, MAX_BREADCRUMB_CHARS)).catch(() => undefined);
  }

  /** Reports uncaught errors and unhandled rejections of `target`; returns the removal. */
  watchWindowErrors(target: Window): () => void {
    const onError = (event: Event) => {
      const { error, message, filename, lineno, colno } = event as ErrorEvent;
      if (error !== undefined && error !== null) {
        this.reportException("error", error);
      } else if (message) {
        this.reportCrash({
          kind: "error",
          name: "Error",
          message,
          stack: `at ${filename}:${lineno}:${colno}`,
        });
      }
    };
    const onRejection = (event: Event) => {
      const { reason } = event as PromiseRejectionEvent;
      // A rejection carrying an error code is an expected failure (no key, cancelled, offline)
      // unless the code itself is one of the program's faults.
      const code = isJsonRecord(reason) ? reason.code : undefined;
      if (typeof code === "string" && !REPORTABLE_JOB_CODES.has(code)) return;
      this.reportException("unhandledrejection", reason);
    };
    target.addEventListener("error", onError);
    target.addEventListener("unhandledrejection", onRejection);
    return () => {
      target.removeEventListener("error", onError);
      target.removeEventListener("unhandledrejection", onRejection);
    };
  }

  #admit(report: CrashReport, send: CrashSender | undefined): CrashReport | null {
    if (!send && !isInShell()) return null;
    const fingerprint = crashFingerprint(report);
    if (this.#sent.has(fingerprint)) return null;
    const now = this.#now();
    this.#sendTimes = this.#sendTimes.filter((time) => now - time < RATE_WINDOW_MS);
    // A dropped report keeps its fingerprint unrecorded, so it can still go out later.
    if (this.#sendTimes.length >= MAX_REPORTS_PER_WINDOW) return null;
    this.#sendTimes.push(now);
    this.#sent.add(fingerprint);
    return report.route ? report : { ...report, route: this.#route };
  }

  async #deliver(report: CrashReport, send: CrashSender): Promise<unknown> {
    try {
      return await send(report);
    } catch {
      return false;
    }
  }
}

/** A page job as far as crash tracking needs it. */
export interface TrackedJob {
  id: string;
  kind: string;
  status: string;
  error?: { code?: string } | null;
}

/**
 * Leaves "job {kind} {status}" in the trail when a job appears or stops running, and reports
 * failed jobs. Fed with the whole job list after every change of the job tracker.
 */
export class JobCrashTracker {
  readonly #reporter: CrashReporter;
  #statuses = new Map<string, string>();

  constructor(reporter: CrashReporter) {
    this.#reporter = reporter;
  }

  observe(jobs: Iterable<TrackedJob>): void {
    const next = new Map<string, string>();
    for (const job of jobs) {
      const before = this.#statuses.get(job.id);
      next.set(job.id, job.status);
      const added = before === undefined;
      const stopped = before === "running" && job.status !== "running";
      if (!added && !stopped) continue;
      const failed = job.status === "error";
      const code = failed ? (job.error?.code ?? "internal") : "";
      this.#reporter.breadcrumb(`job ${job.kind} ${job.status}${failed ? ` ${code}` : ""}`);
      if (failed) this.#reporter.reportJobFailure(job.kind, job.error ?? { code });
    }
    this.#statuses = next;
  }
}
