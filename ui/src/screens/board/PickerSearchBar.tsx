// The picker's search line: the typed words, the AI's search with its price, and a file of the
// creator's when the caller takes one.
import { normalizeError } from "../../bridge";
import { thPicker as T } from "../../i18n/thPicker";
import { Button } from "../../ui";
import { AiCostLine } from "../shared/AiCostLine";
import type { BrollPickerProps } from "./brollPickerProps";
import { pickLocalVideo } from "./pickLocalVideo";
import type { BrollPickerState } from "./useBrollPicker";

const AI = T.ai;

export function PickerSearchBar({
  picker,
  props,
}: {
  picker: BrollPickerState;
  props: BrollPickerProps;
}) {
  const { pickerAi, aiStage } = picker;
  const ai = props.ai;
  return (
    <form
      className="broll-picker__search"
      onSubmit={(e) => {
        e.preventDefault();
        picker.run(picker.typed || props.initialQuery, picker.filter);
      }}
    >
      <input
        className="field__input"
        aria-label={T.search}
        value={picker.typed}
        onChange={(e) => picker.setTyped(e.target.value)}
      />
      <Button type="submit" size="sm">
        {T.search}
      </Button>
      {ai && pickerAi && (
        <span className="muted broll-picker__cost">
          <AiCostLine
            costKey={`${ai.context}\n${ai.line}`}
            price={(models, active) => pickerAi.pickerAiEstimate(models, active, ai)}
            tip={pickerAi.pickerAiTip}
          />
        </span>
      )}
      {ai && (
        <Button
          size="sm"
          variant="ghost"
          disabled={aiStage !== null}
          onClick={() => void picker.askAi()}
        >
          {aiStage !== null ? AI.working : AI.button}
        </Button>
      )}
      {props.onChooseLocal && (
        <Button
          size="sm"
          variant="ghost"
          onClick={() =>
            void pickLocalVideo().then(
              (file) => file && props.onChooseLocal?.(file.path, file.probe),
              (e: unknown) => picker.setError(normalizeError(e)),
            )
          }
        >
          {T.local}
        </Button>
      )}
    </form>
  );
}
