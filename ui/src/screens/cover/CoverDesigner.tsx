// The free-form cover designer: the template drawn exactly as the files are, with pieces to add,
// select, drag, turn and size on the stage, a layer list, each piece's properties, undo, and the
// ways out (a template file, a channel template, or the channel's cover itself).
import { useEffect, useMemo, useRef, useState } from "react";
import type { Ctx2D } from "../../lib/captions";
import { estimateMeasure } from "../../lib/cards/text";
import { loadImage, type LoadedImage } from "../../lib/cards/images";
import {
  addLayer,
  baseLinesToLayers,
  duplicateLayer,
  moveLayer,
  nudgeStep,
  pinLayer,
  placementFor,
  pushHistory,
  redoHistory,
  removeLayer,
  reorderLayer,
  rotateLayer,
  scaleLayer,
  sizeLayer,
  snapPoint,
  startHistory,
  undoHistory,
  type History,
} from "../../lib/cover/edit";
import { layerAt, MAX_LAYERS, type CoverLayer, type LaidLayer } from "../../lib/cover/layers";
import { canvasMeasure, prepareTitle } from "../../lib/cover/render";
import { writeTemplateFile, templateFileName } from "../../lib/cover/saved";
import type { TitleLines, TitleTemplate } from "../../lib/cover/templates";
import { drawGuides, drawTitle, layoutTitle } from "../../lib/cover/title";
import type { BrandFontFile } from "../../lib/fonts/loader";
import { thCover } from "../../i18n/thCover";
import { thEdit } from "../../i18n/thEdit";
import { Button, OverlayPanel, ToggleChip } from "../../ui";
import type { BrandFontOption } from "../style/FontPicker";
import {
  addPiece,
  DESIGNER_SIZES,
  dragRotation,
  dragScale,
  dragSize,
  hasSizeHandles,
  layerLabel,
  mascotLabel,
  pictureLayer,
  SAMPLE_TEXT,
  type AddPiece,
  type DesignerSize,
} from "./designer";
import { downloadText } from "./download";
import { browserPick, readUpload } from "./upload";
import { LayerProps } from "./LayerProps";
import type { BrandPicture } from "./pictures";
import { drawPlaceholder, PLACEHOLDER_SUBJECT } from "./placeholder";
import "./cover.css";

const T = thCover.designer;
const NAME_MAX = 40;

export interface SavedEntry {
  id?: string;
  name: string;
  template: TitleTemplate;
  thumb?: string;
}

export interface CoverDesignerProps {
  open: boolean;
  onClose: () => void;
  /** Where the designer starts; it restarts from here each time it opens. */
  template: TitleTemplate;
  name?: string;
  /** The channel template being edited, replaced by a save. */
  templateId?: string;
  /** Turns the template's own headline into two movable text pieces first. */
  convert?: boolean;
  /** Applies the design to the channel (enabled) and closes. */
  onApply: (template: TitleTemplate) => void;
  /** Stores the design among the channel's templates; answers its id. Absent: no such button. */
  onSaveTemplate?: (entry: SavedEntry) => string;
  channelName: string;
  brandFonts: readonly BrandFontFile[];
  brandFontOptions?: readonly BrandFontOption[];
  pictures: { logo?: { path?: string; src?: string }; mascots: readonly BrandPicture[] };
  /** The texts the headline pieces show; the gallery's sample when absent. */
  lines?: TitleLines;
  deps?: {
    /** An uploaded picture's file, or null when the creator cancels. */
    pickUpload?: () => Promise<Blob | null>;
    /** Turns an upload into the stored data URL. */
    readUpload?: (file: Blob) => Promise<string>;
    download?: (fileName: string, text: string) => void;
    thumbnail?: (template: TitleTemplate) => Promise<string | undefined>;
  };
}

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

const SAMPLE_LINES: TitleLines = { ...SAMPLE_TEXT, accent: [...SAMPLE_TEXT.accent] };

/** The canvas measure once fonts are in, or an estimate where the page has no canvas. */
function stageMeasure() {
  const ctx = document.createElement("canvas").getContext("2d") as Ctx2D | null;
  return ctx ? canvasMeasure(ctx) : estimateMeasure;
}

function withLayer(cover: TitleTemplate, layer: CoverLayer): TitleTemplate {
  return { ...cover, layers: (cover.layers ?? []).map((l) => (l.id === layer.id ? layer : l)) };
}

function toggleHidden(layer: CoverLayer): CoverLayer {
  const out = { ...layer };
  if (out.hidden) delete out.hidden;
  else out.hidden = true;
  return out;
}

