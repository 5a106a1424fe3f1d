// The players' seek bar: scene buttons above it when there are several scenes, the slider with
// its gradient fill and a tick at every scene change, and the zoom spans as amber bars under it.
// Times are output seconds; the bar itself counts from the plan's start.
import type { KeyboardEvent } from "react";
import { clock } from "../../lib/cut/replan";
import { thBoard } from "../../i18n/thBoard";
import { markerShares, seekKey } from "../../lib/players/rules";

const T = thBoard.player;

export interface SeekMarker {
  id: string;
  label: string;
  start: number;
  end: number;
}

/** A stretch the zoom points cover, drawn under the bar. */
export interface ZoomSpan {
  start: number;
  end: number;
  label: string;
}

export interface SeekBarProps {
  /** Output time shown. */
  time: number;
  outStart: number;
  duration: number;
  markers: readonly SeekMarker[];
  markerIndex: number;
  zoomSpans?: readonly ZoomSpan[];
  label: string;
  /** `drag`: the creator moves the bar (playback pauses); `jump`: the playing state is kept. */
  onSeek(t: number, how: "drag" | "jump"): void;
}

const pct = (value: number, total: number) =>
  `${total > 0 ? Math.min(100, Math.max(0, (value / total) * 100)) : 0}%`;

export function SeekBar(props: SeekBarProps) {
  const { time, outStart, duration, markers, markerIndex } = props;
  const total = outStart + duration;
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    const next = seekKey(
      event.key,
      event.shiftKey,
      time - outStart,
      duration,
      markers.map((m) => ({ start: m.start - outStart })),
    );
    if (next === null) return;
    event.preventDefault();
    props.onSeek(outStart + next, "jump");
  };
  const shares = markerShares(markers);
  return (
    <div className="seekbar">
      {markers.length > 1 && (
        <div className="scene-player__markers">
          {markers.map((m, i) => (
            <button
              key={m.id || i}
              type="button"
              className={i === markerIndex ? "is-current" : undefined}
              style={{ flexGrow: shares[i] }}
              title={`${m.label} · ${clock(m.start)}`}
              aria-label={T.sceneButton(m.label, clock(m.start))}
              onClick={() => props.onSeek(m.start, "jump")}
            />
          ))}
        </div>
      )}
      <div className="seekbar__track">
        <div className="seekbar__rail" aria-hidden>
          <div className="seekbar__fill" style={{ width: pct(time - outStart, duration) }} />
          {markers.slice(1).map((m, i) => (
            <span
              key={m.id || i}
              className="seekbar__tick"
              style={{ left: pct(m.start - outStart, duration) }}
            />
          ))}
        </div>
        <input
          type="range"
          className="scene-player__bar"
          min={0}
          max={Math.max(0.1, Math.round(duration * 10) / 10)}
          step={0.1}
          value={Math.round((time - outStart) * 10) / 10}
          aria-label={props.label}
          aria-valuetext={
            T.seekValue(clock(time), clock(total)) +
            (markerIndex >= 0 && markers[markerIndex]
              ? T.seekScene(markers[markerIndex].label)
              : "")
          }
          onChange={(event) => props.onSeek(outStart + Number(event.target.value), "drag")}
          onKeyDown={onKey}
        />
      </div>
      {props.zoomSpans && props.zoomSpans.length > 0 && (
        <div className="seekbar__zooms">
          {props.zoomSpans.map((span, i) => {
            const from = Math.max(outStart, span.start);
            const to = Math.min(total, span.end);
            if (to <= from) return null;
            return (
              <span
                key={i}
                className="seekbar__zoom"
                title={span.label}
                style={{
                  left: pct(from - outStart, duration),
                  width: pct(to - from, duration),
                }}
              />
            );
          })}
        </div>
      )}
    </div>
  );
}
