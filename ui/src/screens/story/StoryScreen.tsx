// The story step: the AI proposes stories from the transcribed footage and the creator picks
// stories and sizes, each story-and-size an output of its clip; for long recordings the same step
// finds strong self-contained segments instead (./HighlightScreen). The AI work runs in the flow;
// this is the screen, and every choice is written into the project at once.
import { useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { assetUrl } from "../../bridge/assets";
import { projectStepPath } from "../../app/paths";
import { thBoard } from "../../i18n/thBoard";
import { STORY_RATIOS, shotTiles, storyCount } from "../../lib/board/story";
import type { Channel, Project, Ratio, StoryOption, StoryShot } from "../../lib/project/types";
import { optionsOfMode, projectStoryMode } from "../../lib/story/storyStep";
import { Button, Pill } from "../../ui";
import { latestJob, useBoardFlow } from "../board/flowAccess";
import { BriefCard } from "./BriefCard";
import { cachedFrame, loadFrames } from "./frames";
import { HighlightScreen } from "./HighlightScreen";
import { JobLine } from "./JobLine";
import { AiCostLine } from "../shared/AiCostLine";
import { storyboardsEstimate } from "../shared/storyCosts";
import { transcriptsBasis, usePricingTranscripts } from "../shared/usePricing";
import { useStoryEdits } from "./useStoryEdits";
import "./story.css";

const T = thBoard.story;

export function StoryScreen({ project, channel }: { project: Project; channel: Channel }) {
  if (project.startMode === "longform")
    return <HighlightScreen project={project} channel={channel} />;
  return <ProposalsScreen project={project} channel={channel} />;
}

function ProposalsScreen({ project, channel }: { project: Project; channel: Channel }) {
  const flow = useBoardFlow();
  const edits = useStoryEdits(project.id);
  const navigate = useNavigate();
  const [request, setRequest] = useState("");
  const [flash, setFlash] = useState<string | null>(null);
  const [briefOpen, setBriefOpen] = useState(false);

  const job = latestJob(flow.jobs, project.id, "stories");
  const running = job?.status === "running";
  const buildJob = latestJob(flow.jobs, project.id, "storyboard");
  const options = optionsOfMode(project.storyOptions, projectStoryMode(project));
  const imported = project.footage.filter((f) => f.media);
  const transcribed = imported.filter((f) => f.transcriptStatus === "done").length;
  const pictures = imported.filter((f) => f.visual?.kind === "visual").length;
  const usable = imported.some(
    (f) => f.transcriptStatus === "done" || f.transcriptStatus === "no-audio",
  );
  const canPropose = !running && (imported.length === 0 || usable);
  const footageStart = project.startMode === "footage" || project.startMode === "footage-vo";
  const count = storyCount(options);
  const transcripts = usePricingTranscripts(project);

  const propose = (ask?: string) => {
    setFlash(null);
    // Without imported footage (the page outside the app) there is nothing for the AI to read:
    // a fresh sample set stands in.
    if (imported.length === 0) {
      edits.sampleStories();
      setFlash(T.newSet);
      return;
    }
    void flow.proposeStories(project.id, ask).catch(() => {});
  };

  // The clips are made at once; their storyboards are built one by one while the storyboard
  // step shows them coming.
  const build = () => {
    void flow.buildStoryboards(project.id).catch(() => {});
    navigate(projectStepPath(project.id, "storyboard"));
  };

  const reason = running ? T.waitFirst : count.stories === 0 ? T.noneChosen : null;

  return (
    <section className="screen story-step" aria-label={T.heading}>
      <header className="story-step__head">
        <h2>{T.heading}</h2>
        <Button disabled={!canPropose} onClick={() => propose()}>
          {T.proposeAgain}
        </Button>
      </header>
      <JobLine job={job} onRetry={() => propose()} flow={flow} />
      {flash && <p role="status">{flash}</p>}

      {options.length === 0 && !running && imported.length > 0 && (
        <div className="story-step__empty card">
          {usable && footageStart && <BriefCard project={project} channel={channel} open />}
          <p className="muted">
            {transcribed > 0 ? T.transcribed(transcribed) : null}
            {transcribed > 0 && pictures > 0 ? " / " : null}
            {pictures > 0 ? T.pictures(pictures) : null}
            {transcribed === 0 && pictures === 0 ? T.noneTranscribed : null}
          </p>
          {usable ? (
            <Button variant="primary" onClick={() => propose()}>
              {T.propose}
            </Button>
          ) : (
            <Button onClick={() => navigate(projectStepPath(project.id, "footage"))}>
              {T.toFootage}
            </Button>
          )}
        </div>
      )}

      {options.length > 0 && (
        <>
          {footageStart && (
            <BriefCard
              project={project}
              channel={channel}
              open={briefOpen}
              onToggle={() => setBriefOpen((o) => !o)}
              onPropose={() => propose()}
              proposing={running}
            />
          )}
          <p className="muted" title={T.countTip}>
            {T.count(project.footage.length, options.length)}
          </p>
          {running && (
            <div className="story-step__previous" role="note">
              <strong>{T.previousRound}</strong> {T.previousRoundNote}{" "}
              <Button size="sm" onClick={() => job && flow.cancel(job.id)}>
                {T.useThisSet}
              </Button>
            </div>
          )}
          <ul
            className={`story-options${running ? " is-dimmed" : ""}`}
            aria-busy={running}
            data-coach="story"
          >
            {options.map((option) => (
              <StoryCard
                key={option.id}
                option={option}
                project={project}
                disabled={running}
                onToggle={() => edits.toggleStory(option.id)}
                onRatio={(ratio) => edits.toggleSize(option.id, ratio)}
                onCustomRatio={() => setFlash(T.customRatio)}
              />
            ))}
          </ul>
        </>
      )}

      {options.length > 0 && (
        <footer className="story-step__footer">
          <strong data-testid="story-count">{T.footer(count.stories, count.outputs)}</strong>
          <form
            className="story-step__request"
            onSubmit={(event) => {
              event.preventDefault();
              const ask = request.trim();
              if (!ask || running) return;
              setRequest("");
              propose(ask);
            }}
          >
            <input
              className="field__input"
              aria-label={T.requestPlaceholder}
              placeholder={T.requestPlaceholder}
              value={request}
              onChange={(event) => setRequest(event.target.value)}
            />
            <Button type="submit" disabled={running || request.trim() === ""}>
              {T.requestSend}
            </Button>
          </form>
          {reason && <span className="muted">{reason}</span>}
          <AiCostLine
            costKey={
              transcripts
                ? JSON.stringify([
                    options.map((o) => [o.id, o.selected, o.ratios]),
                    project.clips.map((c) => [c.id, !!c.board]),
                    transcriptsBasis(project),
                  ])
                : null
            }
            price={(models) =>
              transcripts && storyboardsEstimate(models, project, channel, transcripts)
            }
          />
          <Button
            variant="primary"
            disabled={reason !== null || buildJob?.status === "running"}
            onClick={build}
          >
            {T.build}
          </Button>
        </footer>
      )}
    </section>
  );
}

function StoryCard(props: {
  option: StoryOption;
  project: Project;
  disabled: boolean;
  onToggle(): void;
  onRatio(ratio: Ratio): void;
  onCustomRatio(): void;
}) {
  const { option, project } = props;
  const { tiles, more } = shotTiles(option.shots ?? []);
  const gaps = ((option.concept?.gaps as { optional?: boolean; suggestion?: string }[]) ?? [])
    .filter((g) => g.optional && g.suggestion)
    .map((g) => g.suggestion);
  return (
    <li className="story-option card" data-option={option.id} aria-disabled={props.disabled}>
      <label className="story-option__pick">
        <input
          type="checkbox"
          checked={option.selected}
          disabled={props.disabled}
          onChange={props.onToggle}
          aria-label={T.selectStory(option.title)}
        />
        <Pill tone={option.tone === "orange" ? "amber" : option.tone}>{option.kind}</Pill>
        <span className="muted">{T.seconds(option.durationSec)}</span>
      </label>
      <h3 className="story-option__heading">
        <button
          type="button"
          className="story-option__title"
          disabled={props.disabled}
          onClick={props.onToggle}
        >
          {option.title}
        </button>
      </h3>
      <div className="story-option__shots">
        {tiles.map((shot, i) => (
          <ShotTile key={i} shot={shot} project={project} />
        ))}
        {more > 0 && <div className="story-shot story-shot--more">{T.moreShots(more)}</div>}
      </div>
      {option.coverage && (
        <p className={option.coverage.level === "ok" ? "story-option__ok" : "story-option__warn"}>
          {option.coverage.text}
        </p>
      )}
      {gaps.length > 0 && <p className="muted">{gaps.join(" · ")}</p>}
      <dl className="story-option__outline" aria-label={T.outline}>
        {(option.outline ?? []).map((row, i) => (
          <div key={i}>
            <dt>{row.k}</dt>
            <dd>{row.v}</dd>
          </div>
        ))}
      </dl>
      <div className="story-option__ratios" role="group">
        {STORY_RATIOS.map((ratio) => (
          <button
            key={ratio}
            type="button"
            className="chip"
            aria-pressed={option.ratios.includes(ratio)}
            aria-label={T.ratioAria(ratio, option.title)}
            disabled={props.disabled}
            onClick={() => props.onRatio(ratio)}
          >
            {ratio}
          </button>
        ))}
        <button
          type="button"
          className="chip"
          disabled={props.disabled}
          onClick={props.onCustomRatio}
        >
          +
        </button>
      </div>
    </li>
  );
}

/** A shot: a frame of its clip at its time when the file is known, else its poster or colour. */
function ShotTile({ shot, project }: { shot: StoryShot; project: Project }) {
  const path = useMemo(() => {
    const at = shot.at;
    if (!at) return null;
    return project.footage.find((f) => f.id === at.clipId)?.media?.path ?? null;
  }, [shot.at, project.footage]);
  const ask = path && shot.at ? { path, t: shot.at.t } : null;
  const [frame, setFrame] = useState<string | null | undefined>(() =>
    ask ? cachedFrame(ask) : undefined,
  );
  useEffect(() => {
    if (!ask || frame !== undefined) return;
    let live = true;
    void loadFrames([ask]).then(([data]) => live && setFrame(data ?? null));
    return () => {
      live = false;
    };
  }, [ask?.path, ask?.t]); // eslint-disable-line react-hooks/exhaustive-deps
  // Posters are files of the project (pictures arrive as data URLs already).
  const poster = shot.poster
    ? /^(data|blob|https?):/.test(shot.poster)
      ? shot.poster
      : assetUrl(shot.poster)
    : undefined;
  const picture = frame ?? poster;
  const style = picture
    ? { backgroundImage: `url("${picture}")` }
    : shot.gradient
      ? { background: shot.gradient }
      : undefined;
  return (
    <div
      className={`story-shot${shot.missing ? " story-shot--missing" : ""}`}
      style={style}
      title={[shot.label, shot.hint].filter(Boolean).join(" — ")}
    >
      <span className="story-shot__label">{shot.label}</span>
    </div>
  );
}
