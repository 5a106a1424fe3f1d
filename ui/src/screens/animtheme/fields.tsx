// Small pieces of the animation look blocks: a block's head with its tip (the style screen's
// own), and a text field that keeps what is being typed (the stored value is trimmed when it is
// read back, so a space typed at the end must not vanish under the cursor).
import { type ReactNode, useEffect, useRef, useState } from "react";
import { Tip } from "../channel/Tip";
import { cutToLimit } from "../../lib/thai/graphemes";

/** The head of a block inside a card: its title and tip. */
export function Head(props: { title: string; tip?: ReactNode }) {
  return (
    <header className="at-head">
      <h4 className="at-head__title">{props.title}</h4>
      {props.tip ? <Tip>{props.tip}</Tip> : null}
    </header>
  );
}

/** At most `max` characters (code points, as the stored limits count them). */
const cut = (text: string, max: number) => cutToLimit(text, max);

export function TextField(props: {
  label: string;
  value: string;
  max: number;
  onChange: (value: string) => void;
  placeholder?: string;
  disabled?: boolean;
  /** Shown beside the field instead of the label (the label still names it). */
  hideLabel?: boolean;
}) {
  const [draft, setDraft] = useState(props.value);
  const editing = useRef(false);
  useEffect(() => {
    if (!editing.current) setDraft(props.value);
  }, [props.value]);
  const input = (
    <input
      className="field__input"
      value={draft}
      placeholder={props.placeholder}
      disabled={props.disabled}
      aria-label={props.hideLabel ? props.label : undefined}
      onFocus={() => (editing.current = true)}
      onBlur={() => {
        editing.current = false;
        setDraft(props.value);
      }}
      onChange={(event) => {
        const text = cut(event.target.value, props.max);
        setDraft(text);
        props.onChange(text);
      }}
    />
  );
  if (props.hideLabel) return input;
  return (
    <label className="field at-field">
      <span className="field__label">{props.label}</span>
      {input}
    </label>
  );
}
