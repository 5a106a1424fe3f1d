// The cutting-level control: the five tightness levels as one choice (each with its estimated
// length when known), the chosen level's hint and estimate, and a folded group of fine tweaks
// over the level's own parameters. The channel's editing card and the storyboard both use it.
import clsx from "clsx";
import { useId, useState } from "react";
import { thProfile } from "../../../i18n/thProfile";
import { levelParams, TIGHTNESS_LEVELS, tightnessLevel } from "../../../lib/cut/levels";
import type { CutParams, LevelNumber } from "../../../lib/cut/types";
import type { Open } from "../../../lib/project/types";
import { Button } from "../../../ui";
import { Tip } from "../Tip";
import {
  mergeTweaks,
  type CutTweaks,
  TWEAK_FIELDS,
  type TweakField,
  tweakAccepted,
  tweakShown,
} from "./rules";

const T = thProfile.level;

/** What a level is expected to leave of the clip; `detail` replaces the length in the line below. */
export interface LevelEstimateText {
  level: LevelNumber;
  sec: number;
  detail?: string;
}

/** "m:ss" of a whole number of seconds. */
export function clockText(sec: number): string {
  const s = Math.max(0, Math.round(sec));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

function TweakNumber(props: {
  field: TweakField;
  value: number;
  disabled?: boolean;
  onValue: (value: number) => void;
}) {
  const { field } = props;
  // While focused the field keeps what is typed; leaving it shows the stored value again.
  const [typed, setTyped] = useState<string | null>(null);
  const shown = tweakShown(field, props.value);
  return (
    <label className="ch-field ch-tweak">
      <span className="field__label">{T.field(field.name, field.unit)}</span>
      <input
        type="number"
        className="field__input"
        min={field.min * field.scale}
        max={field.max * field.scale}
        step={field.step * field.scale}
        disabled={props.disabled}
        value={typed ?? shown}
        onFocus={() => setTyped(shown)}
        onChange={(event) => {
          setTyped(event.target.value);
          const value = tweakAccepted(field, event.target.value);
          if (value !== undefined) props.onValue(value);
        }}
        onBlur={() => setTyped(null)}
      />
    </label>
  );
}

export function CutLevelControl(props: {
  label: string;
  level: unknown;
  tweaks?: CutTweaks | Open | null;
  estimates?: readonly LevelEstimateText[];
  /** `fill` stretches the levels over the width; `wrap` lets them wrap as chips. */
  fit?: "fill" | "wrap";
  /** False where a heading beside the control already shows the label. */
  showLabel?: boolean;
  disabled?: boolean;
  onLevel: (level: LevelNumber) => void;
  onTweaks: (tweaks: CutTweaks | undefined) => void;
}) {
  const current = tightnessLevel(props.level);
  const tweaks = (props.tweaks ?? undefined) as CutTweaks | undefined;
  const hasTweaks = !!tweaks && Object.keys(tweaks).length > 0;
  const params: CutParams = levelParams(current.level, tweaks as Open | undefined);
  const name = useId();
  const estimate = props.estimates?.find((e) => e.level === current.level);
  const change = (partial: CutTweaks) =>
    props.onTweaks(mergeTweaks(current.level, tweaks, partial));

  return (
    <div className={clsx("ch-cut-level", `ch-cut-level--${props.fit ?? "fill"}`)}>
      <div role="radiogroup" aria-label={props.label} className="ch-cut-level__levels">
        {props.showLabel !== false ? (
          <span className="field__label" aria-hidden="true">
            {props.label}
          </span>
        ) : null}
        {TIGHTNESS_LEVELS.map((l) => {
          const e = props.estimates?.find((x) => x.level === l.level);
          return (
            <label key={l.level} className={clsx("ch-seg", l.level === current.level && "is-on")}>
              <input
                type="radio"
                name={name}
                checked={l.level === current.level}
                disabled={props.disabled}
                onChange={() => props.onLevel(l.level)}
              />
              <span className="ch-seg__name">{l.name}</span>
              {e ? <span className="ch-seg__note">{clockText(e.sec)}</span> : null}
            </label>
          );
        })}
      </div>
      <p className="muted ch-cut-level__hint">{current.hint}</p>
      {estimate ? (
        <p className="muted">
          {T.estimate(estimate.detail ?? clockText(estimate.sec))}
          {current.level === 5 ? T.beforeAi : ""}
        </p>
      ) : null}
      <details className="ch-cut-level__fine">
        <summary>
          {T.fine}
          {hasTweaks ? T.tweaked : ""}
        </summary>
        <div className="ch-cut-level__fields">
          {TWEAK_FIELDS.map((field) => (
            <TweakNumber
              key={field.key}
              field={field}
              value={params[field.key]}
              disabled={props.disabled}
              onValue={(value) => change({ [field.key]: value })}
            />
          ))}
          <label className="ch-field">
            <span className="field__label">
              {T.fillers} <Tip>{T.fillersTip}</Tip>
            </span>
            <select
              value={params.fillers}
              disabled={props.disabled}
              onChange={(event) => change({ fillers: event.target.value as CutParams["fillers"] })}
            >
              {(["none", "clear"] as const).map((mode) => (
                <option key={mode} value={mode}>
                  {T.fillerOptions[mode]}
                </option>
              ))}
            </select>
          </label>
          <label className="ch-field">
            <span className="field__label">{T.stutters}</span>
            <select
              value={params.stutters}
              disabled={props.disabled}
              onChange={(event) =>
                change({ stutters: event.target.value as CutParams["stutters"] })
              }
            >
              {(["off", "stutter"] as const).map((mode) => (
                <option key={mode} value={mode}>
                  {T.stutterOptions[mode]}
                </option>
              ))}
            </select>
          </label>
          <label className="ch-switch">
            <input
              type="checkbox"
              role="switch"
              checked={params.breaths}
              disabled={props.disabled}
              onChange={(event) => change({ breaths: event.target.checked })}
            />
            {T.breaths}
          </label>
          {hasTweaks ? (
            <Button size="sm" disabled={props.disabled} onClick={() => props.onTweaks(undefined)}>
              {T.useLevel(current.name)}
            </Button>
          ) : null}
        </div>
      </details>
    </div>
  );
}
