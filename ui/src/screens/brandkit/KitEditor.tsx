// A confirmed kit: its summary, and the editor of its colours, fonts, rules and shape. Changes of
// colours, fonts and shape are applied to the channel's look again; rule edits only store the kit.
import { useState } from "react";
import {
  BRAND_COLOR_ROLES,
  normalizeHex,
  type BrandColorRole,
  type BrandCorners,
  type BrandKit,
  type BrandRules,
} from "../../lib/brandkit/kit";
import { fontDisplayName, type NamedBrandFont } from "../../lib/brandkit/check";
import { colorName } from "../../lib/style/colorNames";
import { thBrand } from "../../i18n/thBrand";
import { Button } from "../../ui";
import { FontPicker, type BrandFontOption } from "../style/FontPicker";
import { HexField } from "./ReviewPanel";

const P = thBrand.panel;
const S = P.summary;
const E = P.editor;
const CORNERS: readonly BrandCorners[] = ["sharp", "soft", "rounded"];

export function KitSummary(props: {
  kit: BrandKit;
  brandFonts: readonly NamedBrandFont[];
  editing: boolean;
  onEditing: (on: boolean) => void;
}) {
  const { kit } = props;
  const count = kit.rules.tone.length + kit.rules.do.length + kit.rules.dont.length;
  const font = (f: unknown) =>
    typeof f === "string" && f ? fontDisplayName(f, props.brandFonts) : "";
  return (
    <div className="bk-summary">
      <span className="bk-summary__swatches">
        {kit.colors.map((c) => (
          <span
            key={c.hex + c.role}
            className="bk-swatch"
            style={{ background: c.hex }}
            title={S.swatch(P.roles[c.role], colorName(c.hex), c.hex)}
          />
        ))}
      </span>
      {font(kit.fonts.heading) && <span>{S.heading(font(kit.fonts.heading))}</span>}
      {font(kit.fonts.body) && <span>{S.body(font(kit.fonts.body))}</span>}
      <span>
        {S.rules(count)}
        {kit.rules.tagline ? S.tagline(kit.rules.tagline) : ""}
      </span>
      <Button size="sm" variant="ghost" onClick={() => props.onEditing(!props.editing)}>
        {props.editing ? S.closeEdit : S.edit}
      </Button>
    </div>
  );
}

/** Items of a list field: split at commas (also the full-width one) and new lines, or lines only. */
export function splitList(text: string, commas: boolean): string[] {
  return text
    .split(commas ? /[,，\n]/u : /\n/u)
    .map((item) => item.trim())
    .filter(Boolean);
}

function ListField(props: {
  label: string;
  tip?: string;
  value: readonly string[];
  commas: boolean;
  placeholder: string;
  onCommit: (items: string[]) => void;
}) {
  const joined = props.value.join(props.commas ? ", " : "\n");
  const [text, setText] = useState(joined);
  const [shown, setShown] = useState(joined);
  if (shown !== joined) {
    setShown(joined);
    setText(joined);
  }
  const commit = () => {
    const items = splitList(text, props.commas);
    if (items.join("\n") !== props.value.join("\n")) props.onCommit(items);
  };
  const rows = Math.min(6, Math.max(2, props.value.length + 1));
  return (
    <label className="field" title={props.tip}>
      <span>{props.label}</span>
      {props.commas ? (
        <input
          className="field__input"
          value={text}
          placeholder={props.placeholder}
          onChange={(e) => setText(e.target.value)}
          onBlur={commit}
        />
      ) : (
        <textarea
          className="field__input"
          rows={rows}
          value={text}
          placeholder={props.placeholder}
          onChange={(e) => setText(e.target.value)}
          onBlur={commit}
        />
      )}
    </label>
  );
}

