// A chip picker: the suggestions and the chosen values as toggles, and an add chip that opens a
// small field adding its text on Enter or when left (Escape closes it without adding).
import { useId, useRef, useState } from "react";
import { thProfile } from "../../../i18n/thProfile";
import { ToggleChip } from "../../../ui";
import { addChip, chipOptions, toggleChip } from "./rules";

export function ChipPicker(props: {
  label: string;
  suggestions: readonly string[];
  value: readonly string[];
  onChange: (value: string[]) => void;
}) {
  const [adding, setAdding] = useState(false);
  const [text, setText] = useState("");
  const labelId = useId();
  // Set once the field is closed, so that the blur of its removal adds nothing more.
  const closed = useRef(false);
  const close = (add: boolean) => {
    if (closed.current) return;
    closed.current = true;
    if (add) {
      const next = addChip(props.value, text);
      if (next.length !== props.value.length) props.onChange(next);
    }
    setText("");
    setAdding(false);
  };
  return (
    <div className="ch-field">
      <span id={labelId} className="field__label">
        {props.label}
      </span>
      <div className="chips" role="group" aria-labelledby={labelId}>
        {chipOptions(props.suggestions, props.value).map((chip) => (
          <ToggleChip
            key={chip}
            pressed={props.value.includes(chip)}
            onClick={() => props.onChange(toggleChip(props.value, chip))}
          >
            {chip}
          </ToggleChip>
        ))}
        {adding ? (
          <input
            autoFocus
            className="field__input ch-chip-input"
            aria-label={props.label}
            placeholder={thProfile.chips.placeholder}
            value={text}
            onChange={(event) => setText(event.target.value)}
            onBlur={() => close(true)}
            onKeyDown={(event) => {
              if (event.key === "Enter") {
                event.preventDefault();
                close(true);
              } else if (event.key === "Escape") {
                event.preventDefault();
                close(false);
              }
            }}
          />
        ) : (
          <button
            type="button"
            className="toggle-chip ch-chip-add"
            onClick={() => {
              closed.current = false;
              setAdding(true);
            }}
          >
            {thProfile.chips.add}
          </button>
        )}
      </div>
    </div>
  );
}
