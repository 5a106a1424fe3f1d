// The structure-template editor: a dialog over a copy of one template (its name, target length,
// beats with their purposes and colours, and whether new projects start from it). Nothing is
// stored until it is saved; the checks show once a save was tried.
import { ArrowDown, ArrowUp, Trash2 } from "lucide-react";
import { useState } from "react";
import { thProfile } from "../../../i18n/thProfile";
import { colorName } from "../../../lib/style/colorNames";
import type { StructureTemplate } from "../../../lib/project/types";
import { Button, OverlayPanel, Pill } from "../../../ui";
import {
  addBeat,
  BEAT_COLOURS,
  beatColour,
  beatsTotal,
  fitTag,
  moveBeat,
  removeBeat,
  templateProblems,
  type TemplateBeat,
} from "./rules";
import { BeatBar } from "./BeatBar";
import { limitField } from "../../../lib/thai/graphemes";

const T = thProfile.editor;
const QUICK_TARGETS = [15, 30, 45, 60, 90];

const numberOf = (text: string) => (text.trim() === "" ? NaN : Number(text));
const shownNumber = (value: number) => (Number.isFinite(value) ? String(value) : "");

export interface TemplateEditorProps {
  template: StructureTemplate;
  isNew: boolean;
  isDefault: boolean;
  /** Only one template left: it cannot be deleted. */
  lastOne: boolean;
  onSave: (draft: StructureTemplate, makeDefault: boolean) => void;
  onDuplicate: () => void;
  onDelete: () => void;
  onClose: () => void;
}

