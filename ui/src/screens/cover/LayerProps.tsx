// The properties of the designer's selected piece, by kind: a text's source, face, size, colours,
// outlines, backing box, alignment, lines, slant and emphasis; a shape's form, fill and border; a
// sticker's form, words and colours; an arrow's colour, curve and thickness; an emoji; a picture's
// corner rounding. Each change hands back the whole new layer.
import { useState } from "react";
import type {
  ArrowLayer,
  CoverLayer,
  EmojiLayer,
  ImageLayer,
  ShapeKind,
  ShapeLayer,
  StickerLayer,
  TextLayer,
  TextSource,
} from "../../lib/cover/layers";
import { thCover } from "../../i18n/thCover";
import { thEdit } from "../../i18n/thEdit";
import { Button, ToggleChip } from "../../ui";
import { FontPicker, type BrandFontOption } from "../style/FontPicker";
import { DESIGNER_EMOJI } from "./designer";
import { limitField } from "../../lib/thai/graphemes";

const P = thCover.designer.props;
const SOURCES: readonly TextSource[] = ["line1", "line2", "line3", "nameTag", "custom"];
const SHAPES: readonly ShapeKind[] = ["rect", "round", "pill", "circle", "scroll"];

type Change<L> = (layer: L, key?: string) => void;

/** The layer without an optional field. */
function without<L extends object, K extends keyof L>(layer: L, key: K): L {
  const out = { ...layer };
  delete out[key];
  return out;
}

function Colour(props: { label: string; value: string; onChange: (hex: string) => void }) {
  return (
    <label className="field cd-colour">
      <span>{props.label}</span>
      <input
        type="color"
        aria-label={props.label}
        value={props.value.toLowerCase()}
        onChange={(e) => props.onChange(e.target.value.toUpperCase())}
      />
    </label>
  );
}

function Range(props: {
  label: string;
  value: number;
  min: number;
  max: number;
  step?: number;
  unit?: string;
  onChange: (n: number) => void;
}) {
  return (
    <label className="field">
      <span>
        {props.label} {props.value}
        {props.unit ?? ""}
      </span>
      <input
        type="range"
        aria-label={props.label}
        min={props.min}
        max={props.max}
        step={props.step ?? 1}
        value={props.value}
        onChange={(e) => props.onChange(Number(e.target.value))}
      />
    </label>
  );
}

function Check(props: { label: string; on: boolean; onChange: (on: boolean) => void }) {
  return (
    <label className="switch">
      <input
        type="checkbox"
        checked={props.on}
        onChange={(e) => props.onChange(e.target.checked)}
      />{" "}
      {props.label}
    </label>
  );
}

function Chips<V extends string>(props: {
  label: string;
  values: readonly V[];
  value: V;
  text: (v: V) => string;
  onChange: (v: V) => void;
}) {
  return (
    <div role="group" aria-label={props.label} className="field">
      <span>{props.label}</span>{" "}
      {props.values.map((v) => (
        <ToggleChip key={v} pressed={props.value === v} onClick={() => props.onChange(v)}>
          {props.text(v)}
        </ToggleChip>
      ))}
    </div>
  );
}

/** Up to six comma-separated words. */
export function emphasisWords(text: string): string[] {
  return text
    .split(",")
    .map((w) => w.trim())
    .filter(Boolean)
    .slice(0, 6);
}

