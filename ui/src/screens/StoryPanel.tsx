// The story step's proposals: the AI proposes stories from the project's footage, and the
// creator picks the ones to make. Loaded with the story step only (the AI steps come with it).
import { useRef, useState } from "react";
import "./storyPanel.css";
import { errorText } from "../bridge";
import { thAi } from "../i18n/thAi";
import type { Channel, Project, StoryOption } from "../lib/project/types";
import { applyProposal, proposeStories, type ProposePhase } from "../lib/story/propose";
import { optionsOfMode, projectStoryMode } from "../lib/story/storyStep";
import { useStore } from "../store";
import { Button } from "../ui";

const t = thAi.storyScreen;

interface Running {
  phase: ProposePhase;
  controller: AbortController;
}

export function StoryPanel({ project, channel }: { project: Project; channel: Channel | null }) {
  const { updateProject, projectDir } = useStore();
  const [running, setRunning] = useState<Running | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [request, setRequest] = useState("");
  const latest = useRef(project);
  latest.current = project;

  const transcribed = project.footage.filter((item) => item.transcriptStatus === "done").length;
  const pictureClips = project.footage.filter((item) => item.visual?.kind === "visual").length;
  const options = optionsOfMode(project.storyOptions, projectStoryMode(project));

  const propose = async (ask?: string) => {
    const controller = new AbortController();
    setRunning({ phase: "transcripts", controller });
    setError(null);
    setMessage(null);
    try {
      const dir = (await projectDir(project.id)) ?? "";
      const proposal = await proposeStories({
        project: latest.current,
        channel,
        projectDir: dir,
        ...(ask ? { request: ask } : {}),
        signal: controller.signal,
        onPhase: (phase) => setRunning({ phase, controller }),
      });
      updateProject(project.id, (current) => applyProposal(current, proposal), {
        label: t.heading,
      });
      setMessage(proposal.message);
      setRequest("");
    } catch (failure) {
      if (!controller.signal.aborted) setError(errorText(failure));
    } finally {
      setRunning(null);
    }
  };

  const toggle = (option: StoryOption) =>
    updateProject(project.id, (current) => ({
      ...current,
      storyOptions: current.storyOptions.map((o) =>
        o.id !== option.id
          ? o
          : {
              ...o,
              selected: !o.selected,
              ratios: !o.selected && o.ratios.length === 0 ? [current.brief.ratio] : o.ratios,
            },
      ),
    }));

  return (
    <section className="story-panel" aria-label={t.heading}>
      <div className="story-panel__head">
        <h2>{t.heading}</h2>
        <p className="muted">
          {transcribed > 0 ? t.transcribed(transcribed) : t.noneTranscribed}
          {pictureClips > 0 ? ` · ${t.pictures(pictureClips)}` : ""}
        </p>
        {running ? (
          <p role="status" className="story-panel__job">
            {t.phases[running.phase]}{" "}
            <Button size="sm" onClick={() => running.controller.abort()}>
              {t.cancel}
            </Button>
          </p>
        ) : (
          <Button variant="primary" onClick={() => void propose()}>
            {options.length > 0 ? t.proposeAgain : t.propose}
          </Button>
        )}
        {message && <p role="status">{message}</p>}
        {error && (
          <p role="alert" className="form-error">
            {t.failed}: {error}
          </p>
        )}
      </div>
      {options.length > 0 && (
        <>
          <p className="muted">{t.count(project.footage.length, options.length)}</p>
          <ul className="story-options card-list">
            {options.map((option) => (
              <li key={option.id} className="story-option" data-option={option.id}>
                <label className="story-option__pick">
                  <input
                    type="checkbox"
                    checked={option.selected}
                    onChange={() => toggle(option)}
                    aria-label={t.selectStory(option.title)}
                  />
                  <span className="pill">{option.kind}</span>
                  <span className="muted">{t.seconds(option.durationSec)}</span>
                </label>
                <h3 className="story-option__title">{option.title}</h3>
                <p className={option.coverage.level === "ok" ? "muted" : "form-error"}>
                  {option.coverage.text}
                </p>
                <dl className="story-option__outline" aria-label={t.outline}>
                  {option.outline.map((row, index) => (
                    <div key={index}>
                      <dt>{row.k}</dt>
                      <dd>{row.v}</dd>
                    </div>
                  ))}
                </dl>
              </li>
            ))}
          </ul>
          <form
            className="story-panel__request"
            onSubmit={(event) => {
              event.preventDefault();
              if (request.trim() !== "" && !running) void propose(request.trim());
            }}
          >
            <label className="field">
              <span className="field__label">{t.requestLabel}</span>
              <input
                className="field__input"
                value={request}
                onChange={(event) => setRequest(event.target.value)}
              />
            </label>
            <Button type="submit" disabled={!!running || request.trim() === ""}>
              {t.requestSend}
            </Button>
          </form>
        </>
      )}
    </section>
  );
}
