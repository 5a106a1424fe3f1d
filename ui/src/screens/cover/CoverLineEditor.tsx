// One headline line's letters on the channel cover panel: font, size, colour, outline, shadow.
import type { LineStyle } from "../../lib/cover/templates";
import { thCover } from "../../i18n/thCover";
import { FontPicker, type BrandFontOption } from "../style/FontPicker";
import { sameColor } from "./rules";

const T = thCover.channel;

export function CoverLineEditor(props: {
  label: string;
  line: LineStyle;
  onChange: (line: LineStyle) => void;
  brandFonts: readonly BrandFontOption[];
  onUploadBrand?: () => void;
}) {
  const { line, onChange } = props;
  const white = sameColor(line.color, "#FFFFFF");
  return (
    <fieldset className="cover-line-editor">
      <legend>{props.label}</legend>
      <FontPicker
        label={T.font}
        value={line.font}
        weight={line.weight}
        brandFonts={props.brandFonts}
        onUploadBrand={props.onUploadBrand}
        onChange={(font, weight) => onChange({ ...line, font, weight })}
      />
      <label className="field">
        <span>
          {T.size} {line.size}
        </span>
        <input
          type="range"
          aria-label={`${T.size} ${props.label}`}
          min={3}
          max={16}
          step={0.5}
          value={line.size}
          onChange={(e) => onChange({ ...line, size: Number(e.target.value) })}
        />
      </label>
      <label className="field">
        <span>{T.textColor}</span>
        <input
          type="color"
          aria-label={`${T.textColor} ${props.label}`}
          value={line.color.toLowerCase()}
          onChange={(e) => onChange({ ...line, color: e.target.value.toUpperCase() })}
        />
      </label>
      <label className="switch">
        <input
          type="checkbox"
          checked={line.stroke !== null}
          onChange={(e) =>
            onChange({
              ...line,
              stroke: e.target.checked ? { color: white ? "#111111" : "#FFFFFF", width: 14 } : null,
            })
          }
        />{" "}
        {T.stroke}
      </label>
      {line.stroke && (
        <label className="field">
          <span>
            {T.strokeWidth} {line.stroke.width}
          </span>
          <input
            type="range"
            aria-label={`${T.strokeWidth} ${props.label}`}
            min={4}
            max={28}
            value={line.stroke.width}
            onChange={(e) =>
              onChange({ ...line, stroke: { ...line.stroke!, width: Number(e.target.value) } })
            }
          />
        </label>
      )}
      <label className="switch">
        <input
          type="checkbox"
          checked={line.shadow}
          onChange={(e) => onChange({ ...line, shadow: e.target.checked })}
        />{" "}
        {T.softShadow}
      </label>
    </fieldset>
  );
}
