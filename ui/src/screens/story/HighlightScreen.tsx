// The story step of long recordings (live streams, podcasts, seminars): the AI reads the whole
// transcript and finds strong self-contained segments; each chosen segment becomes a clip.
import { useNavigate } from "react-router";
import { projectStepPath } from "../../app/paths";
import { thBoard } from "../../i18n/thBoard";
import { MAX_HIGHLIGHTS, rangeText } from "../../lib/board/story";
import { clock } from "../../lib/cut/replan";
import type { Channel, Project } from "../../lib/project/types";
import { Button } from "../../ui";
import { JobLine } from "./JobLine";
import { AiCostLine } from "../shared/AiCostLine";
import { highlightClipsEstimate, highlightSearchEstimate } from "../shared/storyCosts";
import { transcriptsBasis } from "../shared/usePricing";
import { HighlightCard } from "./HighlightCard";
import { HighlightChoiceForm } from "./HighlightChoiceForm";
import { useHighlightScreen } from "./useHighlightScreen";

const T = thBoard.highlights;

export function HighlightScreen({ project, channel }: { project: Project; channel: Channel }) {
  const state = useHighlightScreen(project, channel);
  const { flow, ask, setAsk, flash, stored, choice, transcribed, totalSec, range, problem } = state;
  const { job, searching, building, highlights, selected, transcripts, search } = state;
  const navigate = useNavigate();

  const what =
    choice.count === "auto" ? T.tipAuto(MAX_HIGHLIGHTS) : T.tipCount(Number(choice.count));

  return (
    <section className="screen story-step" aria-label={thBoard.story.highlightsHeading}>
      <header className="story-step__head">
        <h2>{thBoard.story.highlightsHeading}</h2>
      </header>
      <p>{transcribed.length > 0 ? T.summary(transcribed.length, clock(totalSec)) : T.none}</p>
      <p className="muted">
        {transcribed.length === 0
          ? T.tipNone
          : range.ok
            ? T.tip(what, rangeText(range.min, range.max)) + (stored ? "" : T.tipChannel)
            : null}
      </p>
      <HighlightChoiceForm state={state} />
      {problem && <p className="form-error">{problem}</p>}
      <label className="field">
        <span className="field__label">{T.ask}</span>
        <input
          className="field__input"
          value={ask}
          onChange={(event) => setAsk(event.target.value)}
        />
      </label>
      {transcribed.length === 0 ? (
        <Button onClick={() => navigate(projectStepPath(project.id, "footage"))}>
          {T.toFootage}
        </Button>
      ) : (
        <>
          <Button variant="primary" disabled={searching || problem !== null} onClick={search}>
            {highlights.length > 0 ? T.findAgain : T.find}
          </Button>
          <AiCostLine
            label={T.findCost}
            costKey={
              transcripts && problem === null
                ? JSON.stringify([choice, ask.trim(), transcriptsBasis(project)])
                : null
            }
            price={(models) =>
              transcripts &&
              highlightSearchEstimate(models, project, channel, transcripts, choice, ask)
            }
          />
        </>
      )}
      <JobLine job={job} flow={flow} onRetry={search} />
      {flash && <p role="status">{flash}</p>}

      {highlights.length > 0 && <p className="muted">{T.ranked(highlights.length)}</p>}
      <ul className="highlight-list">
        {highlights.map((h, rank) => (
          <HighlightCard key={h.id} project={project} highlight={h} rank={rank} state={state} />
        ))}
      </ul>
      {highlights.length > 0 && (
        <footer className="story-step__footer">
          <strong>{T.footer(selected.length)}</strong>
          <AiCostLine
            label={T.buildCost}
            costKey={
              transcripts
                ? JSON.stringify([
                    highlights.map((h) => [h.id, h.selected, h.firstPhraseId, h.lastPhraseId]),
                    project.clips.map((c) => [c.id, !!c.board]),
                    transcriptsBasis(project),
                  ])
                : null
            }
            price={(models) =>
              transcripts && highlightClipsEstimate(models, project, channel, transcripts)
            }
          />
          <Button
            variant="primary"
            disabled={selected.length === 0 || searching || building}
            onClick={() => {
              void flow.makeHighlightClips(project.id).catch(() => {});
              navigate(projectStepPath(project.id, "storyboard"));
            }}
          >
            {T.make}
          </Button>
        </footer>
      )}
    </section>
  );
}
