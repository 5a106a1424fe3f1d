// The small fields of the channel cover panel: a row of colour chips and a labelled switch.
import { thCover } from "../../i18n/thCover";
import { ToggleChip } from "../../ui";
import { sameColor, type ColourChoice } from "./rules";

export function Colours(props: {
  label: string;
  value: string;
  choices: readonly ColourChoice[];
  onChange: (hex: string) => void;
  /** Offers any colour beside the chips. */
  other?: boolean;
}) {
  return (
    <div className="field colour-chips" role="group" aria-label={props.label}>
      <span className="colour-chips__label">{props.label}</span>
      {props.choices.map((c) => (
        <ToggleChip
          key={c.color}
          aria-label={c.name}
          title={c.name}
          pressed={sameColor(c.color, props.value)}
          onClick={() => props.onChange(c.color.toUpperCase())}
        >
          <span className="swatch-dot" style={{ background: c.color }} /> {c.name}
        </ToggleChip>
      ))}
      {props.other && (
        <input
          type="color"
          aria-label={`${props.label} · ${thCover.channel.otherColour}`}
          title={thCover.channel.otherColour}
          value={props.value.toLowerCase()}
          onChange={(e) => props.onChange(e.target.value.toUpperCase())}
        />
      )}
    </div>
  );
}

export function CoverSwitch(props: {
  label: string;
  on: boolean;
  onChange: (on: boolean) => void;
  tip?: string | undefined;
}) {
  return (
    <label className="switch" title={props.tip}>
      <input
        type="checkbox"
        checked={props.on}
        onChange={(e) => props.onChange(e.target.checked)}
      />{" "}
      {props.label}
    </label>
  );
}
