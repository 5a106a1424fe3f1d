// What the picker says above its grid: catalogues refused for their key, the AI's stage and
// answer, the error of the last search or download, and the catalogues' credits.
import { thPicker as T } from "../../i18n/thPicker";
import { attributions, unlinkedSources } from "../../lib/visuals/picker";
import { Button } from "../../ui";
import { sourceErrorTexts, sourceLabel } from "./brollPickerRules";
import type { BrollPickerProps } from "./brollPickerProps";
import type { BrollPickerState } from "./useBrollPicker";

const AI = T.ai;

export function PickerNotes({
  picker,
  props,
}: {
  picker: BrollPickerState;
  props: BrollPickerProps;
}) {
  const { shown, aiView, error, aiStage } = picker;
  const sourceErrors = sourceErrorTexts(shown, picker.aiErrors);
  return (
    <>
      {sourceErrors.length > 0 && !error && (
        <div className="broll-picker__errors" role="note">
          {sourceErrors.map((text) => (
            <p key={text}>{text}</p>
          ))}
          <p className="muted">{T.keyHint}</p>
        </div>
      )}
      {aiStage !== null && (
        <p className="muted" role="status">
          {aiStage}
        </p>
      )}
      {aiView && (
        <div className="broll-picker__ai" role="status">
          <p>
            {aiView.line}
            {aiView.modeText && <span title={aiView.modeTitle}>{aiView.modeText}</span>}
          </p>
          {aiView.note && <p className="muted">{aiView.note}</p>}
          <Button size="sm" variant="ghost" onClick={picker.hideAi}>
            {AI.backToSearch}
          </Button>
        </div>
      )}
      {error && (
        <p className="broll-picker__error" role="alert">
          {error.message}
          {error.code === "no_key" && (
            <>
              {" "}
              {props.onOpenSettings ? (
                <button type="button" className="link" onClick={props.onOpenSettings}>
                  {T.toSettings}
                </button>
              ) : (
                T.toSettings
              )}
              {T.orLocal}
            </>
          )}
        </p>
      )}
      {shown && (
        <p className="broll-picker__credits muted">
          {attributions(shown.batches).map((a) =>
            a.url ? (
              <button
                key={a.text}
                type="button"
                className="link"
                onClick={() => props.onOpenLink?.(a.url)}
              >
                {a.text}
              </button>
            ) : (
              <span key={a.text}>{a.text} </span>
            ),
          )}
          {aiView &&
            unlinkedSources(
              shown.batches,
              aiView.hits.map((hit) => hit.result.provider),
            ).map((source) => <span key={source}>{AI.from(sourceLabel(source))} </span>)}
        </p>
      )}
    </>
  );
}
