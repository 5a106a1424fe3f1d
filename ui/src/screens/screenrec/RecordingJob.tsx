// The recording job: the record button, its progress with a cancel, and the finished video.
import type { RefObject } from "react";
import { assetUrl } from "../../bridge/assets";
import { thScreenrec } from "../../i18n/thScreenrec";
import type { RecordingState } from "./useScreenRec";

const T = thScreenrec;

export function RecordingJob({
  recording,
  recordButton,
  busy,
  noBrowser,
}: {
  recording: RecordingState;
  recordButton: RefObject<HTMLButtonElement | null>;
  busy: boolean;
  noBrowser: boolean;
}) {
  const { job, real, confirmed } = recording;
  return (
    <div className="screenrec-record">
      <button
        ref={recordButton}
        type="button"
        className="btn btn-primary"
        disabled={busy || noBrowser || (real && !confirmed)}
        onClick={() => void recording.record()}
      >
        {T.record.button}
      </button>
      {job && (
        <div className="screenrec-progress" role="status">
          <span>{job.message}</span> <span>{Math.round(job.pct)}%</span>
          <span className="screenrec-progress__bar">
            <span style={{ width: `${Math.max(3, Math.min(100, job.pct))}%` }} />
          </span>
          <button type="button" className="btn btn-sm" onClick={recording.cancelJob}>
            {T.record.cancel}
          </button>
        </div>
      )}
    </div>
  );
}

export function RecordingResult({ recording }: { recording: RecordingState }) {
  const { result } = recording;
  if (!result) return null;
  return (
    <div className="screenrec-result">
      <video
        controls
        preload="metadata"
        src={assetUrl(result.video)}
        poster={result.poster ? assetUrl(result.poster) : undefined}
      />
      <div role="status">{T.record.done}</div>
      <div className="muted">
        {T.record.facts(
          result.width,
          result.height,
          result.fps,
          Math.round(result.duration * 10) / 10,
        )}
        {result.timeline.echoedWrites > 0 ? T.record.echoed(result.timeline.echoedWrites) : ""}
      </div>
    </div>
  );
}
