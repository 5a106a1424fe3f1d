// The side of the cover designer: the pieces to add, the base headline's switch and the layer
// list (top piece first: select, reorder, hide, copy, remove); and the properties of the selected
// piece (its own, then opacity, turn, shadow and the pin to the size shown).
import { Copy } from "lucide-react";
import { pinLayer, placementFor, reorderLayer, rotateLayer } from "../../lib/cover/edit";
import { MAX_LAYERS, type CoverLayer } from "../../lib/cover/layers";
import type { TitleTemplate } from "../../lib/cover/templates";
import { thCover } from "../../i18n/thCover";
import { thEdit } from "../../i18n/thEdit";
import { Button } from "../../ui";
import type { BrandFontOption } from "../style/FontPicker";
import {
  addPiece,
  layerLabel,
  mascotLabel,
  pictureLayer,
  type AddPiece,
  type DesignerSize,
} from "./designer";
import { LayerProps } from "./LayerProps";
import type { BrandPicture } from "./pictures";

const T = thCover.designer;

export function withLayer(cover: TitleTemplate, layer: CoverLayer): TitleTemplate {
  return { ...cover, layers: (cover.layers ?? []).map((l) => (l.id === layer.id ? layer : l)) };
}

export function toggleHidden(layer: CoverLayer): CoverLayer {
  const out = { ...layer };
  if (out.hidden) delete out.hidden;
  else out.hidden = true;
  return out;
}

type Commit = (next: TitleTemplate, key?: string) => void;

export function CoverLayerList(props: {
  template: TitleTemplate;
  selected: string | null;
  onSelect(id: string): void;
  pictures: { logo?: { path?: string; src?: string }; mascots: readonly BrandPicture[] };
  onAdd(layer: CoverLayer): void;
  onUpload(): void;
  commit: Commit;
  present(): TitleTemplate;
  onDuplicate(id: string): void;
  onRemove(id: string): void;
}) {
  const { template, pictures, commit, present } = props;
  const layers = template.layers ?? [];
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
    <>
      <div className="cd-add">
        {pieces.map((p) => (
          <Button key={p} size="sm" disabled={full} onClick={() => props.onAdd(addPiece(p))}>
            {T.add[p]}
          </Button>
        ))}
        {pictures.logo && (
          <Button
            size="sm"
            disabled={full}
            onClick={() => props.onAdd(pictureLayer("logo", pictures.logo!))}
          >
            {T.add.logo}
          </Button>
        )}
        {pictures.mascots.map((m, i) => (
          <Button
            key={`${m.path ?? m.src}-${i}`}
            size="sm"
            disabled={full}
            onClick={() => props.onAdd(pictureLayer("mascot", m, mascotLabel(m.name)))}
          >
            {T.add.mascot(mascotLabel(m.name))}
          </Button>
        ))}
        <Button size="sm" disabled={full} onClick={props.onUpload}>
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
                className={layer.id === props.selected ? "is-selected" : undefined}
                aria-current={layer.id === props.selected ? "true" : undefined}
              >
                <button
                  type="button"
                  className="cd-layer-name"
                  onClick={() => props.onSelect(layer.id)}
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
                  onClick={() => props.onDuplicate(layer.id)}
                >
                  <Copy size={14} aria-hidden="true" />
                </Button>
                <Button
                  size="sm"
                  variant="ghost"
                  aria-label={`${T.remove} ${label}`}
                  onClick={() => props.onRemove(layer.id)}
                >
                  ×
                </Button>
              </li>
            );
          })}
        </ul>
      )}
    </>
  );
}

export function CoverLayerProperties(props: {
  layer: CoverLayer;
  shape: DesignerSize["id"];
  sizeLabel: string;
  brandFonts: readonly BrandFontOption[];
  commit: Commit;
  present(): TitleTemplate;
}) {
  const { layer, shape, commit, present } = props;
  return (
    <section className="cd-props" aria-label={thEdit.cover.layerKinds[layer.kind]}>
      <h5>{thEdit.cover.layerKinds[layer.kind]}</h5>
      <LayerProps
        key={layer.id}
        layer={layer}
        brandFonts={props.brandFonts}
        onChange={(layer, key) => commit(withLayer(present(), layer), key)}
      />
      <label className="field">
        <span>
          {T.opacity} {Math.round(layer.opacity * 100)}%
        </span>
        <input
          type="range"
          min={10}
          max={100}
          value={Math.round(layer.opacity * 100)}
          onChange={(e) =>
            commit(
              withLayer(present(), {
                ...layer,
                opacity: Number(e.target.value) / 100,
              }),
              `opacity:${layer.id}`,
            )
          }
        />
      </label>
      <label className="field">
        <span>
          {T.rotation} {placementFor(layer, shape).rot}°
        </span>
        <input
          type="range"
          min={-180}
          max={180}
          value={placementFor(layer, shape).rot}
          onChange={(e) =>
            commit(
              rotateLayer(present(), layer.id, Number(e.target.value), shape),
              `rot:${layer.id}`,
            )
          }
        />
      </label>
      <label className="switch">
        <input
          type="checkbox"
          checked={layer.shadow === true}
          onChange={(e) => {
            const next = { ...layer };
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
          checked={layer.at?.[shape] !== undefined}
          onChange={(e) => commit(pinLayer(present(), layer.id, shape, e.target.checked))}
        />{" "}
        {T.pinned(props.sizeLabel)}
      </label>
    </section>
  );
}
