// The scene animation dialog: what the creator wants (words, reference pictures, free mode, theme,
// pattern or saved style, continuity with the previous animated scene), the run with its stage,
// the concepts the AI offered, versions, revisions by request, tweaks made by hand without the AI,
// saving the page as a channel style, and using the result on the scene. The run lives in the
// page's store of scene animations, so closing the dialog does not stop it.
import { useEffect } from "react";
import { thAnim } from "../../i18n/thAnim";
import { animationSetup } from "../../lib/animation";
import type { AnimationJob } from "../../lib/animation/jobs";
import { Button, OverlayPanel } from "../../ui";
import { CostLine } from "../shared/StatusWidgets";
import { sceneAnimations, useSceneAnimation } from "../../app/sceneAnimations";
import type { AnimationDialogProps } from "./animationDialogProps";
import { AnimationChoices } from "./AnimationChoices";
import { AnimationPreview } from "./AnimationPreview";
import { AnimationRevise, AnimationStyleSave } from "./AnimationRevise";
import { AnimationIdeas, AnimationVersions } from "./AnimationVersions";
import { ManualTweaks } from "./ManualTweaks";
import { useAnimationDialog, type AnimationDialogState } from "./useAnimationDialog";
import "./animation.css";

export type { AnimationDialogProps } from "./animationDialogProps";

const T = thAnim.dialog;

export function AnimationDialog(props: AnimationDialogProps) {
  const job = useSceneAnimation(props.jobKey);
  const { onClose } = props;
  const close = () => {
    sceneAnimations.close(props.jobKey);
    onClose();
  };
  useEffect(() => {
    if (props.open) sceneAnimations.open(props.jobKey, props.label, props.onUse);
    // Opening takes the latest way to apply a result.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.open, props.jobKey]);
  if (!props.open) return null;
  return <DialogBody {...props} job={job} onClose={close} />;
}

/** The price of a run, a cancel while one works, and making, making again or using the result. */
function DialogFooter({
  dialog,
  props,
}: {
  dialog: AnimationDialogState;
  props: AnimationDialogProps;
}) {
  const { cost, working, result, inApp, projectDir } = dialog;
  return (
    <div className="anim-footer">
      <CostLine text={cost.text ? T.perCall(cost.text) : null} stub={cost.stub} />
      {working && <Button onClick={() => sceneAnimations.cancel(props.jobKey)}>{T.cancel}</Button>}
      {(result || props.existing) && (
        <Button
          disabled={working || !inApp || !projectDir}
          onClick={() => void dialog.generate("redo")}
        >
          {T.redo}
        </Button>
      )}
      {result ? (
        <Button
          variant="primary"
          disabled={working}
          onClick={() => {
            if (sceneAnimations.use(props.jobKey)) props.onClose();
          }}
        >
          {T.use}
        </Button>
      ) : (
        <Button
          variant="primary"
          disabled={working || !inApp || !projectDir}
          onClick={() => void dialog.generate("made")}
        >
          {T.create}
        </Button>
      )}
    </div>
  );
}

function DialogBody(props: AnimationDialogProps & { job: AnimationJob | undefined }) {
  const dialog = useAnimationDialog(props);
  const { job, currentSource, notice } = dialog;
  const cur = job?.cur ?? -1;
  return (
    <OverlayPanel
      open
      variant="modal"
      width={760}
      title={T.title}
      description={T.description(
        props.ratio,
        props.durationSec,
        dialog.themeName,
        dialog.channel?.name ?? "",
      )}
      onClose={props.onClose}
      footer={<DialogFooter dialog={dialog} props={props} />}
    >
      <div className="anim-dialog" onPaste={dialog.onPaste}>
        <p>{T.thisScene(props.line)}</p>
        <AnimationPreview dialog={dialog} props={props} />
        <AnimationChoices dialog={dialog} props={props} />
        <AnimationIdeas dialog={dialog} />
        <AnimationVersions dialog={dialog} jobKey={props.jobKey} />
        <AnimationRevise dialog={dialog} props={props} />
        {currentSource && (
          <ManualTweaks
            key={`${props.jobKey}:${cur}:${currentSource.length}`}
            source={currentSource}
            palette={animationSetup(dialog.baseRequest()).palette}
            disabled={dialog.working || !dialog.inApp || !dialog.projectDir}
            onApply={dialog.applyManual}
          />
        )}
        <AnimationStyleSave dialog={dialog} props={props} />
        {(job?.note || notice) && (
          <p className={job?.status === "error" ? "anim-note is-error" : "anim-note"} role="status">
            {[job?.note, notice].filter(Boolean).join(" · ")}
          </p>
        )}
        <p className="muted anim-tip">{T.tip}</p>
      </div>
    </OverlayPanel>
  );
}
