// The line under the story step's heading while its AI job runs or after it failed: the phase
// with its time and a cancel button, or the error with retry and dismiss. The proposals and the
// highlight search both show it.
import { thBoard } from "../../i18n/thBoard";
import { toDisplayError } from "../../lib/errors/display";
import { Button } from "../../ui";
import type { BoardJob } from "../board/flowAccess";
import { ElapsedTime, ErrorBox } from "../shared/StatusWidgets";

const T = thBoard.story;

/** The running job's phase with its elapsed time and cancel; a finished or failed job's result. */
export function JobLine({
  job,
  flow,
  onRetry,
}: {
  job: BoardJob | undefined;
  flow: { cancel(id: string): void; dismiss(id: string): void };
  onRetry(): void;
}) {
  if (!job) return null;
  if (job.status === "running") {
    return (
      <p role="status" className="story-step__job">
        {T.phases[job.phase] ?? job.label}{" "}
        <span className="muted">
          <ElapsedTime since={job.startedAt} />
        </span>{" "}
        <Button size="sm" onClick={() => flow.cancel(job.id)}>
          {T.cancel}
        </Button>
      </p>
    );
  }
  if (job.status === "error") {
    return (
      <ErrorBox
        className="story-step__error"
        error={toDisplayError(job.error)}
        onRetry={onRetry}
        onDismiss={() => flow.dismiss(job.id)}
      />
    );
  }
  return job.message ? <p role="status">{job.message}</p> : null;
}
