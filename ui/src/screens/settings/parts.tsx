// The small pieces every settings section is made of: a row with its title, tip and controls,
// a tag, and a switch.
import clsx from "clsx";
import type { ReactNode } from "react";
import { InfoTip } from "../help/InfoTip";
import "./parts.css";

/** A row's tip: the page's info tooltip, its bubble kept inside the window. */
export function Tip({ text }: { text: string }) {
  return <InfoTip text={text} className="set-tip" />;
}

export function Tag({
  tone = "plain",
  title,
  children,
}: {
  tone?: "plain" | "green" | "amber" | "blue";
  title?: string;
  children: ReactNode;
}) {
  return (
    <span className={clsx("set-tag", `set-tag--${tone}`)} title={title}>
      {children}
    </span>
  );
}

export function SettingRow({
  title,
  tip,
  tags,
  children,
  className,
}: {
  title: ReactNode;
  tip?: string;
  tags?: ReactNode;
  children?: ReactNode;
  className?: string;
}) {
  return (
    <div className={clsx("set-row", className)}>
      <div className="set-row__head">
        <span className="set-row__title">{title}</span>
        {tip ? <Tip text={tip} /> : null}
        {tags}
      </div>
      {children ? <div className="set-row__body">{children}</div> : null}
    </div>
  );
}

export function Switch({
  label,
  checked,
  disabled,
  onChange,
}: {
  label: string;
  checked: boolean;
  disabled?: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <label className="set-switch">
      <input
        type="checkbox"
        role="switch"
        aria-label={label}
        checked={checked}
        disabled={disabled}
        onChange={(event) => onChange(event.target.checked)}
      />
      <span className="set-switch__track" aria-hidden="true" />
    </label>
  );
}
