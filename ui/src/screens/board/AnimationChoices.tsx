// What the creator asks of the animation: their words, reference pictures, free mode (with or
// without the theme), the theme, the pattern or saved style, and continuity with the previous
// animated scene.
import { assetUrl } from "../../bridge/assets";
import { thAnim } from "../../i18n/thAnim";
import { MOTION_RECIPES, RECIPES, THEME_PRESETS } from "../../lib/animation";
import { Button } from "../../ui";
import type { AnimationDialogProps } from "./animationDialogProps";
import { MAX_GUIDANCE, MAX_PICTURES } from "./animationDialogRules";
import type { AnimationDialogState } from "./useAnimationDialog";
import { limitField } from "../../lib/thai/graphemes";

const T = thAnim.dialog;

function ReferencePictures({ dialog }: { dialog: AnimationDialogState }) {
  const { pictures } = dialog;
  return (
    <div className="anim-pictures">
      <Button
        size="sm"
        disabled={!dialog.inApp || pictures.length >= MAX_PICTURES}
        title={T.attachTip}
        onClick={() => void dialog.attach()}
      >
        {T.attach}
      </Button>
      {pictures.map((path) => (
        <span key={path} className="anim-picture">
          <img src={assetUrl(path)} alt="" />
          <button
            type="button"
            aria-label={T.removePicture}
            onClick={() => dialog.removePicture(path)}
          >
            ×
          </button>
        </span>
      ))}
      {pictures.length > 0 && !dialog.canSee && <p className="muted">{T.noVision}</p>}
    </div>
  );
}

function ThemeAndPattern({ dialog }: { dialog: AnimationDialogState }) {
  const { free, noTheme } = dialog;
  return (
    <div className="anim-selects">
      <label className="field">
        <span className="field__label">{T.theme}</span>
        <select
          className="field__input"
          value={dialog.themeId}
          disabled={free && noTheme}
          onChange={(e) => dialog.setThemeId(e.target.value)}
        >
          <option value="">{T.channelTheme(dialog.channelTheme.name)}</option>
          {THEME_PRESETS.map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}
            </option>
          ))}
        </select>
      </label>
      <label className="field">
        <span className="field__label">{T.recipe}</span>
        <select
          className="field__input"
          value={dialog.pattern}
          onChange={(e) => dialog.setPattern(e.target.value)}
        >
          <option value="">{free ? T.recipeFree : T.recipeAuto}</option>
          {dialog.savedStyles.map((s) => (
            <option key={s.id} value={`saved:${s.id}`}>
              {T.savedStyle(s.name)}
            </option>
          ))}
          {RECIPES.map((r) => (
            <option key={r.id} value={r.id}>
              {thAnim.recipes[r.id] ?? MOTION_RECIPES.find((m) => m.id === r.id)?.name ?? r.id}
            </option>
          ))}
        </select>
      </label>
    </div>
  );
}

export function AnimationChoices({
  dialog,
  props,
}: {
  dialog: AnimationDialogState;
  props: AnimationDialogProps;
}) {
  const { free } = dialog;
  return (
    <>
      <label className="field">
        <span className="field__label">{T.guidance}</span>
        <textarea
          className="field__input"
          placeholder={T.guidancePlaceholder}
          value={dialog.guidance}
          onChange={(e) => dialog.setGuidance(limitField(dialog.guidance, e.target, MAX_GUIDANCE))}
        />
      </label>
      <ReferencePictures dialog={dialog} />
      <label className="switch" title={T.freeTip}>
        <input type="checkbox" checked={free} onChange={(e) => dialog.setFree(e.target.checked)} />{" "}
        {T.free}
      </label>
      {free && (
        <label className="switch">
          <input
            type="checkbox"
            checked={dialog.noTheme}
            onChange={(e) => dialog.setNoTheme(e.target.checked)}
          />{" "}
          {T.noTheme}
        </label>
      )}
      <ThemeAndPattern dialog={dialog} />
      {props.previous && (
        <label className="switch">
          <input
            type="checkbox"
            checked={dialog.continuePrevious}
            onChange={(e) => dialog.setContinuePrevious(e.target.checked)}
          />{" "}
          {T.continuePrevious(props.previous.label)}
        </label>
      )}
    </>
  );
}
