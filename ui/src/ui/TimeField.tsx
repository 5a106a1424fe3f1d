// A field for a time in seconds. Typing is free ("1:05,5", "12 วิ"); Enter or leaving the field
// applies, Escape restores. ArrowUp/ArrowDown step (by 1 s with Shift); the step buttons repeat
// while held. Values are clamped to the range and kept to a tenth of a second.
import { Minus, Plus } from "lucide-react";
import { type ReactNode, useEffect, useRef, useState } from "react";
import { clampTime, formatTimeField, parseTimeField } from "./timeText";

export const TIME_FIELD_TEXTS = {
  slider: " (เลื่อน)",
  usePlayer: "ใช้ตำแหน่งที่เล่นอยู่",
  less: "ลด",
  more: "เพิ่ม",
} as const;

/** A held step button repeats after this long, then at every `REPEAT_EVERY_MS`. */
export const REPEAT_AFTER_MS = 400;
export const REPEAT_EVERY_MS = 70;

export interface TimeFieldProps {
  label: string;
  value: number;
  onChange: (seconds: number) => void;
  min?: number;
  max?: number;
  step?: number;
  slider?: boolean;
  /** The player's position; when given, a button applies it. */
  playerTime?: number | null;
}

export function TimeField({
  label,
  value,
  onChange,
  min = 0,
  max = Number.POSITIVE_INFINITY,
  step = 0.1,
  slider = false,
  playerTime,
}: TimeFieldProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const latest = useRef(value);
  latest.current = value;
  const repeat = useRef<{
    timeout?: ReturnType<typeof setTimeout>;
    every?: ReturnType<typeof setInterval>;
  }>({});

  const set = (seconds: number) => {
    const next = clampTime(seconds, min, max);
    latest.current = next;
    if (next !== value) onChange(next);
  };
  const nudge = (by: number) => set(latest.current + by);

  const stopRepeat = () => {
    clearTimeout(repeat.current.timeout);
    clearInterval(repeat.current.every);
    repeat.current = {};
  };
  useEffect(() => stopRepeat, []);

  const startRepeat = (by: number) => {
    stopRepeat();
    nudge(by);
    repeat.current.timeout = setTimeout(() => {
      repeat.current.every = setInterval(() => nudge(by), REPEAT_EVERY_MS);
    }, REPEAT_AFTER_MS);
  };

  const apply = () => {
    if (draft === null) return;
    const parsed = parseTimeField(draft);
    if (parsed !== null) set(parsed);
    setDraft(null);
  };

  const stepButton = (by: number, text: string, icon: ReactNode) => (
    <button
      type="button"
      className="btn btn-ghost btn-sm time-field__step"
      aria-label={`${label} · ${text}`}
      title={text}
      onPointerDown={(event) => {
        if (event.button !== 0) return;
        event.preventDefault();
        startRepeat(by);
      }}
      onPointerUp={stopRepeat}
      onPointerLeave={stopRepeat}
      onPointerCancel={stopRepeat}
      onClick={(event) => {
        // Pointer presses already stepped; this is the keyboard's press.
        if (event.detail === 0) nudge(by);
      }}
    >
      {icon}
    </button>
  );

  const finiteMax = Number.isFinite(max);
  return (
    <div className="time-field">
      {stepButton(-step, TIME_FIELD_TEXTS.less, <Minus size={14} aria-hidden="true" />)}
      <input
        className="time-field__input"
        inputMode="decimal"
        aria-label={label}
        value={draft ?? formatTimeField(value)}
        onFocus={(event) => event.target.select()}
        onChange={(event) => setDraft(event.target.value)}
        onBlur={apply}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            apply();
          } else if (event.key === "Escape" && draft !== null) {
            event.preventDefault();
            event.stopPropagation();
            setDraft(null);
          } else if (event.key === "ArrowUp" || event.key === "ArrowDown") {
            event.preventDefault();
            const by = event.shiftKey ? 1 : step;
            setDraft(null);
            nudge(event.key === "ArrowUp" ? by : -by);
          }
        }}
      />
      {stepButton(step, TIME_FIELD_TEXTS.more, <Plus size={14} aria-hidden="true" />)}
      {slider && finiteMax ? (
        <input
          type="range"
          className="time-field__slider"
          aria-label={`${label}${TIME_FIELD_TEXTS.slider}`}
          min={min}
          max={max}
          step={0.1}
          value={value}
          onChange={(event) => set(Number(event.target.value))}
        />
      ) : null}
      {playerTime != null ? (
        <button type="button" className="btn btn-ghost btn-sm" onClick={() => set(playerTime)}>
          {TIME_FIELD_TEXTS.usePlayer}
        </button>
      ) : null}
    </div>
  );
}
