// The stage of the cover designer: the sizes to show it at and the safe-area guides, the canvas
// that draws the design exactly as the files are, and the selected piece's handles. A piece is
// picked and dragged on the canvas (snapping to the others, the guides drawn while it snaps),
// turned, scaled and sized by its handles; each drag is one history entry.
import { type RefObject, useEffect, useRef, useState } from "react";
import type { Ctx2D } from "../../lib/captions";
import { type LoadedImage } from "../../lib/cards/images";
import {
  moveLayer,
  placementFor,
  rotateLayer,
  scaleLayer,
  sizeLayer,
  snapPoint,
} from "../../lib/cover/edit";
import { layerAt, type LaidLayer } from "../../lib/cover/layers";
import type { TitleTemplate } from "../../lib/cover/templates";
import { drawGuides, drawTitle, layoutTitle } from "../../lib/cover/title";
import { thCover } from "../../i18n/thCover";
import { ToggleChip } from "../../ui";
import {
  DESIGNER_SIZES,
  dragRotation,
  dragScale,
  dragSize,
  hasSizeHandles,
  type DesignerSize,
} from "./designer";
import { drawPlaceholder } from "./placeholder";

/** The dialog's height around the stage: its margins, head, this bar, padding and footer. */
const STAGE_CHROME = "17.5rem";

const T = thCover.designer;

type DragMode = "move" | "rotate" | "scale" | "w" | "h";

interface Drag {
  mode: DragMode;
  id: string;
  pointer: number;
  base: TitleTemplate;
  start: { x: number; y: number };
  laid: LaidLayer;
  /** Whether the drag has made its history entry yet. */
  pushed: boolean;
}