export function KitEditor(props: {
  kit: BrandKit;
  brandFontOptions: readonly BrandFontOption[];
  fontUploading: boolean;
  onUploadFont: () => void;
  /** Colours, fonts or shape changed: the kit is applied to the style again. */
  onLook: (kit: BrandKit) => void;
  /** Rules changed: only the kit is stored. */
  onRules: (kit: BrandKit) => void;
}) {
  const { kit } = props;
  const [newHex, setNewHex] = useState("#2563EB");
  const colors = kit.colors;
  const look = (change: Partial<BrandKit>) => props.onLook({ ...kit, ...change });
  const rules = (change: Partial<BrandRules>) =>
    props.onRules({ ...kit, rules: { ...kit.rules, ...change } });
  const canAdd = normalizeHex(newHex) !== "" && colors.length < 12;
  const heading =
    typeof kit.fonts.heading === "string" && kit.fonts.heading ? kit.fonts.heading : "Kanit";
  const headingWeight = typeof kit.fonts.headingWeight === "number" ? kit.fonts.headingWeight : 700;
  const body =
    typeof kit.fonts.body === "string" && kit.fonts.body
      ? kit.fonts.body
      : typeof kit.fonts.heading === "string" && kit.fonts.heading
        ? kit.fonts.heading
        : "Kanit";
  const bodyWeight = typeof kit.fonts.bodyWeight === "number" ? kit.fonts.bodyWeight : 400;
  const upload = { onUploadBrand: props.onUploadFont, uploading: props.fontUploading };

  return (
    <section className="bk-editor" aria-label={E.title}>
      <h5>{E.title}</h5>
      <ul className="bk-colors">
        {colors.map((c, i) => {
          const patch = (change: Partial<typeof c>) =>
            look({ colors: colors.map((x, k) => (k === i ? { ...x, ...change } : x)) });
          return (
            <li key={`${i}-${c.hex}`}>
              <span className="bk-swatch" style={{ background: c.hex }} aria-hidden="true" />
              <HexField
                value={c.hex}
                label={E.colorHex(c.hex)}
                onChange={(hex) => patch({ hex })}
              />
              <select
                aria-label={E.colorRole(c.hex)}
                value={c.role}
                onChange={(e) => patch({ role: e.target.value as BrandColorRole })}
              >
                {BRAND_COLOR_ROLES.map((r) => (
                  <option key={r} value={r}>
                    {P.roles[r]}
                  </option>
                ))}
              </select>
              <input
                className="field__input"
                aria-label={E.colorName(c.hex)}
                defaultValue={c.name ?? ""}
                onBlur={(e) => {
                  const name = e.target.value.trim();
                  if (name === (c.name ?? "")) return;
                  const { name: _old, ...rest } = c;
                  look({
                    colors: colors.map((x, k) => (k === i ? (name ? { ...rest, name } : rest) : x)),
                  });
                }}
              />
              <Button
                size="sm"
                variant="ghost"
                aria-label={E.removeColor(c.hex)}
                onClick={() => look({ colors: colors.filter((_, k) => k !== i) })}
              >
                ×
              </Button>
            </li>
          );
        })}
      </ul>
      <div className="bk-add-color">
        <input
          type="color"
          aria-label={E.newColor}
          value={normalizeHex(newHex).toLowerCase() || "#2563eb"}
          onChange={(e) => setNewHex(e.target.value.toUpperCase())}
        />
        <input
          className="field__input bk-hex"
          aria-label={E.newHex}
          value={newHex}
          onChange={(e) => setNewHex(e.target.value)}
        />
        <Button
          size="sm"
          disabled={!canAdd}
          onClick={() =>
            look({
              colors: [
                ...colors,
                {
                  hex: normalizeHex(newHex),
                  role: colors.some((c) => c.role === "primary") ? "secondary" : "primary",
                },
              ],
            })
          }
        >
          {E.addColor}
        </Button>
      </div>
      <div title={E.headingFontTip}>
        <FontPicker
          label={E.headingFont}
          value={heading}
          weight={headingWeight}
          brandFonts={props.brandFontOptions}
          {...upload}
          onChange={(font, weight) =>
            look({ fonts: { ...kit.fonts, heading: font, headingWeight: weight } })
          }
        />
      </div>
      <div title={E.bodyFontTip}>
        <FontPicker
          label={E.bodyFont}
          value={body}
          weight={bodyWeight}
          brandFonts={props.brandFontOptions}
          {...upload}
          onChange={(font, weight) =>
            look({ fonts: { ...kit.fonts, body: font, bodyWeight: weight } })
          }
        />
      </div>
      <ListField
        label={E.tone}
        value={kit.rules.tone}
        commas
        placeholder={E.tonePlaceholder}
        onCommit={(tone) => rules({ tone })}
      />
      <ListField
        label={E.do}
        value={kit.rules.do}
        commas={false}
        placeholder={E.linePlaceholder}
        onCommit={(d) => rules({ do: d })}
      />
      <ListField
        label={E.dont}
        value={kit.rules.dont}
        commas={false}
        placeholder={E.linePlaceholder}
        onCommit={(dont) => rules({ dont })}
      />
      <ListField
        label={E.style}
        value={kit.rules.style}
        commas
        placeholder={E.stylePlaceholder}
        onCommit={(style) => rules({ style })}
      />
      <label className="field">
        <span>{E.tagline}</span>
        <input
          className="field__input"
          defaultValue={kit.rules.tagline ?? ""}
          key={kit.rules.tagline ?? ""}
          onBlur={(e) => {
            const tagline = e.target.value.trim();
            if (tagline === (kit.rules.tagline ?? "")) return;
            const { tagline: _old, ...rest } = kit.rules;
            props.onRules({ ...kit, rules: tagline ? { ...rest, tagline } : rest });
          }}
        />
      </label>
      <ListField
        label={E.mood}
        tip={E.moodTip}
        value={kit.rules.brollMood}
        commas
        placeholder={E.moodPlaceholder}
        onCommit={(brollMood) => rules({ brollMood })}
      />
      <label className="field">
        <span>{E.corners}</span>
        <select
          value={kit.shape.corners}
          onChange={(e) =>
            look({ shape: { ...kit.shape, corners: e.target.value as BrandCorners } })
          }
        >
          {CORNERS.map((c) => (
            <option key={c} value={c}>
              {P.corners[c]}
            </option>
          ))}
        </select>
      </label>
      <label className="switch" title={E.decorTip}>
        <input
          type="checkbox"
          checked={kit.shape.decor}
          onChange={(e) => look({ shape: { ...kit.shape, decor: e.target.checked } })}
        />{" "}
        {E.decor}
      </label>
      <label className="field" title={E.clearSpaceTip}>
        <span>
          {E.clearSpace} {Math.round(kit.shape.logoClearSpace * 100)}%
        </span>
        <input
          type="range"
          aria-label={E.clearSpace}
          min={0}
          max={0.3}
          step={0.05}
          value={kit.shape.logoClearSpace}
          onChange={(e) =>
            look({ shape: { ...kit.shape, logoClearSpace: Number(e.target.value) } })
          }
        />
      </label>
    </section>
  );
}