export default function CoverDesigner(props: CoverDesignerProps) {
  const deps = props.deps ?? {};
  const start = () => baseLinesToLayers(props.template, props.convert === true);
  const [history, setHistoryState] = useState<History<TitleTemplate>>(() => startHistory(start()));
  const historyRef = useRef(history);
  const [selected, setSelected] = useState<string | null>(null);
  const [size, setSize] = useState<DesignerSize>(DESIGNER_SIZES[0]!);
  const [safe, setSafe] = useState(true);
  const [guides, setGuides] = useState<{ x?: number; y?: number }>({});
  const [name, setName] = useState(props.name ?? "");
  const [status, setStatus] = useState("");
  const [savedId, setSavedId] = useState(props.templateId);
  const [fontsReady, setFontsReady] = useState(0);
  const [logo, setLogo] = useState<LoadedImage | undefined>();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const stageRef = useRef<HTMLDivElement>(null);
  const drag = useRef<Drag | null>(null);
  // Edits of one control in a row (a slider, a text field) undo as one step.
  const lastKey = useRef<string | null>(null);

  const setHistory = (next: History<TitleTemplate>) => {
    historyRef.current = next;
    setHistoryState(next);
  };

  // Each opening starts again from the given template, with nothing selected and no status.
  useEffect(() => {
    if (!props.open) return;
    setHistory(startHistory(start()));
    setSelected(null);
    setName(props.name ?? "");
    setStatus("");
    setSavedId(props.templateId);
    lastKey.current = null;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.open]);

  const template = history.present;
  const layers = template.layers ?? [];
  const shape = size.id;
  const frame = { width: size.width, height: size.height };
  const lines = props.lines ?? SAMPLE_LINES;
  const logoSource = props.pictures.logo?.src ?? props.pictures.logo?.path;

  useEffect(() => {
    let live = true;
    void loadImage(logoSource).then((image) => live && setLogo(image));
    return () => {
      live = false;
    };
  }, [logoSource]);

  // Fonts and pictures first; the layout is measured again once they are in.
  const fontKey = JSON.stringify([template.line1, template.line2, template.line3, layers]);
  useEffect(() => {
    let live = true;
    void prepareTitle(template, props.brandFonts).then(
      () => live && setFontsReady((n) => n + 1),
      () => undefined,
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [fontKey, props.brandFonts]);

  // eslint-disable-next-line react-hooks/exhaustive-deps
  const measure = useMemo(stageMeasure, [fontsReady]);
  const layout = useMemo(
    () =>
      layoutTitle({
        frame,
        template,
        text: lines,
        measure,
        hasLogo: !!logo,
        avoid: PLACEHOLDER_SUBJECT,
        ...(props.channelName ? { channelName: props.channelName } : {}),
      }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [template, size, lines, measure, logo, props.channelName],
  );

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

  const commit = (next: TitleTemplate, key?: string) => {
    const h = historyRef.current;
    const merge = key !== undefined && key === lastKey.current;
    lastKey.current = key ?? null;
    setHistory(pushHistory(h, next, merge));
  };

  const present = () => historyRef.current.present;
  const laidOf = (id: string | null) => layout.layers.find((l) => l.layer.id === id);
  const selectedLayer = layers.find((l) => l.id === selected);

  const add = (layer: CoverLayer) => {
    if ((present().layers?.length ?? 0) >= MAX_LAYERS) return;
    commit(addLayer(present(), layer));
    setSelected(layer.id);
  };

  const upload = async () => {
    setStatus("");
    try {
      const file = await (deps.pickUpload ?? browserPick)();
      if (!file) return;
      const src = await (deps.readUpload ?? readUpload)(file);
      add(pictureLayer("upload", { src }));
    } catch {
      setStatus(T.uploadFailed);
    }
  };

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
    lastKey.current = null;
    stageRef.current?.focus();
  };

  const onStageDown = (e: React.PointerEvent) => {
    const at = point(e);
    const hit = layerAt(layout.layers, at.x, at.y, 6);
    setSelected(hit ? hit.layer.id : null);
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
    // The whole drag is one history entry: the first change adds it, the later ones replace it.
    const h = historyRef.current;
    const pushed = pushHistory(h, next, d.pushed);
    if (pushed !== h) {
      d.pushed = true;
      setHistory(pushed);
    }
  };

  const onUp = (e: React.PointerEvent) => {
    if (drag.current?.pointer !== e.pointerId) return;
    drag.current = null;
    setGuides({});
  };

  const undo = () => {
    lastKey.current = null;
    setHistory(undoHistory(historyRef.current));
  };
  const redo = () => {
    lastKey.current = null;
    setHistory(redoHistory(historyRef.current));
  };

  const duplicate = (id: string) => {
    const { cover, id: copy } = duplicateLayer(present(), id);
    if (!copy || (present().layers?.length ?? 0) >= MAX_LAYERS) return;
    commit(cover);
    setSelected(copy);
  };

  const remove = (id: string) => {
    commit(removeLayer(present(), id));
    if (selected === id) setSelected(null);
  };

  const onKey = (e: React.KeyboardEvent) => {
    const mod = e.ctrlKey || e.metaKey;
    const key = e.key.toLowerCase();
    if (mod && key === "z") {
      e.preventDefault();
      if (e.shiftKey) redo();
      else undo();
      return;
    }
    if (mod && key === "y") {
      e.preventDefault();
      redo();
      return;
    }
    if (!selectedLayer) return;
    if (mod && key === "d") {
      e.preventDefault();
      duplicate(selectedLayer.id);
    } else if (e.key === "Delete" || e.key === "Backspace") {
      e.preventDefault();
      remove(selectedLayer.id);
    } else {
      const step = nudgeStep(e.key, e.shiftKey);
      if (!step) return;
      e.preventDefault();
      const p = placementFor(selectedLayer, shape);
      commit(moveLayer(present(), selectedLayer.id, p.x + step.dx, p.y + step.dy, shape));
    }
  };

  const exportFile = () => {
    const fileName = templateFileName(name);
    const text = writeTemplateFile(name, present());
    (deps.download ?? downloadText)(fileName, text);
  };

  const saveTemplate = async () => {
    if (!props.onSaveTemplate) return;
    const clean = [...name.trim()].slice(0, NAME_MAX).join("") || thCover.saved.defaultName;
    const cover = { ...present(), enabled: true };
    let thumb: string | undefined;
    try {
      thumb = await (deps.thumbnail ?? (() => Promise.resolve(undefined)))(cover);
    } catch {
      thumb = undefined;
    }
    const id = props.onSaveTemplate({
      ...(savedId ? { id: savedId } : {}),
      name: clean,
      template: cover,
      ...(thumb ? { thumb } : {}),
    });
    setSavedId(id);
    setStatus(T.savedTemplate(clean));
  };

  const selLaid = laidOf(selected);
  const cssScale = (canvasRef.current?.getBoundingClientRect().width || size.width) / size.width;
  const full = layers.length >= MAX_LAYERS;
  const pieces: AddPiece[] = [
    "text",
    "clipTitle",
    "box",
    "pill",
    "circle",
    "sticker",
    "arrow",
    "emoji",
  ];

  return (
    <OverlayPanel
      open={props.open}
      onClose={props.onClose}
      variant="modal"
      width={1040}
      title={T.title}
      description={T.description}
      footer={
        <div className="cd-footer">
          <Button variant="ghost" disabled={history.past.length === 0} onClick={undo}>
            {T.undo}
          </Button>
          <Button variant="ghost" disabled={history.future.length === 0} onClick={redo}>
            {T.redo}
          </Button>
          <Button variant="ghost" onClick={exportFile}>
            {T.exportFile}
          </Button>
          {props.onSaveTemplate && (
            <>
              <input
                className="field__input"
                aria-label={T.templateName}
                placeholder={thCover.saved.defaultName}
                maxLength={NAME_MAX}
                value={name}
                onChange={(e) => setName([...e.target.value].slice(0, NAME_MAX).join(""))}
              />
              <Button onClick={() => void saveTemplate()}>{T.saveTemplate}</Button>
            </>
          )}
          <Button
            variant="primary"
            onClick={() => {
              props.onApply({ ...present(), enabled: true });
              props.onClose();
            }}
          >
            {T.apply}
          </Button>
        </div>
      }
    >
      <div className="cd">
        <div className="cd-stage-col">
          <div className="cd-stage-bar">
            <div role="radiogroup" aria-label={T.size}>
              {DESIGNER_SIZES.map((s) => (
                <ToggleChip
                  key={s.id}
                  role="radio"
                  aria-checked={s.id === size.id}
                  pressed={s.id === size.id}
                  onClick={() => setSize(s)}
                >
                  {s.label}
                </ToggleChip>
              ))}
            </div>
            <label className="switch">
              <input type="checkbox" checked={safe} onChange={(e) => setSafe(e.target.checked)} />{" "}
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
            onKeyDown={onKey}
            style={{ aspectRatio: `${size.width} / ${size.height}` }}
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
          {status && (
            <p role="status" className="muted">
              {status}
            </p>
          )}
        </div>
        <div className="cd-side">
          <div className="cd-add">
            {pieces.map((p) => (
              <Button key={p} size="sm" disabled={full} onClick={() => add(addPiece(p))}>
                {T.add[p]}
              </Button>
            ))}
            {props.pictures.logo && (
              <Button
                size="sm"
                disabled={full}
                onClick={() => add(pictureLayer("logo", props.pictures.logo!))}
              >
                {T.add.logo}
              </Button>
            )}
            {props.pictures.mascots.map((m, i) => (
              <Button
                key={`${m.path ?? m.src}-${i}`}
                size="sm"
                disabled={full}
                onClick={() => add(pictureLayer("mascot", m, mascotLabel(m.name)))}
              >
                {T.add.mascot(mascotLabel(m.name))}
              </Button>
            ))}
            <Button size="sm" disabled={full} onClick={() => void upload()}>
              {T.add.upload}
            </Button>
          </div>
          <label className="switch">
            <input
              type="checkbox"
              checked={template.hideBase !== true}
              onChange={(e) => {
                const next = { ...present() };
                if (e.target.checked) delete next.hideBase;
                else next.hideBase = true;
                commit(next);
              }}
            />{" "}
            {T.showBase}
          </label>
          <h5>{T.layers}</h5>
          {layers.length === 0 ? (
            <p className="muted">{T.noLayers}</p>
          ) : (
            <ul className="cd-layers" aria-label={T.layers}>
              {[...layers].reverse().map((layer) => {
                const label = layerLabel(layer);
                return (
                  <li
                    key={layer.id}
                    className={layer.id === selected ? "is-selected" : undefined}
                    aria-current={layer.id === selected ? "true" : undefined}
                  >
                    <button
                      type="button"
                      className="cd-layer-name"
                      onClick={() => setSelected(layer.id)}
                    >
                      {label}
                    </button>
                    <Button
                      size="sm"
                      variant="ghost"
                      aria-label={`${T.up} ${label}`}
                      onClick={() => commit(reorderLayer(present(), layer.id, 1))}
                    >
                      ↑
                    </Button>
                    <Button
                      size="sm"
                      variant="ghost"
                      aria-label={`${T.down} ${label}`}
                      onClick={() => commit(reorderLayer(present(), layer.id, -1))}
                    >
                      ↓
                    </Button>
                    <Button
                      size="sm"
                      variant="ghost"
                      onClick={() => commit(withLayer(present(), toggleHidden(layer)))}
                    >
                      {layer.hidden ? T.show : T.hide}
                    </Button>
                    <Button
                      size="sm"
                      variant="ghost"
                      aria-label={`${T.duplicate} ${label}`}
                      disabled={full}
                      onClick={() => duplicate(layer.id)}
                    >
                      ⧉
                    </Button>
                    <Button
                      size="sm"
                      variant="ghost"
                      aria-label={`${T.remove} ${label}`}
                      onClick={() => remove(layer.id)}
                    >
                      ×
                    </Button>
                  </li>
                );
              })}
            </ul>
          )}
          {selectedLayer && (
            <section className="cd-props" aria-label={thEdit.cover.layerKinds[selectedLayer.kind]}>
              <h5>{thEdit.cover.layerKinds[selectedLayer.kind]}</h5>
              <LayerProps
                key={selectedLayer.id}
                layer={selectedLayer}
                brandFonts={props.brandFontOptions ?? []}
                onChange={(layer, key) => commit(withLayer(present(), layer), key)}
              />
              <label className="field">
                <span>
                  {T.opacity} {Math.round(selectedLayer.opacity * 100)}%
                </span>
                <input
                  type="range"
                  min={10}
                  max={100}
                  value={Math.round(selectedLayer.opacity * 100)}
                  onChange={(e) =>
                    commit(
                      withLayer(present(), {
                        ...selectedLayer,
                        opacity: Number(e.target.value) / 100,
                      }),
                      `opacity:${selectedLayer.id}`,
                    )
                  }
                />
              </label>
              <label className="field">
                <span>
                  {T.rotation} {placementFor(selectedLayer, shape).rot}°
                </span>
                <input
                  type="range"
                  min={-180}
                  max={180}
                  value={placementFor(selectedLayer, shape).rot}
                  onChange={(e) =>
                    commit(
                      rotateLayer(present(), selectedLayer.id, Number(e.target.value), shape),
                      `rot:${selectedLayer.id}`,
                    )
                  }
                />
              </label>
              <label className="switch">
                <input
                  type="checkbox"
                  checked={selectedLayer.shadow === true}
                  onChange={(e) => {
                    const next = { ...selectedLayer };
                    if (e.target.checked) next.shadow = true;
                    else delete next.shadow;
                    commit(withLayer(present(), next));
                  }}
                />{" "}
                {T.shadow}
              </label>
              <label className="switch">
                <input
                  type="checkbox"
                  checked={selectedLayer.at?.[shape] !== undefined}
                  onChange={(e) =>
                    commit(pinLayer(present(), selectedLayer.id, shape, e.target.checked))
                  }
                />{" "}
                {T.pinned(size.label)}
              </label>
            </section>
          )}
        </div>
      </div>
    </OverlayPanel>
  );
}
