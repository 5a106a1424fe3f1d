// Ten ready colours and a field for typing one. The chosen swatch is marked; a typed colour
// applies on Enter or when the field is left, and only when it reads as a colour.
import clsx from "clsx";
import { useEffect, useState } from "react";
import { COLOR_SWATCHES, parseTypedColor, sameColor } from "./colors";
import { limitField } from "../lib/thai/graphemes";

export const COLOR_TEXTS = { typed: "รหัสสี" } as const;

export function ColorSwatches({
  value,
  onChange,
  label,
}: {
  value: string;
  onChange: (color: string) => void;
  /** Names the group (and the typed field). */
  label: string;
}) {
  const [typed, setTyped] = useState(value);
  useEffect(() => setTyped(value), [value]);
  const parsed = parseTypedColor(typed);

  const apply = () => {
    // The field always ends up showing a colour in its full "#RRGGBB" form.
    if (parsed && !sameColor(parsed, value)) onChange(parsed);
    setTyped(parsed ?? value);
  };

  return (
    <div className="swatches" role="group" aria-label={label}>
      {COLOR_SWATCHES.map((swatch) => (
        <button
          key={swatch.color}
          type="button"
          className={clsx("swatch", sameColor(swatch.color, value) && "is-on")}
          style={{ background: swatch.color }}
          title={swatch.name}
          aria-label={swatch.name}
          aria-pressed={sameColor(swatch.color, value)}
          onClick={() => onChange(swatch.color)}
        />
      ))}
      <input
        className="swatch-input"
        value={typed}
        aria-label={`${label} · ${COLOR_TEXTS.typed}`}
        aria-invalid={parsed === null}
        spellCheck={false}
        // A colour code is "#" and six ASCII hex digits; longer text is never a valid colour.
        onChange={(event) => setTyped(limitField(typed, event.target, 7))}
        onBlur={apply}
        onKeyDown={(event) => {
          if (event.key === "Enter") apply();
          if (event.key === "Escape") setTyped(value);
        }}
      />
    </div>
  );
}