function TextProps(props: {
  layer: TextLayer;
  onChange: Change<TextLayer>;
  brandFonts: readonly BrandFontOption[];
}) {
  const { layer, onChange } = props;
  const [emphasis, setEmphasis] = useState(layer.emphasis.join(", "));
  const key = (k: string) => `${k}:${layer.id}`;
  return (
    <>
      <label className="field">
        <span>{P.source}</span>
        <select
          className="field__input"
          value={layer.source}
          onChange={(e) => onChange({ ...layer, source: e.target.value as TextSource })}
        >
          {SOURCES.map((s) => (
            <option key={s} value={s}>
              {thEdit.cover.textSources[s]}
            </option>
          ))}
        </select>
      </label>
      {layer.source === "custom" && (
        <label className="field">
          <span>{P.customText}</span>
          <input
            className="field__input"
            value={layer.text}
            onChange={(e) =>
              onChange({ ...layer, text: limitField(layer.text, e.target, 200) }, key("text"))
            }
          />
        </label>
      )}
      <FontPicker
        label={P.font}
        value={layer.font}
        weight={layer.weight}
        brandFonts={props.brandFonts}
        onChange={(font, weight) => onChange({ ...layer, font, weight })}
      />
      <Range
        label={P.size}
        value={layer.size}
        min={2}
        max={24}
        step={0.5}
        onChange={(size) => onChange({ ...layer, size }, key("size"))}
      />
      <Colour
        label={P.color}
        value={layer.color}
        onChange={(color) => onChange({ ...layer, color }, key("color"))}
      />
      <Check
        label={P.gradient}
        on={layer.gradient !== undefined}
        onChange={(on) =>
          onChange(on ? { ...layer, gradient: "#FF9F0A" } : without(layer, "gradient"))
        }
      />
      {layer.gradient !== undefined && (
        <Colour
          label={P.gradient}
          value={layer.gradient}
          onChange={(gradient) => onChange({ ...layer, gradient }, key("gradient"))}
        />
      )}
      <fieldset className="cd-strokes">
        <legend>{P.strokes}</legend>
        {layer.strokes.map((stroke, i) => (
          <div key={i} className="cd-stroke">
            <Colour
              label={`${P.strokes} ${i + 1}`}
              value={stroke.color}
              onChange={(color) =>
                onChange(
                  {
                    ...layer,
                    strokes: layer.strokes.map((s, j) => (j === i ? { ...s, color } : s)),
                  },
                  key(`stroke${i}c`),
                )
              }
            />
            <Range
              label={P.strokeWidth}
              value={stroke.width}
              min={2}
              max={36}
              onChange={(width) =>
                onChange(
                  {
                    ...layer,
                    strokes: layer.strokes.map((s, j) => (j === i ? { ...s, width } : s)),
                  },
                  key(`stroke${i}w`),
                )
              }
            />
            <Button
              size="sm"
              variant="ghost"
              onClick={() =>
                onChange({ ...layer, strokes: layer.strokes.filter((_, j) => j !== i) })
              }
            >
              {P.removeStroke(i + 1)}
            </Button>
          </div>
        ))}
        {layer.strokes.length < 3 && (
          <Button
            size="sm"
            variant="ghost"
            onClick={() =>
              onChange({
                ...layer,
                strokes: [
                  ...layer.strokes,
                  { color: layer.strokes.length === 0 ? "#111111" : "#FFFFFF", width: 12 },
                ],
              })
            }
          >
            {P.addStroke}
          </Button>
        )}
      </fieldset>
      <Check
        label={P.bg}
        on={layer.bg !== undefined}
        onChange={(on) =>
          onChange(
            on ? { ...layer, bg: { color: "#111111", shape: "round" } } : without(layer, "bg"),
          )
        }
      />
      {layer.bg && (
        <>
          <Colour
            label={P.bg}
            value={layer.bg.color}
            onChange={(color) => onChange({ ...layer, bg: { ...layer.bg!, color } }, key("bg"))}
          />
          <Chips
            label={P.bg}
            values={["rect", "round", "pill"] as const}
            value={layer.bg.shape}
            text={(v) => P.bgShapes[v]}
            onChange={(shape) => onChange({ ...layer, bg: { ...layer.bg!, shape } })}
          />
        </>
      )}
      <Chips
        label={P.align}
        values={["left", "center", "right"] as const}
        value={layer.align}
        text={(v) => P.aligns[v]}
        onChange={(align) => onChange({ ...layer, align })}
      />
      <Range
        label={P.maxLines}
        value={layer.maxLines ?? 2}
        min={1}
        max={4}
        onChange={(maxLines) => onChange({ ...layer, maxLines }, key("lines"))}
      />
      <Range
        label={P.skew}
        value={layer.skew ?? 0}
        min={0}
        max={20}
        unit="°"
        onChange={(skew) =>
          onChange(skew > 0 ? { ...layer, skew } : without(layer, "skew"), key("skew"))
        }
      />
      <label className="field">
        <span>{P.emphasis}</span>
        <input
          className="field__input"
          value={emphasis}
          onChange={(e) => {
            setEmphasis(e.target.value);
            onChange({ ...layer, emphasis: emphasisWords(e.target.value) }, key("emphasis"));
          }}
        />
      </label>
      <Colour
        label={P.emphasisColor}
        value={layer.emphasisColor}
        onChange={(emphasisColor) => onChange({ ...layer, emphasisColor }, key("emColor"))}
      />
      <Check
        label={P.clipAccent}
        on={layer.clipAccent}
        onChange={(clipAccent) => onChange({ ...layer, clipAccent })}
      />
    </>
  );
}

