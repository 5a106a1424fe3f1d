// The small status pieces every wizard step uses for AI and media jobs: the error box, the job
// progress row with elapsed and remaining time, the cost line, and the placeholders shown while
// the AI writes a script.
import { X } from "lucide-react";
import { useEffect, useState } from "react";
import { Link } from "react-router";
import type { Job } from "../../flow/tracker";
import { thStatus } from "../../i18n/thStatus";
import { remainingSeconds, remainingText } from "../../flow/timing";
import type { DisplayError } from "../../lib/errors/display";
import type { Tone } from "../../lib/project/types";
import "./status.css";

export const STATUS_TEXTS = thStatus;

/** Re-draws every `periodMs` while mounted; answers the current time. */
function useNow(periodMs: number, active = true): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!active) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), periodMs);
    return () => clearInterval(timer);
  }, [periodMs, active]);
  return now;
}

export const clockText = (ms: number): string => {
  const whole = Math.round(Math.max(0, ms) / 1000);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
};

export function ErrorBox({
  error,
  onRetry,
  onDismiss,
  className,
}: {
  error: DisplayError;
  onRetry?: () => void;
  onDismiss?: () => void;
  className?: string;
}) {
  return (
    <div role="alert" className={`error-box${className ? ` ${className}` : ""}`}>
      <div className="error-box__body">
        <strong className="error-box__message">{error.message}</strong>
        {error.hint && <div className="error-box__hint">{error.hint}</div>}
        {error.detail && (
          <details className="error-box__detail">
            <summary>{STATUS_TEXTS.detail}</summary>
            <pre>{error.detail}</pre>
          </details>
        )}
        {(error.link || onRetry) && (
          <div className="error-box__actions">
            {error.link && <Link to={error.link.to}>{error.link.label}</Link>}
            {onRetry && (
              <button type="button" className="btn btn-sm" onClick={onRetry}>
                {STATUS_TEXTS.retry}
              </button>
            )}
          </div>
        )}
      </div>
      {onDismiss && (
        <button
          type="button"
          className="error-box__close"
          aria-label={STATUS_TEXTS.close}
          title={STATUS_TEXTS.close}
          onClick={onDismiss}
        >
          <X size={14} aria-hidden />
        </button>
      )}
    </div>
  );
}

export function ElapsedTime({ since }: { since: number }) {
  const now = useNow(1000);
  return <span className="elapsed-time">{clockText(now - since)}</span>;
}

export function RemainingTime({ job }: { job: Job }) {
  const now = useNow(5000, job.status === "running");
  const text = job.status === "running" ? remainingText(remainingSeconds(job, now)) : null;
  if (!text) return null;
  return <span aria-label={STATUS_TEXTS.remaining(text)}> · {text}</span>;
}

export function JobProgressRow({
  job,
  onCancel,
  label,
  elapsed,
}: {
  job: Job;
  onCancel?: () => void;
  label?: string;
  elapsed?: boolean;
}) {
  const running = job.status === "running";
  const waiting = running && job.waitSince !== undefined;
  return (
    <div
      role="status"
      aria-live="polite"
      className="job-row"
      data-status={job.status}
      data-job-id={job.id}
    >
      <div className="job-row__head">
        <span className="job-row__label">{label ?? job.label}</span>
        {running && elapsed && !waiting && (
          <span aria-label={STATUS_TEXTS.elapsed}>
            {" "}
            <ElapsedTime since={job.startedAt} />
          </span>
        )}
        {waiting ? (
          <span aria-label={STATUS_TEXTS.waitingLabel} className="job-row__pct">
            {STATUS_TEXTS.waiting}
            <ElapsedTime since={job.waitSince!} />
          </span>
        ) : (
          <span className="job-row__pct">{Math.round(job.pct)}%</span>
        )}
        {running && <RemainingTime job={job} />}
        {onCancel && (
          <button type="button" className="btn btn-sm job-row__cancel" onClick={onCancel}>
            {STATUS_TEXTS.cancel}
          </button>
        )}
      </div>
      <div className={`job-row__track${waiting ? " is-waiting" : ""}`}>
        <div
          className="job-row__bar"
          style={{ width: waiting ? "30%" : `${Math.max(3, Math.min(100, job.pct))}%` }}
        />
      </div>
      {job.message && <div className="job-row__message">{job.message}</div>}
    </div>
  );
}

export function CostLine({
  text,
  stub,
  tip,
}: {
  text?: string | null;
  stub?: boolean;
  /** What the estimate counts, as the line's title. */
  tip?: string;
}) {
  if (!text && !stub) return null;
  return (
    <span className="cost-line" {...(tip ? { title: tip } : {})}>
      {text}
      {stub && <span className="pill tag--orange">{STATUS_TEXTS.stub}</span>}
    </span>
  );
}

/** What the script writer has sent so far. */
export interface ScriptProgress {
  startedAt?: number;
  streaming: boolean;
  chars: number;
  /** Beat id → text received for it. */
  beats: Readonly<Record<string, string>>;
}

export function SectionPlaceholder({
  section,
  progress,
}: {
  section: { beatId: string; tag: string; tone: Tone };
  progress: ScriptProgress;
}) {
  const text = progress.beats[section.beatId];
  return (
    <div className="section-placeholder" aria-busy="true">
      <span className={`pill tone-${section.tone}`}>{section.tag}</span>
      {text ? (
        <div className="section-placeholder__text">
          <span className="muted">{STATUS_TEXTS.writingBeat}</span> {text}
          <span className="section-placeholder__caret" aria-hidden />
        </div>
      ) : (
        <>
          <span className="muted">
            {progress.streaming ? STATUS_TEXTS.writingBeat : STATUS_TEXTS.waitingWhole}
          </span>
          <div className="section-placeholder__line" style={{ width: "90%" }} />
          <div className="section-placeholder__line" style={{ width: "64%" }} />
        </>
      )}
    </div>
  );
}

export function ScriptWritingStatus({
  progress,
  onStop,
}: {
  progress: ScriptProgress;
  onStop: () => void;
}) {
  const [since] = useState(() => progress.startedAt ?? Date.now());
  const received = Object.values(progress.beats).filter((text) => text.trim() !== "").length;
  return (
    <div role="status" className="script-writing">
      <span className="script-writing__dot" aria-hidden />
      {STATUS_TEXTS.writingScript}
      <ElapsedTime since={progress.startedAt ?? since} />
      {" · "}
      {!progress.streaming
        ? STATUS_TEXTS.localWhole
        : progress.chars > 0
          ? STATUS_TEXTS.beatsReceived(received)
          : STATUS_TEXTS.thinking}
      <button
        type="button"
        className="btn btn-sm"
        aria-label={STATUS_TEXTS.stopLabel}
        onClick={onStop}
      >
        {STATUS_TEXTS.stop}
      </button>
    </div>
  );
}