export function TemplateEditor(props: TemplateEditorProps) {
  const [draft, setDraft] = useState<StructureTemplate>(() => structuredClone(props.template));
  const [makeDefault, setMakeDefault] = useState(props.isDefault);
  const [tried, setTried] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const beats = draft.beats as TemplateBeat[];
  const setBeats = (next: TemplateBeat[]) => setDraft({ ...draft, beats: next });
  const setBeat = (index: number, change: Partial<TemplateBeat>) =>
    setBeats(beats.map((b, i) => (i === index ? { ...b, ...change } : b)));
  const problems = templateProblems(draft);
  const total = beatsTotal(beats);
  const target = draft.approxSec;
  const tag = fitTag(total, target);
  const hasTarget = Number.isFinite(target) && target > 0;

  const save = () => {
    setTried(true);
    if (problems.length === 0) props.onSave(draft, makeDefault);
  };

  const footer = (
    <>
      {!props.isNew ? (
        confirming ? (
          <span className="ch-confirm" role="group">
            {thProfile.templates.confirm(props.template.name)}{" "}
            <Button size="sm" onClick={() => setConfirming(false)}>
              {thProfile.templates.keep}
            </Button>{" "}
            <Button size="sm" variant="danger" onClick={props.onDelete}>
              {thProfile.templates.confirmRemove}
            </Button>
          </span>
        ) : (
          <>
            <Button size="sm" variant="ghost" onClick={props.onDuplicate}>
              {thProfile.templates.duplicate}
            </Button>
            <Button
              size="sm"
              variant="ghost"
              disabled={props.lastOne}
              title={props.lastOne ? thProfile.templates.lastOne : undefined}
              onClick={() => setConfirming(true)}
            >
              {thProfile.templates.remove}
            </Button>
          </>
        )
      ) : null}
      <span className="ch-spacer" />
      <Button onClick={props.onClose}>{T.cancel}</Button>
      <Button variant="primary" onClick={save}>
        {props.isNew ? T.create : T.save}
      </Button>
    </>
  );

  return (
    <OverlayPanel
      open
      variant="modal"
      width={600}
      title={props.isNew ? T.createTitle : T.editTitle}
      description={T.tip}
      onClose={props.onClose}
      footer={footer}
      className="ch-template-editor"
    >
      <div className="ch-editor-row">
        <label className="ch-field">
          <span className="field__label">{T.name}</span>
          <input
            className="field__input"
            value={draft.name}
            aria-invalid={tried && draft.name.trim() === "" ? true : undefined}
            onChange={(event) =>
              setDraft({ ...draft, name: limitField(draft.name, event.target, 60) })
            }
          />
        </label>
        <label className="ch-field">
          <span className="field__label">{T.target}</span>
          <input
            type="number"
            className="field__input"
            min={5}
            max={600}
            value={shownNumber(target)}
            aria-invalid={tried && !hasTarget ? true : undefined}
            onChange={(event) => setDraft({ ...draft, approxSec: numberOf(event.target.value) })}
          />
        </label>
        <div className="chips" role="group" aria-label={T.target}>
          {QUICK_TARGETS.map((sec) => (
            <button
              key={sec}
              type="button"
              className={`toggle-chip${target === sec ? " is-on" : ""}`}
              aria-pressed={target === sec}
              onClick={() => setDraft({ ...draft, approxSec: sec })}
            >
              {T.seconds(sec)}
            </button>
          ))}
        </div>
      </div>

      <p className="ch-total">
        {T.total(Math.round(total * 10) / 10)}
        {hasTarget ? T.ofTarget(target) : ""}{" "}
        {tag?.kind === "fits" ? <Pill tone="green">{T.fits}</Pill> : null}
        {tag?.kind === "over" ? <Pill tone="red">{T.over(tag.by)}</Pill> : null}
        {tag?.kind === "short" ? <Pill tone="amber">{T.short(tag.by)}</Pill> : null}
      </p>
      <BeatBar beats={beats} target={hasTarget ? target : undefined} />

      <h3 className="ch-subhead">{T.beats(beats.length)}</h3>
      <ol className="ch-beats">
        {beats.map((beat, i) => (
          <li key={beat.id} className="ch-beat">
            <div className="ch-beat__row">
              <span className="ch-beat__no" style={{ background: beatColour(beat) }}>
                {i + 1}
              </span>
              <input
                className="field__input"
                aria-label={T.beatLabel(i + 1)}
                value={beat.label}
                aria-invalid={tried && beat.label.trim() === "" ? true : undefined}
                onChange={(event) =>
                  setBeat(i, { label: limitField(beat.label, event.target, 30) })
                }
              />
              <input
                type="number"
                className="field__input ch-beat__sec"
                aria-label={T.beatLength(i + 1)}
                min={1}
                max={600}
                value={shownNumber(beat.durationSec)}
                aria-invalid={
                  tried && !(Number.isFinite(beat.durationSec) && beat.durationSec >= 1)
                    ? true
                    : undefined
                }
                onChange={(event) => setBeat(i, { durationSec: numberOf(event.target.value) })}
              />
              <span className="muted">{T.unit}</span>
              <Button
                size="sm"
                variant="ghost"
                aria-label={T.up}
                title={T.up}
                disabled={i === 0}
                onClick={() => setBeats(moveBeat(beats, i, -1))}
                icon={<ArrowUp size={14} aria-hidden="true" />}
              />
              <Button
                size="sm"
                variant="ghost"
                aria-label={T.down}
                title={T.down}
                disabled={i === beats.length - 1}
                onClick={() => setBeats(moveBeat(beats, i, 1))}
                icon={<ArrowDown size={14} aria-hidden="true" />}
              />
              <Button
                size="sm"
                variant="ghost"
                aria-label={T.removeBeat}
                title={T.removeBeat}
                disabled={beats.length <= 1}
                onClick={() => setBeats(removeBeat(beats, i))}
                icon={<Trash2 size={14} aria-hidden="true" />}
              />
            </div>
            <textarea
              className="field__input"
              rows={2}
              aria-label={T.purpose(i + 1)}
              placeholder={T.purposePlaceholder}
              value={beat.purpose ?? ""}
              onChange={(event) =>
                setBeat(i, { purpose: limitField(beat.purpose ?? "", event.target, 200) })
              }
            />
            <div role="radiogroup" aria-label={T.colour(i + 1)} className="swatches">
              {BEAT_COLOURS.map((colour) => {
                const on = beatColour(beat).toUpperCase() === colour;
                return (
                  <button
                    key={colour}
                    type="button"
                    role="radio"
                    aria-checked={on}
                    aria-label={T.colourName(colorName(colour))}
                    title={T.colourName(colorName(colour))}
                    className={`swatch${on ? " is-on" : ""}`}
                    style={{ background: colour }}
                    onClick={() => setBeat(i, { color: colour })}
                  />
                );
              })}
            </div>
          </li>
        ))}
      </ol>
      <Button size="sm" onClick={() => setBeats(addBeat(beats))}>
        {T.addBeat}
      </Button>

      <label className="ch-switch" title={props.isDefault ? T.alreadyDefault : T.defaultTip}>
        <input
          type="checkbox"
          role="switch"
          checked={makeDefault}
          disabled={props.isDefault}
          onChange={(event) => setMakeDefault(event.target.checked)}
        />
        {T.makeDefault}
      </label>

      {tried && problems.length > 0 ? (
        <p role="alert" className="form-error">
          {problems.join(" · ")}
        </p>
      ) : null}
    </OverlayPanel>
  );
}
