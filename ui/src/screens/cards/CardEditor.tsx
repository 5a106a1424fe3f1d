// The card text editor: a live preview, the template choice, the template's fields, emphasis,
// length and tone. A good card goes out on every keystroke; a half-filled one keeps showing and
// passing on the last good card.
import { useEffect, useId, useRef, useState } from "react";
import {
  CARD_TEMPLATES,
  CARD_TONES,
  cardTemplateText,
  type CardSpec,
  type CardTemplate,
} from "../../lib/cards/cardRecord";
import type { BrandFontFile } from "../../lib/fonts/loader";
import type { CardTheme } from "../../lib/style";
import { thCover } from "../../i18n/thCover";
import { CardPreview } from "./CardPreview";
import {
  LENGTH_RANGE,
  applyDraft,
  barsText,
  cardFields,
  fieldLabel,
  getPath,
  parseBars,
  parseEmphasis,
  parseList,
  parseNumber,
  setPath,
  switchTemplate,
  type CardField,
} from "./cardForm";
import type { JsonRecord } from "../../lib/json/record";

const T = thCover.cardEditor;

type Draft = JsonRecord;

/** The text a field shows for a value of the card. */
function fieldText(field: CardField, value: unknown): string {
  if (field.kind === "list") return Array.isArray(value) ? value.join("\n") : "";
  if (field.kind === "bars") return Array.isArray(value) ? barsText(value) : "";
  if (value === undefined || value === null) return "";
  return String(value);
}

