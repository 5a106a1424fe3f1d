// The highlight step's choice of how many segments and how long: a preset count or one typed
// in, a length preset or a custom range in seconds or minutes.
import { useState } from "react";
import { thBoard } from "../../i18n/thBoard";
import {
  HIGHLIGHT_COUNTS,
  HIGHLIGHT_PRESETS,
  checkCount,
  type HighlightLength,
} from "../../lib/board/story";
import type { HighlightScreenState } from "./useHighlightScreen";

const T = thBoard.highlights;

export function HighlightChoiceForm(props: { state: HighlightScreenState }) {
  const { choice, customCount, setCustomCount, store } = props.state;
  const lengthValue = choice.length;
  return (
    <div className="highlight-choice">
      <label className="field">
        <span className="field__label">{T.count}</span>
        <select
          className="field__input"
          value={customCount !== null ? "custom" : String(choice.count)}
          onChange={(event) => {
            const v = event.target.value;
            if (v === "custom") {
              setCustomCount(String(typeof choice.count === "number" ? choice.count : 5));
              return;
            }
            setCustomCount(null);
            store({ ...choice, count: v === "auto" ? "auto" : Number(v) });
          }}
        >
          {HIGHLIGHT_COUNTS.map((n) => (
            <option key={n} value={String(n)}>
              {T.countN(n)}
            </option>
          ))}
          {typeof choice.count === "number" &&
            !(HIGHLIGHT_COUNTS as readonly number[]).includes(choice.count) && (
              <option value={String(choice.count)}>{T.countN(choice.count)}</option>
            )}
          <option value="custom">{T.custom}</option>
          <option value="auto">{T.auto}</option>
        </select>
      </label>
      {customCount !== null && (
        <input
          className="field__input"
          aria-label={T.count}
          inputMode="numeric"
          value={customCount}
          onChange={(event) => {
            setCustomCount(event.target.value);
            const n = checkCount(event.target.value);
            if (typeof n === "number") store({ ...choice, count: n });
          }}
        />
      )}
      <label className="field">
        <span className="field__label">{T.length}</span>
        <select
          className="field__input"
          value={lengthValue}
          onChange={(event) => {
            const length = event.target.value as HighlightLength;
            if (length === "custom") {
              const from =
                choice.minSec !== undefined && choice.maxSec !== undefined
                  ? { minSec: choice.minSec, maxSec: choice.maxSec }
                  : { minSec: HIGHLIGHT_PRESETS.long.min, maxSec: HIGHLIGHT_PRESETS.long.max };
              store({ count: choice.count, length, ...from });
            } else store({ count: choice.count, length });
          }}
        >
          {(["short", "mid", "long", "xl", "custom"] as const).map((l) => (
            <option key={l} value={l}>
              {T.presets[l]}
            </option>
          ))}
        </select>
      </label>
      {choice.length === "custom" && (
        <CustomRange
          minSec={choice.minSec ?? HIGHLIGHT_PRESETS.long.min}
          maxSec={choice.maxSec ?? HIGHLIGHT_PRESETS.long.max}
          onChange={(minSec, maxSec) => store({ ...choice, minSec, maxSec })}
        />
      )}
    </div>
  );
}

/** The custom range in seconds or minutes (minutes when both ends are whole minutes). */
function CustomRange(props: {
  minSec: number;
  maxSec: number;
  onChange(a: number, b: number): void;
}) {
  const [unit, setUnit] = useState<60 | 1>(
    props.minSec % 60 === 0 && props.maxSec % 60 === 0 ? 60 : 1,
  );
  const [a, setA] = useState(String(props.minSec / unit));
  const [b, setB] = useState(String(props.maxSec / unit));
  // A blank or non-numeric end reaches the checks as "not a number".
  const read = (text: string) => (text.trim() === "" ? Number.NaN : Number(text));
  const commit = (x: string, y: string, u: number) => props.onChange(read(x) * u, read(y) * u);
  return (
    <span className="highlight-choice__custom">
      <label>
        {T.min}{" "}
        <input
          className="field__input"
          inputMode="decimal"
          value={a}
          onChange={(e) => {
            setA(e.target.value);
            commit(e.target.value, b, unit);
          }}
        />
      </label>
      <label>
        {T.max}{" "}
        <input
          className="field__input"
          inputMode="decimal"
          value={b}
          onChange={(e) => {
            setB(e.target.value);
            commit(a, e.target.value, unit);
          }}
        />
      </label>
      <select
        className="field__input"
        value={String(unit)}
        aria-label={T.seconds}
        onChange={(e) => {
          const u = Number(e.target.value) as 60 | 1;
          setUnit(u);
          commit(a, b, u);
        }}
      >
        <option value="1">{T.seconds}</option>
        <option value="60">{T.minutes}</option>
      </select>
    </span>
  );
}
