// The animation dialog's preview: the shown version (or the scene's own animation) playing, the
// run's stage and bar while it works, or what to do first.
import { assetUrl } from "../../bridge/assets";
import { thAnim } from "../../i18n/thAnim";
import type { AnimationDialogProps } from "./animationDialogProps";
import type { AnimationDialogState } from "./useAnimationDialog";

const T = thAnim.dialog;

export function AnimationPreview({
  dialog,
  props,
}: {
  dialog: AnimationDialogState;
  props: AnimationDialogProps;
}) {
  const { job, working } = dialog;
  const videoPath = dialog.result?.video.path ?? props.existing?.path;
  const previewWidth = props.ratio === "16:9" ? 360 : 220;
  return (
    <>
      <div className="anim-preview" style={{ width: previewWidth }}>
        {videoPath && !working ? (
          <video
            key={videoPath}
            src={assetUrl(videoPath)}
            muted
            loop
            autoPlay
            playsInline
            width={previewWidth}
          />
        ) : working && job ? (
          <div role="status">
            <p>{job.stage.text || T.working}</p>
            <div className="anim-bar">
              <i style={{ width: `${Math.max(4, job.stage.pct)}%` }} />
            </div>
          </div>
        ) : job?.status === "error" ? (
          <p className="muted">{T.noAnimation}</p>
        ) : (
          <p className="muted">{T.hint}</p>
        )}
      </div>
      {!dialog.inApp && <p className="muted">{T.onlyInApp}</p>}
    </>
  );
}