export function CardEditor(props: {
  spec: CardSpec;
  onChange: (spec: CardSpec) => void;
  theme: CardTheme;
  frame: { width: number; height: number };
  brandFonts?: readonly BrandFontFile[];
  /** The scene's line, the headline of a switch to a title card. */
  line: string;
}) {
  const { spec, onChange, frame } = props;
  const [draft, setDraft] = useState<Draft>(() => ({ ...spec }));
  // Typed text of the fields whose value is parsed, kept as typed until the template changes.
  const [raw, setRaw] = useState<Record<string, string>>({});
  const [valid, setValid] = useState(true);
  const [shown, setShown] = useState(spec);
  const ids = useId();
  const lastGood = useRef(spec);

  // A card changed from outside (an undo) starts the form afresh; its own edits coming back do not.
  useEffect(() => {
    if (spec === lastGood.current || JSON.stringify(spec) === JSON.stringify(lastGood.current))
      return;
    lastGood.current = spec;
    setDraft({ ...spec });
    setRaw({});
    setValid(true);
    setShown(spec);
  }, [spec]);

  const commit = (next: Draft) => {
    setDraft(next);
    const result = applyDraft(next, lastGood.current);
    setValid(result.valid);
    if (result.valid) {
      lastGood.current = result.spec;
      setShown(result.spec);
      onChange(result.spec);
    }
  };

  const edit = (path: string, value: unknown, text?: string) => {
    if (text !== undefined) setRaw((r) => ({ ...r, [path]: text }));
    commit(setPath(draft, path, value));
  };

  const pickTemplate = (template: CardTemplate) => {
    if (template === draft.template) return;
    const next = switchTemplate(lastGood.current, template, props.line);
    setRaw({});
    commit({ ...next });
  };

  const template = (
    CARD_TEMPLATES.includes(draft.template as CardTemplate) ? draft.template : spec.template
  ) as CardTemplate;
  const landscape = frame.width > frame.height;
  const durationSec = typeof draft.durationSec === "number" ? draft.durationSec : spec.durationSec;

  const field = (f: CardField) => {
    const id = `${ids}-${f.path}`;
    const value = getPath(draft, f.path);
    const label = fieldLabel(f);
    switch (f.kind) {
      case "switch":
        return (
          <label key={f.path} className="switch">
            <input
              type="checkbox"
              checked={value !== false}
              onChange={(e) => edit(f.path, e.target.checked)}
            />{" "}
            {label}
          </label>
        );
      case "choice":
        return (
          <label key={f.path} htmlFor={id} className="field">
            <span>{label}</span>
            <select
              id={id}
              value={typeof value === "string" ? value : ""}
              onChange={(e) => edit(f.path, e.target.value || undefined)}
            >
              <option value="">{T.winners.none}</option>
              <option value="left">{T.winners.left}</option>
              <option value="right">{T.winners.right}</option>
            </select>
          </label>
        );
      default: {
        const text = raw[f.path] ?? fieldText(f, value);
        const parse = (t: string): unknown =>
          f.kind === "list"
            ? parseList(t)
            : f.kind === "bars"
              ? parseBars(t)
              : f.kind === "number"
                ? parseNumber(t)
                : t;
        const multi = f.kind === "list" || f.kind === "bars" || f.kind === "long";
        const onText = (t: string) =>
          edit(f.path, parse(t), f.kind === "text" || f.kind === "long" ? undefined : t);
        return (
          <label key={f.path} htmlFor={id} className="field">
            <span>{label}</span>
            {multi ? (
              <textarea
                id={id}
                rows={f.kind === "long" ? 2 : 4}
                value={text}
                onChange={(e) => onText(e.target.value)}
              />
            ) : (
              <input
                id={id}
                inputMode={f.kind === "number" ? "decimal" : undefined}
                value={text}
                onChange={(e) => onText(e.target.value)}
              />
            )}
          </label>
        );
      }
    }
  };

  const emphasisText =
    raw.emphasis ?? (Array.isArray(draft.emphasis) ? draft.emphasis.join(", ") : "");

  return (
    <div className="card-editor">
      <div className="card-editor-preview">
        <CardPreview
          spec={shown}
          theme={props.theme}
          frame={frame}
          {...(props.brandFonts ? { brandFonts: props.brandFonts } : {})}
          width={landscape ? 280 : 200}
        />
        <p className="muted">{T.size(frame.width, frame.height, shown.durationSec)}</p>
      </div>
      <div className="card-editor-form">
        <fieldset>
          <legend>{T.templates}</legend>
          <div role="radiogroup" aria-label={T.templates} className="card-templates">
            {CARD_TEMPLATES.map((t) => (
              <label key={t} title={cardTemplateText(t).hint}>
                <input
                  type="radio"
                  name={`${ids}-template`}
                  checked={template === t}
                  onChange={() => pickTemplate(t)}
                />{" "}
                {cardTemplateText(t).label}
              </label>
            ))}
          </div>
          <p className="muted">{cardTemplateText(template).hint}</p>
        </fieldset>
        {cardFields(template).map(field)}
        <label htmlFor={`${ids}-emphasis`} className="field">
          <span>{T.emphasis}</span>
          <input
            id={`${ids}-emphasis`}
            value={emphasisText}
            onChange={(e) => {
              const words = parseEmphasis(e.target.value);
              edit("emphasis", words.length ? words : undefined, e.target.value);
            }}
          />
        </label>
        <label htmlFor={`${ids}-length`} className="field">
          <span>
            {T.length} {durationSec.toFixed(1)} วิ
          </span>
          <input
            id={`${ids}-length`}
            type="range"
            min={LENGTH_RANGE.min}
            max={LENGTH_RANGE.max}
            step={LENGTH_RANGE.step}
            value={durationSec}
            onChange={(e) => edit("durationSec", Number(e.target.value))}
          />
        </label>
        <label htmlFor={`${ids}-tone`} className="field">
          <span>{T.tone}</span>
          <select
            id={`${ids}-tone`}
            value={typeof draft.tone === "string" ? draft.tone : "auto"}
            onChange={(e) => edit("tone", e.target.value)}
          >
            {CARD_TONES.map((tone) => (
              <option key={tone} value={tone}>
                {T.tones[tone]}
              </option>
            ))}
          </select>
        </label>
        {!valid && (
          <p role="status" className="warn">
            {T.incomplete}
          </p>
        )}
      </div>
    </div>
  );
}
