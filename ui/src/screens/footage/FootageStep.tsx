// The footage step: clips, photos and sound come in (files, drops, links), the flow transcribes
// them, and the grid with the selected clip's panel shows where each one stands. The voice mode
// chosen here decides what the story step makes of them.
import type { StepScreenProps } from "../../app/stepScreenProps";
import { stepLabel } from "../../app/steps";
import { PageHeader } from "../../ui";
import { FOOTAGE_TEXTS as T, showVoiceCards } from "./footageRules";
import "./footage.css";
import { FootageActions } from "./FootageActions";
import { FootageBody } from "./FootageBody";
import { FootageSources } from "./FootageSources";
import { ImportJob, VoiceCards } from "./FootageParts";
import { useFootageStep } from "./useFootageStep";

export function FootageStep(props: StepScreenProps) {
  const { project, channel } = props;
  const state = useFootageStep(props);
  const { flow, edits, projectId, flash, showFlash, stale, importJobs, mode } = state;
  const { busyStories, setTitle } = state;

  return (
    <div className="screen step-screen footage-step" data-step="footage">
      <PageHeader
        eyebrow={stepLabel(project, "footage")}
        title={T.title}
        actions={<FootageActions project={project} state={state} />}
      />
      <label className="field">
        <span className="field__label">{T.projectTitle}</span>
        <input
          className="field__input"
          value={project.title}
          onChange={(event) => setTitle(event.target)}
        />
      </label>

      {flash && (
        <div className="footage-flash" role="status">
          {flash}
        </div>
      )}

      {stale.length > 0 && (
        <div className="footage-flash" role="status">
          {T.stale.banner(stale.length)}{" "}
          <button
            type="button"
            className="btn btn-sm"
            onClick={() => {
              for (const item of stale) void flow.retranscribe(projectId, item.id);
              showFlash(T.stale.started(stale.length));
            }}
          >
            {T.stale.redo(stale.length)}
          </button>
        </div>
      )}

      {importJobs.map((job) => (
        <ImportJob key={job.id} job={job} />
      ))}

      {showVoiceCards(project, mode) && (
        <VoiceCards
          project={project}
          mode={mode}
          disabled={busyStories}
          onChoose={(next) => {
            if (next === mode) return;
            const wasMusic = mode === "music";
            edits.chooseVoiceMode(next);
            if (next === "music") void flow.setTranscriptionPaused(projectId, true);
            else if (wasMusic) void flow.setTranscriptionPaused(projectId, false);
          }}
        />
      )}

      <FootageSources project={project} channel={channel} state={state} />

      {project.footage.length > 0 && (
        <FootageBody project={project} channel={channel} state={state} />
      )}
    </div>
  );
}