export function CoverStage(props: {
  size: DesignerSize;
  onSize(size: DesignerSize): void;
  safe: boolean;
  onSafe(on: boolean): void;
  layout: ReturnType<typeof layoutTitle>;
  logo: LoadedImage | undefined;
  selected: string | null;
  onSelect(id: string | null): void;
  stageRef: RefObject<HTMLDivElement | null>;
  onKey(e: React.KeyboardEvent): void;
  /** The design as it is now, where a drag starts from. */
  present(): TitleTemplate;
  onDragStart(): void;
  /** A drag's change: a new history entry, or (`replace`) the drag's own entry replaced; false when nothing changed. */
  onDragChange(next: TitleTemplate, replace: boolean): boolean;
}) {
  const { size, layout, logo, stageRef, present } = props;
  const safe = props.safe;
  const shape = size.id;
  const frame = { width: size.width, height: size.height };
  const [guides, setGuides] = useState<{ x?: number; y?: number }>({});
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const drag = useRef<Drag | null>(null);

  useEffect(() => {
    const canvas = canvasRef.current;
    const ctx = canvas?.getContext("2d") as Ctx2D | null | undefined;
    if (!canvas || !ctx) return;
    const k = Math.min(2, globalThis.devicePixelRatio || 1);
    canvas.width = Math.round(size.width * k);
    canvas.height = Math.round(size.height * k);
    ctx.setTransform(k, 0, 0, k, 0, 0);
    ctx.fillStyle = "#111111";
    ctx.fillRect(0, 0, size.width, size.height);
    drawPlaceholder(ctx, size.width, size.height);
    drawTitle(ctx, layout, { clear: false, ...(logo ? { logo } : {}) });
    if (safe) drawGuides(ctx, frame);
    ctx.save();
    ctx.strokeStyle = "#22D3EE";
    ctx.lineWidth = 1;
    ctx.setLineDash([6, 4]);
    if (guides.x !== undefined) {
      ctx.beginPath();
      ctx.moveTo(guides.x * size.width, 0);
      ctx.lineTo(guides.x * size.width, size.height);
      ctx.stroke();
    }
    if (guides.y !== undefined) {
      ctx.beginPath();
      ctx.moveTo(0, guides.y * size.height);
      ctx.lineTo(size.width, guides.y * size.height);
      ctx.stroke();
    }
    ctx.restore();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [layout, safe, guides, logo]);

  const point = (e: { clientX: number; clientY: number }) => {
    const rect = canvasRef.current!.getBoundingClientRect();
    const w = rect.width || size.width;
    const h = rect.height || size.height;
    return {
      x: ((e.clientX - rect.left) * size.width) / w,
      y: ((e.clientY - rect.top) * size.height) / h,
    };
  };

  const begin = (mode: DragMode, laid: LaidLayer, e: React.PointerEvent) => {
    e.preventDefault();
    e.stopPropagation();
    (e.target as Element).setPointerCapture?.(e.pointerId);
    drag.current = {
      mode,
      id: laid.layer.id,
      pointer: e.pointerId,
      base: present(),
      start: point(e),
      laid,
      pushed: false,
    };
    props.onDragStart();
    stageRef.current?.focus();
  };

  const onStageDown = (e: React.PointerEvent) => {
    const at = point(e);
    const hit = layerAt(layout.layers, at.x, at.y, 6);
    props.onSelect(hit ? hit.layer.id : null);
    if (hit) begin("move", hit, e);
    else stageRef.current?.focus();
  };

  const onMove = (e: React.PointerEvent) => {
    const d = drag.current;
    if (!d || d.pointer !== e.pointerId) return;
    const now = point(e);
    const layer = d.base.layers?.find((l) => l.id === d.id);
    if (!layer) return;
    const S = Math.min(size.width, size.height);
    let next = d.base;
    if (d.mode === "move") {
      const p = placementFor(layer, shape);
      const others = (d.base.layers ?? [])
        .filter((l) => l.id !== d.id && !l.hidden)
        .map((l) => placementFor(l, shape));
      const snapped = snapPoint(
        p.x + (now.x - d.start.x) / size.width,
        p.y + (now.y - d.start.y) / size.height,
        others,
      );
      setGuides(snapped.guides);
      next = moveLayer(d.base, d.id, snapped.x, snapped.y, shape);
    } else if (d.mode === "rotate") {
      next = rotateLayer(d.base, d.id, dragRotation(d.laid.cx, d.laid.cy, now.x, now.y), shape);
    } else if (d.mode === "scale") {
      next = scaleLayer(d.base, d.id, dragScale(d.laid.cx, d.laid.cy, d.start, now), shape);
    } else {
      const p = placementFor(layer, shape);
      const value = dragSize(d.laid, now.x, now.y, d.mode, S);
      next =
        d.mode === "w"
          ? sizeLayer(d.base, d.id, value, p.h, shape)
          : sizeLayer(d.base, d.id, p.w, value, shape);
    }
    if (props.onDragChange(next, d.pushed)) d.pushed = true;
  };

  const onUp = (e: React.PointerEvent) => {
    if (drag.current?.pointer !== e.pointerId) return;
    drag.current = null;
    setGuides({});
  };

  const selLaid = layout.layers.find((l) => l.layer.id === props.selected);
  const cssScale = (canvasRef.current?.getBoundingClientRect().width || size.width) / size.width;
  return (
    <>
      <div className="cd-stage-bar">
        <div role="radiogroup" aria-label={T.size}>
          {DESIGNER_SIZES.map((s) => (
            <ToggleChip
              key={s.id}
              role="radio"
              aria-checked={s.id === size.id}
              pressed={s.id === size.id}
              onClick={() => props.onSize(s)}
            >
              {s.label}
            </ToggleChip>
          ))}
        </div>
        <label className="switch">
          <input
            type="checkbox"
            checked={props.safe}
            onChange={(e) => props.onSafe(e.target.checked)}
          />{" "}
          {T.safe}
        </label>
        <span className="muted" title={T.sameAsFileTip}>
          {T.sameAsFile}
        </span>
      </div>
      <div
        ref={stageRef}
        className="cd-stage"
        tabIndex={0}
        role="application"
        aria-label={T.stage}
        onKeyDown={props.onKey}
        style={{
          aspectRatio: `${size.width} / ${size.height}`,
          // A tall size is as high as the dialog leaves room for: the whole stage stays in view
          // beside the dialog's head, this bar and its footer, never scrolled half out.
          width: `min(100%, calc((100dvh - ${STAGE_CHROME}) * ${size.width / size.height}))`,
        }}
      >
        <canvas
          ref={canvasRef}
          width={size.width}
          height={size.height}
          onPointerDown={onStageDown}
          onPointerMove={onMove}
          onPointerUp={onUp}
          onPointerCancel={onUp}
        />
        {selLaid && (
          <div
            className="cd-select"
            style={{
              left: (selLaid.cx - selLaid.w / 2) * cssScale,
              top: (selLaid.cy - selLaid.h / 2) * cssScale,
              width: selLaid.w * cssScale,
              height: selLaid.h * cssScale,
              transform: `rotate(${selLaid.rot}deg)`,
            }}
          >
            {(
              [
                ["rotate", T.rotate, "cd-h cd-h--rotate"],
                ["scale", T.scale, "cd-h cd-h--scale"],
                ...(hasSizeHandles(selLaid.layer)
                  ? ([
                      ["w", T.width, "cd-h cd-h--w"],
                      ["h", T.height, "cd-h cd-h--h"],
                    ] as const)
                  : []),
              ] as const
            ).map(([mode, label, cls]) => (
              <button
                key={mode}
                type="button"
                className={cls}
                aria-label={label}
                title={label}
                onPointerDown={(e) => begin(mode, selLaid, e)}
                onPointerMove={onMove}
                onPointerUp={onUp}
                onPointerCancel={onUp}
              />
            ))}
          </div>
        )}
      </div>
    </>
  );
}
