// The brief of the script step: where the script comes from, what the clip is about, its length
// (fitted to the structure, with how far the structure is off), its frame, who speaks and the
// hook's style.
import { thProfile } from "../../i18n/thProfile";
import { thScript } from "../../i18n/thScript";
import { briefTargetSec, checkLength } from "../../lib/length/presets";
import type { ScriptSource } from "../../flow/scriptEdits";
import type { Channel, LengthPreset, Project, Ratio, Speaker } from "../../lib/project/types";
import { HookStylePicker, hookStyleValue } from "../channel/profile/HookStylePicker";

export const SCRIPT_TEXTS = thScript;

import { spokenLength, structureTotal } from "./scriptRules";
import type { ScriptEdits } from "./useScriptEdits";

const T = SCRIPT_TEXTS;
const PRESETS: readonly LengthPreset[] = [15, 30, 60, 90, "custom", "auto"];
const RATIOS: readonly Ratio[] = ["9:16", "1:1", "4:5", "16:9"];

export function ScriptBrief(props: {
  project: Project;
  channel: Channel;
  edits: ScriptEdits;
  fitToTarget(seconds: number | null): void;
  fittedTarget: number | null;
}) {
  const { project, channel, edits, fitToTarget, fittedTarget } = props;
  const target = briefTargetSec(project.brief);
  const total = structureTotal(project.beats);
  const fit = checkLength(total, target);
  const spoken = spokenLength(project.script, project.beats);
  const filled = project.script.filter((line) => line.text.trim() !== "").length;
  const setPreset = (preset: LengthPreset) => {
    edits.setLengthPreset(preset);
    fitToTarget(
      briefTargetSec({ lengthPreset: preset, customLengthSec: project.brief.customLengthSec }),
    );
  };

  return (
    <section className="script-brief">
      <label className="field">
        <span className="field__label">{T.source}</span>
        <select
          value={project.scriptSource === "paste" ? "paste" : "ai"}
          onChange={(event) => edits.setSource(event.target.value as ScriptSource)}
        >
          <option value="ai">{T.sourceAi}</option>
          <option value="paste">{T.sourcePaste}</option>
        </select>
      </label>
      <label className="field">
        <span className="field__label">{T.brief}</span>
        <textarea
          className="field__input"
          rows={3}
          placeholder={T.briefPlaceholder}
          value={[project.brief.topic, project.brief.note].filter(Boolean).join("\n")}
          onChange={(event) => edits.setBrief(event.target.value)}
        />
      </label>

      <div className="script-row">
        <span className="field__label">{T.length}</span>
        <div className="chips" role="radiogroup" aria-label={T.length}>
          {PRESETS.map((preset) => (
            <button
              key={String(preset)}
              type="button"
              role="radio"
              aria-checked={project.brief.lengthPreset === preset}
              className={`btn btn-sm${project.brief.lengthPreset === preset ? " btn-primary" : ""}`}
              onClick={() => setPreset(preset)}
            >
              {T.presets[preset]}
            </button>
          ))}
        </div>
        {project.brief.lengthPreset === "custom" && (
          <input
            type="number"
            min={5}
            max={600}
            className="field__input script-custom"
            aria-label={T.customSec}
            value={project.brief.customLengthSec || ""}
            onChange={(event) => {
              edits.setCustomSeconds(Math.min(600, Math.max(0, Number(event.target.value) || 0)));
            }}
            onBlur={() => fitToTarget(briefTargetSec(project.brief))}
            onKeyDown={(event) => {
              if (event.key === "Enter") fitToTarget(briefTargetSec(project.brief));
            }}
          />
        )}
        <span className={`script-total fit-${fit}`}>
          {target ? T.total(total, target) : T.totalAuto(total)}
        </span>
        {target && fit === "over" && (
          <span className="form-error">
            {T.over(Math.round(total - target))}{" "}
            <button type="button" className="btn btn-sm" onClick={() => fitToTarget(target)}>
              {T.fitTo(target)}
            </button>
          </span>
        )}
        {target && fit === "short" && (
          <span className="tone-amber">
            {T.short(Math.round(target - total))}{" "}
            <button type="button" className="btn btn-sm" onClick={() => fitToTarget(target)}>
              {T.fitTo(target)}
            </button>
          </span>
        )}
        {target && fittedTarget === target && fit === "fit" && (
          <span className="muted">
            {T.fitted(target)}
            {filled > 0 && spoken < 0.9 * target ? T.fittedLonger : ""}
            {filled > 0 && spoken > 1.1 * target ? T.fittedShorter : ""}
          </span>
        )}
      </div>

      <div className="script-row">
        <label className="field">
          <span className="field__label">{T.ratio}</span>
          <select
            value={project.brief.ratio}
            onChange={(event) => edits.setRatio(event.target.value as Ratio)}
          >
            {RATIOS.map((ratio) => (
              <option key={ratio} value={ratio}>
                {ratio}
              </option>
            ))}
          </select>
        </label>
        <span className="muted">
          {project.brief.ratio === channel.style.defaultRatio ? T.ratioChannel : T.ratioProject}
        </span>
        <label className="field">
          <span className="field__label">{T.speaker}</span>
          <select
            value={(project.override?.speaker as string | undefined) ?? project.brief.speaker}
            onChange={(event) => edits.setSpeaker(event.target.value as Speaker)}
          >
            {(["self", "ai-voice", "mixed"] as const).map((speaker) => (
              <option key={speaker} value={speaker}>
                {T.speakers[speaker]}
              </option>
            ))}
          </select>
        </label>
      </div>
      <HookStylePicker
        label={thProfile.hookType.label}
        value={project.override?.hookType ?? channel.profile.hookType}
        onChange={(id) => edits.setHookStyle(id, hookStyleValue(channel.profile.hookType))}
      />
    </section>
  );
}
