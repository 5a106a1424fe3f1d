// "ซูม/ครอป" of a voice-over scene's picture: its size on the zoom ladder, its move, and the point
// it zooms around, picked by pressing or dragging on its thumbnail (or with the arrow keys).
import { type PointerEvent, useRef } from "react";
import {
  effectiveZoom,
  focusAtPointer,
  focusOf,
  MOVE_LABELS,
  nudgeFocus,
  pictureMove,
  resetZoom,
  sliderOf,
  softAt,
  withMove,
  zoomLabel,
  zoomOfSlider,
  type PictureMove,
  type PictureZoom as Zoom,
} from "../../lib/board/pictureZoom";
import { ZOOM_LADDER } from "../../lib/board/timeline";
import { Button } from "../../ui";

export const PICTURE_ZOOM_TEXTS = {
  heading: "ซูม/ครอป",
  size: "ขนาด",
  tip: "ลากจุดบนภาพเพื่อเลือกจุดโฟกัส · ซูมมากภาพจะไม่คมถ้าต้นฉบับเล็ก",
  soft: (side: number) => `ซูมมาก ภาพจะเริ่มไม่คม (ต้นฉบับ ${side}p)`,
  move: "การเคลื่อนไหว",
  reset: "รีเซ็ต",
  focus: "จุดโฟกัส",
};
const T = PICTURE_ZOOM_TEXTS;
const MOVES: readonly PictureMove[] = ["still", "zoom-in", "zoom-out"];

export function PictureZoom<V extends Zoom>(props: {
  visual: V;
  /** The picture's thumbnail, shown with the zoom around its focus. */
  thumb?: string;
  frame: { width: number; height: number };
  /** The picture's own size, when known. */
  source: { width: number; height: number } | null;
  onChange(next: V): void;
}) {
  const { visual } = props;
  const zoom = effectiveZoom(visual);
  const focus = focusOf(visual);
  const soft = softAt(props.frame, props.source, zoom);
  const pad = useRef<HTMLDivElement>(null);
  const dragging = useRef(false);

  const setFocus = (event: PointerEvent<HTMLDivElement>) => {
    const rect = pad.current?.getBoundingClientRect();
    if (!rect) return;
    props.onChange({ ...visual, focus: focusAtPointer(rect, event.clientX, event.clientY) });
  };

  return (
    <section className="sb-picture-zoom" aria-label={T.heading}>
      <h4>{T.heading}</h4>
      <label className="field">
        <span className="field__label">
          {T.size} <strong>{zoomLabel(zoom)}</strong>
        </span>
        <input
          type="range"
          min={0}
          max={ZOOM_LADDER.length - 1}
          step={1}
          value={sliderOf(visual)}
          aria-valuetext={zoomLabel(zoom)}
          onChange={(e) =>
            props.onChange({ ...visual, zoom: zoomOfSlider(Number(e.target.value)) })
          }
        />
      </label>
      <p className="muted">{T.tip}</p>
      {soft !== null && <p className="form-error">{T.soft(soft)}</p>}
      <div className="sb-zoom__row">
        <select
          className="field__input"
          aria-label={T.move}
          value={pictureMove(visual)}
          onChange={(e) => props.onChange(withMove(visual, e.target.value as PictureMove))}
        >
          {MOVES.map((m) => (
            <option key={m} value={m}>
              {MOVE_LABELS[m]}
            </option>
          ))}
        </select>
        <Button size="sm" variant="ghost" onClick={() => props.onChange(resetZoom(visual))}>
          {T.reset}
        </Button>
      </div>
      <div
        ref={pad}
        className="sb-picture-zoom__pad"
        role="slider"
        tabIndex={0}
        aria-label={T.focus}
        aria-valuetext={`${Math.round(focus.x * 100)}%, ${Math.round(focus.y * 100)}%`}
        onPointerDown={(e) => {
          if (e.button !== 0) return;
          dragging.current = true;
          e.currentTarget.setPointerCapture?.(e.pointerId);
          setFocus(e);
        }}
        onPointerMove={(e) => dragging.current && setFocus(e)}
        onPointerUp={() => (dragging.current = false)}
        onKeyDown={(e) => {
          const next = nudgeFocus(focus, e.key);
          if (!next) return;
          e.preventDefault();
          props.onChange({ ...visual, focus: next });
        }}
      >
        {props.thumb && (
          <img
            src={props.thumb}
            alt=""
            draggable={false}
            style={{
              transform: `scale(${zoom})`,
              transformOrigin: `${focus.x * 100}% ${focus.y * 100}%`,
            }}
          />
        )}
        <span
          className="sb-picture-zoom__marker"
          style={{ left: `${focus.x * 100}%`, top: `${focus.y * 100}%` }}
        />
      </div>
    </section>
  );
}