function ShapeProps(props: { layer: ShapeLayer; onChange: Change<ShapeLayer> }) {
  const { layer, onChange } = props;
  const key = (k: string) => `${k}:${layer.id}`;
  return (
    <>
      <label className="field">
        <span>{P.shape}</span>
        <select
          className="field__input"
          value={layer.shape}
          onChange={(e) => onChange({ ...layer, shape: e.target.value as ShapeKind })}
        >
          {SHAPES.map((s) => (
            <option key={s} value={s}>
              {P.shapes[s]}
            </option>
          ))}
        </select>
      </label>
      <Check
        label={P.fill}
        on={layer.fill !== null}
        onChange={(on) =>
          onChange(
            on ? { ...layer, fill: "#111111" } : without({ ...layer, fill: null }, "gradient"),
          )
        }
      />
      {layer.fill !== null && (
        <>
          <Colour
            label={P.fill}
            value={layer.fill}
            onChange={(fill) => onChange({ ...layer, fill }, key("fill"))}
          />
          <Check
            label={P.gradient}
            on={layer.gradient !== undefined}
            onChange={(on) =>
              onChange(on ? { ...layer, gradient: "#2A1B6E" } : without(layer, "gradient"))
            }
          />
          {layer.gradient !== undefined && (
            <Colour
              label={P.gradient}
              value={layer.gradient}
              onChange={(gradient) => onChange({ ...layer, gradient }, key("gradient"))}
            />
          )}
        </>
      )}
      <Check
        label={P.border}
        on={layer.border !== undefined}
        onChange={(on) =>
          onChange(
            on ? { ...layer, border: { color: "#FFFFFF", width: 6 } } : without(layer, "border"),
          )
        }
      />
      {layer.border && (
        <>
          <Colour
            label={P.border}
            value={layer.border.color}
            onChange={(color) =>
              onChange({ ...layer, border: { ...layer.border!, color } }, key("border"))
            }
          />
          <Range
            label={P.borderWidth}
            value={layer.border.width}
            min={1}
            max={30}
            onChange={(width) =>
              onChange({ ...layer, border: { ...layer.border!, width } }, key("borderW"))
            }
          />
        </>
      )}
    </>
  );
}

function StickerProps(props: { layer: StickerLayer; onChange: Change<StickerLayer> }) {
  const { layer, onChange } = props;
  const key = (k: string) => `${k}:${layer.id}`;
  return (
    <>
      <Chips
        label={P.stickerShape}
        values={["burst", "tag", "badge"] as const}
        value={layer.shape}
        text={(v) => P.stickerShapes[v]}
        onChange={(shape) => onChange({ ...layer, shape })}
      />
      <label className="field">
        <span>{P.stickerText}</span>
        <input
          className="field__input"
          value={layer.text}
          onChange={(e) =>
            onChange({ ...layer, text: limitField(layer.text, e.target, 24) }, key("text"))
          }
        />
      </label>
      <Colour
        label={P.fill}
        value={layer.bg}
        onChange={(bg) => onChange({ ...layer, bg }, key("bg"))}
      />
      <Colour
        label={P.textColor}
        value={layer.color}
        onChange={(color) => onChange({ ...layer, color }, key("color"))}
      />
    </>
  );
}

function ArrowProps(props: { layer: ArrowLayer; onChange: Change<ArrowLayer> }) {
  const { layer, onChange } = props;
  return (
    <>
      <Colour
        label={P.color}
        value={layer.color}
        onChange={(color) => onChange({ ...layer, color }, `color:${layer.id}`)}
      />
      <Check
        label={P.curve}
        on={layer.curve === true}
        onChange={(on) => onChange(on ? { ...layer, curve: true } : without(layer, "curve"))}
      />
      <Range
        label={P.thickness}
        value={layer.thick}
        min={5}
        max={40}
        onChange={(thick) => onChange({ ...layer, thick }, `thick:${layer.id}`)}
      />
    </>
  );
}

function EmojiProps(props: { layer: EmojiLayer; onChange: Change<EmojiLayer> }) {
  return (
    <div role="group" aria-label={P.emoji} className="cd-emoji">
      {DESIGNER_EMOJI.map((char) => (
        <ToggleChip
          key={char}
          pressed={props.layer.char === char}
          onClick={() => props.onChange({ ...props.layer, char })}
        >
          {char}
        </ToggleChip>
      ))}
    </div>
  );
}

function ImageProps(props: { layer: ImageLayer; onChange: Change<ImageLayer> }) {
  return (
    <Range
      label={P.radius}
      value={props.layer.radius ?? 0}
      min={0}
      max={50}
      onChange={(radius) =>
        props.onChange(
          radius > 0 ? { ...props.layer, radius } : without(props.layer, "radius"),
          `radius:${props.layer.id}`,
        )
      }
    />
  );
}

export function LayerProps(props: {
  layer: CoverLayer;
  onChange: (layer: CoverLayer, key?: string) => void;
  brandFonts: readonly BrandFontOption[];
}) {
  const { layer } = props;
  switch (layer.kind) {
    case "text":
      return <TextProps layer={layer} onChange={props.onChange} brandFonts={props.brandFonts} />;
    case "shape":
      return <ShapeProps layer={layer} onChange={props.onChange} />;
    case "sticker":
      return <StickerProps layer={layer} onChange={props.onChange} />;
    case "arrow":
      return <ArrowProps layer={layer} onChange={props.onChange} />;
    case "emoji":
      return <EmojiProps layer={layer} onChange={props.onChange} />;
    case "image":
      return <ImageProps layer={layer} onChange={props.onChange} />;
  }
}
