// A revision asked of the AI in words, and the shown result saved as a channel style.
import { thAnim } from "../../i18n/thAnim";
import { Button } from "../../ui";
import type { AnimationDialogProps } from "./animationDialogProps";
import { MAX_STYLE_NAME } from "./animationDialogRules";
import type { AnimationDialogState } from "./useAnimationDialog";
import { limitField } from "../../lib/thai/graphemes";

const T = thAnim.dialog;

export function AnimationRevise({
  dialog,
  props,
}: {
  dialog: AnimationDialogState;
  props: AnimationDialogProps;
}) {
  const { instruction } = dialog;
  return (
    <form
      className="anim-revise"
      onSubmit={(e) => {
        e.preventDefault();
        dialog.revise();
      }}
    >
      <label className="field">
        <span className="field__label">{T.revise}</span>
        <input
          className="field__input"
          placeholder={T.revisePlaceholder}
          value={instruction}
          onChange={(e) => dialog.setInstruction(e.target.value)}
        />
      </label>
      <Button
        type="submit"
        size="sm"
        disabled={
          dialog.working ||
          !instruction.trim() ||
          !dialog.inApp ||
          !(dialog.result || props.existing) ||
          !dialog.projectDir
        }
      >
        {T.sendRevision}
      </Button>
    </form>
  );
}

export function AnimationStyleSave({
  dialog,
  props,
}: {
  dialog: AnimationDialogState;
  props: AnimationDialogProps;
}) {
  if (!dialog.result || !props.onSaveStyle) return null;
  return (
    <div className="anim-style">
      <label className="field">
        <span className="field__label">{T.styleName}</span>
        <input
          className="field__input"
          placeholder={T.styleNamePlaceholder}
          value={dialog.styleName}
          onChange={(e) =>
            dialog.setStyleName(limitField(dialog.styleName, e.target, MAX_STYLE_NAME))
          }
        />
      </label>
      <Button size="sm" disabled={dialog.working} onClick={() => void dialog.saveStyle()}>
        {T.saveStyle}
      </Button>
    </div>
  );
}
