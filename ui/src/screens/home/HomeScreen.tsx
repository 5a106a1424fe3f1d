// The home screen: where work starts in the active channel. It says whether the AI is ready,
// offers the three ways to start a project and lists the channel's recent projects.
import { Clapperboard, FileText, Film, Sparkles } from "lucide-react";
import { type ReactNode, useState } from "react";
import { Link, useNavigate } from "react-router";
import { projectStepPath, settingsPath } from "../../app/paths";
import { startStep } from "../../app/steps";
import { NAV } from "../../app/vocabulary";
import { thHome } from "../../i18n/thHome";
import { NEW_PROJECT_TITLE } from "../../lib/project/defaults";
import { SAMPLE_PROJECT_ID } from "../../lib/project/sample";
import type { Channel, StartMode } from "../../lib/project/types";
import { useStore } from "../../store";
import { Button } from "../../ui/Button";
import { InitialsAvatar } from "../../ui/marks";
import { OverlayPanel } from "../../ui/OverlayPanel";
import { PageHeader } from "../../ui/PageHeader";
import { GuideResume } from "./GuideResume";
import { ProjectTile } from "./ProjectTile";
import { ReadinessPanel } from "./ReadinessPanel";
import { useAiReadiness } from "./readiness";
import "./home.css";
import { limitField } from "../../lib/thai/graphemes";

const T = thHome;

export const START_MODES = ["voiceover", "footage", "longform"] as const;
export type HomeStartMode = (typeof START_MODES)[number];

const MODE_ICONS: Record<HomeStartMode, ReactNode> = {
  voiceover: <FileText size={22} aria-hidden="true" />,
  footage: <Film size={22} aria-hidden="true" />,
  longform: <Clapperboard size={22} aria-hidden="true" />,
};

/** The first projects shown before "ดูทั้งหมด". */
export const RECENT_SHOWN = 4;

export function HomeScreen() {
  const { state, persist } = useStore();
  const channel =
    state.channels.find((c) => c.id === state.activeChannelId) ?? state.channels[0] ?? null;
  const ai = useAiReadiness();
  const { readiness } = ai;
  const [creating, setCreating] = useState<HomeStartMode | null>(null);
  const allReady = readiness.ai === true && readiness.voice === true && readiness.stt === true;

  return (
    <div className="screen home-screen">
      <PageHeader
        lead={
          channel ? (
            <InitialsAvatar initials={channel.initials} colors={channel.color} size={44} glow />
          ) : undefined
        }
        eyebrow={channel ? T.header.channel(channel.name) : NAV.appName}
        title={T.header.title}
        actions={<AiPill ready={readiness.ai} />}
      />
      {persist.readOnly ? (
        <p className="form-error" role="alert">
          {persist.error ? `${T.loadFailed} (${persist.error})` : T.loadFailed}
        </p>
      ) : null}
      {allReady ? null : <ReadinessPanel readiness={ai} />}
      <GuideResume />
      <section className="home-start" aria-labelledby="home-start">
        <h2 id="home-start" className="home-heading">
          {T.start.heading}
        </h2>
        <div className="home-start__cards">
          {START_MODES.map((mode) => (
            <button
              key={mode}
              type="button"
              className="home-start__card"
              data-mode={mode}
              title={T.start.modes[mode].description}
              disabled={!channel || persist.readOnly}
              onClick={() => setCreating(mode)}
            >
              <span className="home-start__icon">{MODE_ICONS[mode]}</span>
              <span className="home-start__title">{T.start.modes[mode].title}</span>
            </button>
          ))}
        </div>
      </section>
      {channel ? (
        <RecentProjects channel={channel} onFirstClip={() => setCreating("footage")} />
      ) : null}
      {creating && channel ? (
        <NewProjectDialog channel={channel} mode={creating} onClose={() => setCreating(null)} />
      ) : null}
    </div>
  );
}

function AiPill({ ready }: { ready: boolean | undefined }) {
  if (ready === undefined) {
    return (
      <span className="pill home-ai-pill" role="status">
        {T.header.checking}
      </span>
    );
  }
  if (ready) {
    return (
      <span className="pill tone-green home-ai-pill" role="status">
        <Sparkles size={14} aria-hidden="true" />
        {T.header.ready}
      </span>
    );
  }
  return (
    <Link className="pill tone-amber home-ai-pill" to={settingsPath("ai")} title={T.header.goSetup}>
      {T.header.notReady}
    </Link>
  );
}

const MAX_PROJECT_NAME = 80;

function NewProjectDialog({
  channel,
  mode,
  onClose,
}: {
  channel: Channel;
  mode: StartMode;
  onClose: () => void;
}) {
  const { createProject } = useStore();
  const navigate = useNavigate();
  const [name, setName] = useState<string>(NEW_PROJECT_TITLE);
  const create = () => {
    // The default name leaves the project a draft, dropped again if the user leaves it untouched.
    const title = name.trim();
    const id = createProject(
      channel.id,
      mode,
      title && title !== NEW_PROJECT_TITLE ? title : undefined,
    );
    onClose();
    navigate(projectStepPath(id, startStep(mode)));
  };
  return (
    <OverlayPanel
      open
      variant="modal"
      width={400}
      title={T.newProject.title}
      onClose={onClose}
      footer={
        <div className="home-dialog__actions">
          <Button onClick={onClose}>{T.newProject.cancel}</Button>
          <Button variant="primary" onClick={create}>
            {T.newProject.create}
          </Button>
        </div>
      }
    >
      <label className="field">
        <span className="field__label">{T.newProject.name}</span>
        <input
          className="field__input"
          value={name}
          onChange={(event) => setName(limitField(name, event.target, MAX_PROJECT_NAME))}
          onKeyDown={(event) => {
            if (event.key === "Enter" && !event.nativeEvent.isComposing) {
              event.preventDefault();
              create();
            }
          }}
        />
      </label>
    </OverlayPanel>
  );
}

function RecentProjects({ channel, onFirstClip }: { channel: Channel; onFirstClip: () => void }) {
  const { state } = useStore();
  const [expanded, setExpanded] = useState(false);
  const projects = state.projects.filter((p) => p.channelId === channel.id && p.draft !== true);
  const shown = expanded ? projects : projects.slice(0, RECENT_SHOWN);
  const sample = state.projects.find((p) => p.id === SAMPLE_PROJECT_ID);
  return (
    <section className="home-recent" aria-labelledby="home-recent">
      <div className="home-recent__head">
        <h2 id="home-recent" className="home-heading">
          {T.recent.title}
        </h2>
        {projects.length > RECENT_SHOWN ? (
          <Button size="sm" variant="ghost" onClick={() => setExpanded((now) => !now)}>
            {expanded ? T.recent.collapse : T.recent.seeAll}
          </Button>
        ) : null}
      </div>
      {projects.length === 0 ? (
        <div className="home-recent__empty">
          <p className="muted">{T.recent.none}</p>
          <Button variant="primary" onClick={onFirstClip}>
            {T.recent.firstClip}
          </Button>
          {sample && sample.channelId !== channel.id ? (
            <Button to={projectStepPath(sample.id, "export")}>{T.recent.seeSample}</Button>
          ) : null}
        </div>
      ) : (
        <ul className="home-tiles">
          {shown.map((project) => (
            <li key={project.id}>
              <ProjectTile project={project} channel={channel} />
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
