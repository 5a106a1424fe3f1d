// The hook style picker: one chip per style of the hook catalogue, "อัตโนมัติ" first, as a radio
// group whose tip lists every style with what it does. The channel's AI profile and the script
// step (for one project) both use it.
import { useId } from "react";
import { thAi } from "../../../i18n/thAi";
import { HOOK_STYLE_IDS, type HookStyleId } from "../../../lib/story/hookStyles";
import { Tip } from "../Tip";

/** A stored hook style; anything unknown (or absent) is `auto`. */
export function hookStyleValue(value: unknown): HookStyleId {
  return HOOK_STYLE_IDS.includes(value as HookStyleId) ? (value as HookStyleId) : "auto";
}

export function HookStylePicker(props: {
  label: string;
  value: unknown;
  onChange: (id: HookStyleId) => void;
  disabled?: boolean;
}) {
  const value = hookStyleValue(props.value);
  const labelId = useId();
  return (
    <div className="ch-field ch-hook-picker">
      <span className="field__label">
        <span id={labelId}>{props.label}</span>{" "}
        <Tip>
          {HOOK_STYLE_IDS.map((id) => (
            <span key={id} className="ch-tip__line">
              <strong>{thAi.hookStyles[id].label}</strong> · {thAi.hookStyles[id].tip}
            </span>
          ))}
        </Tip>
      </span>
      <div role="radiogroup" aria-labelledby={labelId} className="chips">
        {HOOK_STYLE_IDS.map((id) => (
          <button
            key={id}
            type="button"
            role="radio"
            aria-checked={id === value}
            disabled={props.disabled}
            className={`toggle-chip${id === value ? " is-on" : ""}`}
            onClick={() => id !== value && props.onChange(id)}
          >
            {thAi.hookStyles[id].label}
          </button>
        ))}
      </div>
    </div>
  );
}
