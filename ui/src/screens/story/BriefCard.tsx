// The brief card of the story and footage steps: what the clip is about, its kind and its length,
// told to the AI before it proposes. Collapsed it is one line; open it edits the brief in place.
import { useState } from "react";
import { useNavigate } from "react-router";
import { projectStepPath } from "../../app/paths";
import { thBoard } from "../../i18n/thBoard";
import { briefHeadline, briefText, suggestLength } from "../../lib/board/story";
import { clock } from "../../lib/cut/replan";
import type { Channel, LengthPreset, Project } from "../../lib/project/types";
import { cutToLimit, limitField } from "../../lib/thai/graphemes";
import { channelKinds } from "../../flow/channelEdits";
import { useChannelEdits } from "../shared/useChannelEdits";
import { currentVoiceMode } from "../footage/footageRules";
import { Button, ToggleChip } from "../../ui";
import { useBriefEdits } from "./useBriefEdits";

const T = thBoard.brief;
const BUILT_IN_KINDS = ["howto", "story", "review", "news", "fun"] as const;
const LENGTHS: LengthPreset[] = [15, 30, 60, 90, "custom", "auto"];

export function BriefCard(props: {
  project: Project;
  channel: Channel;
  open: boolean;
  onToggle?(): void;
  onPropose?(): void;
  proposing?: boolean;
}) {
  const { project, channel } = props;
  const channelEdits = useChannelEdits();
  const edits = useBriefEdits(project.id);
  const navigate = useNavigate();
  const [adding, setAdding] = useState<string | null>(null);
  const brief = project.brief;
  const kind = (brief as { kind?: string }).kind;
  const lengthText =
    brief.lengthPreset === "auto"
      ? T.auto
      : T.sec(brief.lengthPreset === "custom" ? brief.customLengthSec : brief.lengthPreset);

  if (!props.open) {
    return (
      <button type="button" className="brief-card brief-card--line" onClick={props.onToggle}>
        {T.collapsed(briefHeadline(project), lengthText)}
      </button>
    );
  }

  const kinds = channelKinds(channel);
  const chooseKind = (id: string, label?: string) => {
    if (kind === id) edits.clearKind();
    else edits.setKind(id, label);
  };
  const saveKind = () => {
    const label = cutToLimit((adding ?? "").trim(), 60);
    setAdding(null);
    if (!label) return;
    let found = kinds.find((k) => k.label === label);
    if (!found) {
      found = { id: `ck${Date.now().toString(36)}`, label };
      const added = found;
      channelEdits.addClipKind(channel.id, added);
    }
    edits.setKind(`custom:${found.id}`, found.label);
  };
  const voice = currentVoiceMode(project);
  const music = voice === "music";
  // A music cut and a footage voice-over are not measured by the speech in the footage.
  const suggestion = voice === "speech" ? suggestLength(project.footage) : null;
  const numeric =
    brief.lengthPreset === "custom"
      ? brief.customLengthSec
      : typeof brief.lengthPreset === "number"
        ? brief.lengthPreset
        : null;
  const hasScript = project.script.some((line) => line.text.trim() !== "");
  const refit = () => edits.settleLength();

  const lengthField = (
    <>
      <label className="field">
        <span className="field__label">{T.length}</span>
        <select
          className="field__input"
          value={String(brief.lengthPreset)}
          onChange={(event) => {
            const v = event.target.value;
            const preset = (v === "custom" || v === "auto" ? v : Number(v)) as LengthPreset;
            edits.setLength(preset);
          }}
        >
          {LENGTHS.map((l) => (
            <option key={String(l)} value={String(l)}>
              {l === "custom" ? T.custom : l === "auto" ? T.auto : T.sec(l)}
            </option>
          ))}
        </select>
      </label>
      {brief.lengthPreset === "custom" && (
        <input
          className="field__input"
          type="number"
          min={5}
          max={600}
          aria-label={T.custom}
          value={brief.customLengthSec || ""}
          onChange={(event) => {
            const seconds = Math.min(600, Math.max(0, Math.round(Number(event.target.value) || 0)));
            edits.typeLength(seconds);
          }}
          // The beats are refitted once the creator has settled on a length.
          onBlur={refit}
          onKeyDown={(event) => {
            if (event.key === "Enter") refit();
          }}
        />
      )}
      <p className="muted">{music ? T.musicLengthTip : T.lengthTip}</p>
    </>
  );

  if (music) {
    return (
      <div className="brief-card card">
        <h3>{T.musicHeading}</h3>
        {lengthField}
        {props.onPropose && (
          <Button variant="primary" disabled={props.proposing} onClick={props.onPropose}>
            {T.proposeWithBrief}
          </Button>
        )}
      </div>
    );
  }

  return (
    <div className="brief-card card">
      <h3>
        {T.heading} <span className="muted">{T.optional}</span>
      </h3>
      <label className="field">
        <span className="field__label">{T.topic}</span>
        <textarea
          className="field__input"
          rows={2}
          placeholder={T.topicPlaceholder}
          value={briefText(brief)}
          onChange={(event) => {
            edits.setText(event.target.value);
          }}
        />
      </label>
      <div className="brief-card__kinds" role="group">
        {kinds.map((k) => (
          <span key={k.id} className="brief-card__kind">
            <ToggleChip
              pressed={kind === `custom:${k.id}`}
              onClick={() => chooseKind(`custom:${k.id}`, k.label)}
            >
              {k.label}
            </ToggleChip>
            <button
              type="button"
              className="brief-card__remove"
              aria-label={T.removeKind(k.label)}
              onClick={() => channelEdits.removeClipKind(channel.id, k.id)}
            >
              ×
            </button>
          </span>
        ))}
        {BUILT_IN_KINDS.map((id) => (
          <ToggleChip key={id} pressed={kind === id} onClick={() => chooseKind(id)}>
            {T.kinds[id]}
          </ToggleChip>
        ))}
        {adding === null ? (
          <Button size="sm" variant="ghost" onClick={() => setAdding("")}>
            {T.addKind}
          </Button>
        ) : (
          <span className="brief-card__add">
            <input
              className="field__input"
              autoFocus
              placeholder={T.kindPlaceholder}
              value={adding}
              onChange={(event) => setAdding(limitField(adding, event.target, 60))}
              onKeyDown={(event) => {
                if (event.key === "Escape") setAdding(null);
                if (event.key === "Enter") {
                  event.preventDefault();
                  saveKind();
                }
              }}
            />
            <Button size="sm" onClick={saveKind}>
              {T.save}
            </Button>
            <Button size="sm" variant="ghost" onClick={() => setAdding(null)}>
              {T.cancel}
            </Button>
          </span>
        )}
      </div>
      {lengthField}
      <p className="brief-card__suggest muted">
        {T.ratios(((project.override.ratios as string[] | undefined) ?? [brief.ratio]).join(" + "))}{" "}
        {suggestion && (
          <>
            {T.speech(clock(suggestion.speechSec))}{" "}
            {suggestion.suggested !== numeric ? (
              <button
                type="button"
                className="link"
                onClick={() => edits.setLength(suggestion.suggested as LengthPreset)}
              >
                {T.suggest(suggestion.suggested)}
              </button>
            ) : (
              T.suggest(suggestion.suggested)
            )}
          </>
        )}
        {hasScript && (
          <>
            {" "}
            {T.hasScript}{" "}
            <button
              type="button"
              className="link"
              onClick={() => navigate(projectStepPath(project.id, "script"))}
            >
              {T.seeScript}
            </button>
          </>
        )}
      </p>
      {suggestion && numeric !== null && numeric > suggestion.capacity && (
        <p className="form-error">{T.notEnough(numeric)}</p>
      )}
      {props.onPropose && (
        <Button variant="primary" disabled={props.proposing} onClick={props.onPropose}>
          {T.proposeWithBrief}
        </Button>
      )}
    </div>
  );
}
