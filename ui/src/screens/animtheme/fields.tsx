// Small pieces of the animation look blocks: a block's head with its tip, a switch, and a text
// field that keeps what is being typed (the stored value is trimmed when it is read back, so a
// space typed at the end must not vanish under the cursor).
import { Info } from "lucide-react";
import { type ReactNode, useEffect, useId, useRef, useState } from "react";
import { thAnimTheme } from "../../i18n/thAnimTheme";

export function Tip({ children }: { children: ReactNode }) {
  const id = useId();
  return (
    <span className="at-tip">
      <button
        type="button"
        className="at-tip__mark"
        aria-label={thAnimTheme.tip}
        aria-describedby={id}
      >
        <Info size={14} aria-hidden="true" />
      </button>
      <span role="tooltip" id={id} className="at-tip__body">
        {children}
      </span>
    </span>
  );
}

export function Head(props: { title: string; tip?: ReactNode; card?: boolean }) {
  const Title = props.card ? "h3" : "h4";
  return (
    <header className={props.card ? "at-head at-head--card" : "at-head"}>
      <Title className="at-head__title">{props.title}</Title>
      {props.tip ? <Tip>{props.tip}</Tip> : null}
    </header>
  );
}

export function Switch(props: {
  label: string;
  checked: boolean;
  onChange: (on: boolean) => void;
  disabled?: boolean;
}) {
  return (
    <label className="at-switch">
      <input
        type="checkbox"
        role="switch"
        checked={props.checked}
        disabled={props.disabled}
        onChange={(event) => props.onChange(event.target.checked)}
      />
      {props.label}
    </label>
  );
}

/** At most `max` characters (code points, as the stored limits count them). */
const cut = (text: string, max: number) => Array.from(text).slice(0, max).join("");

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
