// The jobs of a voice-over clip: running ones with their progress, failed ones with their error,
// finished ones with what they did; and the board's own notice.
import type { Job } from "../../app/flow";
import { ErrorBox, JobProgressRow } from "../shared/StatusWidgets";

export function JobList({
  jobs,
  onCancel,
  onDismiss,
  retryOf,
}: {
  jobs: readonly Job[];
  onCancel(id: string): void;
  onDismiss(id: string): void;
  /** How a failed job is tried again, where the board can; none leaves only its dismissal. */
  retryOf?: (job: Job) => (() => void) | undefined;
}) {
  return (
    <div className="vo-board__jobs">
      {jobs.map((job) =>
        job.status === "running" ? (
          <JobProgressRow key={job.id} job={job} onCancel={() => onCancel(job.id)} />
        ) : job.status === "error" && job.error ? (
          <ErrorBox
            key={job.id}
            error={job.error}
            onDismiss={() => onDismiss(job.id)}
            {...withRetry(retryOf?.(job))}
          />
        ) : job.message ? (
          <p key={job.id} role="status" className="vo-board__done" data-job-kind={job.kind}>
            {job.label}: {job.message}
          </p>
        ) : null,
      )}
    </div>
  );
}

const withRetry = (retry: (() => void) | undefined) => (retry ? { onRetry: retry } : {});

/** What the board last did, as a status line; nothing without one. */
export function BoardNotice({ text }: { text: string | null }) {
  if (!text) return null;
  return (
    <p role="status" className="vo-board__notice">
      {text}
    </p>
  );
}
