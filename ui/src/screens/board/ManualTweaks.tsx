// The animation page's texts, colours and speed changed by hand, rendered again without the AI.
import { useMemo, useState } from "react";
import { thAnim } from "../../i18n/thAnim";
import {
  applyTexts,
  editableTexts,
  extractTweaks,
  TWEAK_COLOUR_LABELS,
  TWEAK_COLOURS,
  type TweakColour,
  withTweaks,
} from "../../lib/animation";
import { Button } from "../../ui";
import { limitField } from "../../lib/thai/graphemes";

const T = thAnim.dialog;

/** The page's texts, colours and speed, changed by hand and rendered again without the AI. */
export function ManualTweaks(props: {
  source: string;
  palette: { accent: string; highlight: string; bg: string; fg: string };
  disabled: boolean;
  onApply(fragment: string): void;
}) {
  const slots = useMemo(() => editableTexts(props.source), [props.source]);
  const initial = useMemo(() => extractTweaks(props.source).value, [props.source]);
  const [texts, setTexts] = useState<Record<string, string>>(() =>
    Object.fromEntries(slots.map((s) => [s.key, s.text])),
  );
  const [colours, setColours] = useState<Partial<Record<TweakColour, string>>>(
    () => initial.colors ?? {},
  );
  const [speed, setSpeed] = useState(initial.speed ?? 1);
  return (
    <details className="anim-manual">
      <summary>{T.manual}</summary>
      {slots.map((slot) => (
        <label key={slot.key} className="field">
          <span className="field__label">{slot.key}</span>
          <input
            className="field__input"
            value={texts[slot.key] ?? ""}
            onChange={(e) =>
              setTexts((t) => ({
                ...t,
                [slot.key]: limitField(texts[slot.key] ?? "", e.target, 200),
              }))
            }
          />
        </label>
      ))}
      <div className="anim-colours">
        {TWEAK_COLOURS.map((role) => (
          <span key={role} className="anim-colour">
            <label>
              {TWEAK_COLOUR_LABELS[role]}{" "}
              <input
                type="color"
                value={(colours[role] ?? props.palette[role]).slice(0, 7)}
                onChange={(e) =>
                  setColours((c) => ({ ...c, [role]: e.target.value.toUpperCase() }))
                }
              />
            </label>
            {colours[role] && (
              <button
                type="button"
                className="link"
                onClick={() =>
                  setColours((c) => {
                    const next = { ...c };
                    delete next[role];
                    return next;
                  })
                }
              >
                {T.resetColour}
              </button>
            )}
          </span>
        ))}
      </div>
      <label className="field">
        <span className="field__label">
          {T.speed} {speed.toFixed(1)}×
        </span>
        <input
          type="range"
          min={0.5}
          max={2}
          step={0.1}
          value={speed}
          onChange={(e) => setSpeed(Number(e.target.value))}
        />
      </label>
      <Button
        size="sm"
        disabled={props.disabled}
        onClick={() =>
          props.onApply(withTweaks(applyTexts(props.source, texts), { colors: colours, speed }))
        }
      >
        {T.applyManual}
      </Button>
    </details>
  );
}
