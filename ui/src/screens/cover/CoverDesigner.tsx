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
  placementFor,
  pushHistory,
  redoHistory,
  removeLayer,
  startHistory,
  undoHistory,
  type History,
} from "../../lib/cover/edit";
import { MAX_LAYERS, type CoverLayer } from "../../lib/cover/layers";
import { canvasMeasure, prepareTitle } from "../../lib/cover/render";
import { writeTemplateFile, templateFileName } from "../../lib/cover/saved";
import type { TitleLines, TitleTemplate } from "../../lib/cover/templates";
import { layoutTitle } from "../../lib/cover/title";
import type { BrandFontFile } from "../../lib/fonts/loader";
import { thCover } from "../../i18n/thCover";
import { Button, OverlayPanel } from "../../ui";
import type { BrandFontOption } from "../style/FontPicker";
import { DESIGNER_SIZES, pictureLayer, SAMPLE_TEXT, type DesignerSize } from "./designer";
import { downloadText } from "./download";
import { browserPick, readUpload } from "./upload";
import type { BrandPicture } from "./pictures";
import { PLACEHOLDER_SUBJECT } from "./placeholder";
import { CoverStage } from "./CoverStage";
import { CoverColourSlots } from "./CoverColourSlots";
import { CoverLayerList, CoverLayerProperties } from "./CoverLayers";
import { COVER_COLOURS } from "./rules";
import "./cover.css";
import { cutToLimit, limitField } from "../../lib/thai/graphemes";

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

const SAMPLE_LINES: TitleLines = { ...SAMPLE_TEXT, accent: [...SAMPLE_TEXT.accent] };

/** The canvas measure once fonts are in, or an estimate where the page has no canvas. */
function stageMeasure() {
  const ctx = document.createElement("canvas").getContext("2d") as Ctx2D | null;
  return ctx ? canvasMeasure(ctx) : estimateMeasure;
}

export default function CoverDesigner(props: CoverDesignerProps) {
  const deps = props.deps ?? {};
  const start = () => baseLinesToLayers(props.template, props.convert === true);
  const [history, setHistoryState] = useState<History<TitleTemplate>>(() => startHistory(start()));
  const historyRef = useRef(history);
  const [selected, setSelected] = useState<string | null>(null);
  const [size, setSize] = useState<DesignerSize>(DESIGNER_SIZES[0]!);
  const [safe, setSafe] = useState(true);
  const [name, setName] = useState(props.name ?? "");
  const [status, setStatus] = useState("");
  const [savedId, setSavedId] = useState(props.templateId);
  const [fontsReady, setFontsReady] = useState(0);
  const [logo, setLogo] = useState<LoadedImage | undefined>();
  const stageRef = useRef<HTMLDivElement>(null);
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

  const commit = (next: TitleTemplate, key?: string) => {
    const h = historyRef.current;
    const merge = key !== undefined && key === lastKey.current;
    lastKey.current = key ?? null;
    setHistory(pushHistory(h, next, merge));
  };

  const present = () => historyRef.current.present;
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
    const clean = cutToLimit(name.trim(), NAME_MAX) || thCover.saved.defaultName;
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
                value={name}
                onChange={(e) => setName(limitField(name, e.target, NAME_MAX))}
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
          <CoverStage
            size={size}
            onSize={setSize}
            safe={safe}
            onSafe={setSafe}
            layout={layout}
            logo={logo}
            selected={selected}
            onSelect={setSelected}
            stageRef={stageRef}
            onKey={onKey}
            present={present}
            onDragStart={() => (lastKey.current = null)}
            onDragChange={(next, replace) => {
              // The whole drag is one history entry: the first change adds it, the later ones
              // replace it.
              const h = historyRef.current;
              const pushed = pushHistory(h, next, replace);
              if (pushed === h) return false;
              setHistory(pushed);
              return true;
            }}
          />
          {status && (
            <p role="status" className="muted">
              {status}
            </p>
          )}
        </div>
        <div className="cd-side">
          <CoverColourSlots
            template={template}
            choices={COVER_COLOURS}
            onChange={(next) => commit(next)}
          />
          <CoverLayerList
            template={template}
            selected={selected}
            onSelect={setSelected}
            pictures={props.pictures}
            onAdd={add}
            onUpload={() => void upload()}
            commit={commit}
            present={present}
            onDuplicate={duplicate}
            onRemove={remove}
          />
          {selectedLayer && (
            <CoverLayerProperties
              layer={selectedLayer}
              shape={shape}
              sizeLabel={size.label}
              brandFonts={props.brandFontOptions ?? []}
              commit={commit}
              present={present}
            />
          )}
        </div>
      </div>
    </OverlayPanel>
  );
}
