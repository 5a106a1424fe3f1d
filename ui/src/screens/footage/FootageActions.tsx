// The footage step's header actions: the transcription pill with its pause, and the way on to
// the story (or highlight) step.
import type { Project } from "../../lib/project/types";
import { FOOTAGE_TEXTS as T, readyForStories } from "./footageRules";
import type { FootageStepState } from "./useFootageStep";

export function FootageActions(props: { project: Project; state: FootageStepState }) {
  const { project } = props;
  const { flow, projectId, pill, paused, mode, busyStories, hasMedia, nextCost, goNext } =
    props.state;
  return (
    <>
      <span className="pill" role="status">
        {pill.text}
      </span>
      {pill.busy && (
        <button
          type="button"
          className="btn btn-sm"
          onClick={() => void flow.setTranscriptionPaused(projectId, !paused)}
        >
          {paused ? T.pill.resume : T.pill.pause}
        </button>
      )}
      {mode !== "music" && (
        <button
          type="button"
          className="btn btn-primary"
          disabled={busyStories || (hasMedia && !readyForStories(project))}
          title={nextCost ?? undefined}
          onClick={goNext}
        >
          {project.startMode === "longform" ? T.next.highlights : T.next.stories}
        </button>
      )}
    </>
  );
}
