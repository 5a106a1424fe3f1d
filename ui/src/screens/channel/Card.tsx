// The frame of a channel setting: the box a screen lays a card in (its element id for links and
// its `data-card` name), and the card's own head with its title, tag and tip.
import type { ReactNode } from "react";
import { styleCardElementId } from "../../app/channelStyleIndex";
import { Pill } from "../../ui";
import { Tip } from "./Tip";

export function CardBox({ id, children }: { id: string; children: ReactNode }) {
  return (
    <section id={styleCardElementId(id)} data-card={id} className="ch-card">
      {children}
    </section>
  );
}

export function CardHead(props: { title: string; tag?: ReactNode; tip?: ReactNode }) {
  return (
    <header className="ch-card__head">
      <h3 className="ch-card__title">{props.title}</h3>
      {props.tag ? <Pill>{props.tag}</Pill> : null}
      {props.tip ? <Tip>{props.tip}</Tip> : null}
    </header>
  );
}

/** A labelled switch (a check box with the switch role). */
export function Switch(props: {
  label: ReactNode;
  checked: boolean;
  onChange: (on: boolean) => void;
  disabled?: boolean;
  tip?: ReactNode;
  title?: string;
}) {
  return (
    <span className="ch-switch-row">
      <label className="ch-switch" title={props.title}>
        <input
          type="checkbox"
          role="switch"
          checked={props.checked}
          disabled={props.disabled}
          onChange={(event) => props.onChange(event.target.checked)}
        />
        {props.label}
      </label>
      {props.tip ? <Tip>{props.tip}</Tip> : null}
    </span>
  );
}

/** A choice of a few values shown side by side (a radio group of chips). */
export function Segmented<V extends string | number>(props: {
  label: string;
  options: readonly { value: V; label: string; title?: string }[];
  value: V;
  onChange: (value: V) => void;
  tip?: ReactNode;
}) {
  return (
    <div className="ch-field">
      <span className="field__label">
        {props.label} {props.tip ? <Tip>{props.tip}</Tip> : null}
      </span>
      <div role="radiogroup" aria-label={props.label} className="chips">
        {props.options.map((o) => (
          <button
            key={String(o.value)}
            type="button"
            role="radio"
            aria-checked={o.value === props.value}
            title={o.title}
            className={`toggle-chip${o.value === props.value ? " is-on" : ""}`}
            onClick={() => o.value !== props.value && props.onChange(o.value)}
          >
            {o.label}
          </button>
        ))}
      </div>
    </div>
  );
}
