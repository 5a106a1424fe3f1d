// The side bars and context bars of the three kinds of route: home and channels, settings, and
// a project with its wizard steps.
import clsx from "clsx";
import {
  ArrowLeft,
  Check,
  Ellipsis,
  FolderOpen,
  Images,
  Lock,
  Palette,
  Settings,
} from "lucide-react";
import { type ReactNode, Suspense, useEffect } from "react";
import { lazyChunk } from "../ui/lazyChunk";
import { Link, NavLink, useLocation } from "react-router";
import { useProMode } from "../app/proMode";
import { libraryOf } from "../lib/project/library";
import type { Channel, Project, WizardStep } from "../lib/project/types";
import { useStore } from "../store";
import { DropdownMenu, type MenuItem } from "../ui/DropdownMenu";
import { InitialsAvatar } from "../ui/marks";
import { stepDone, stepGate } from "../app/gate";
import {
  channelPath,
  HOME_PATH,
  projectStepPath,
  SETTINGS_PATH,
  stepOfPath,
  type ChannelPage,
} from "../app/paths";
import { projectSteps, stepLabel } from "../app/steps";
import { NAV, NAV_TEXTS, stepName } from "../app/vocabulary";

const linkClass = ({ isActive }: { isActive: boolean }) =>
  clsx("nav-link", isActive && "is-active");

// The navigation's tools (dialogs, the AI card, the help menus, the version, the clip list) load
// after the page's start; the links around them are drawn at once.
const tools = () => import("../screens/nav/NavTools");
const NewChannelItem = lazyChunk(() => tools().then((m) => ({ default: m.NewChannelItem })));
const AiStatusCard = lazyChunk(() => tools().then((m) => ({ default: m.AiStatusCard })));
const HelpMenu = lazyChunk(() => tools().then((m) => ({ default: m.HelpMenu })));
const StepHelpMenu = lazyChunk(() => tools().then((m) => ({ default: m.StepHelpMenu })));
const VersionLabel = lazyChunk(() => tools().then((m) => ({ default: m.VersionLabel })));
const SettingsSections = lazyChunk(() => tools().then((m) => ({ default: m.SettingsSections })));
const SettingsSectionName = lazyChunk(() =>
  tools().then((m) => ({ default: m.SettingsSectionName })),
);
const ClipList = lazyChunk(() => tools().then((m) => ({ default: m.ClipList })));
const DeleteProjectItem = lazyChunk(() => tools().then((m) => ({ default: m.DeleteProjectItem })));
// Every project screen shows whether its edits are saved, and a failed save with a retry.
const SaveIndicator = lazyChunk(() =>
  import("../screens/manage/SaveIndicator").then((m) => ({ default: m.SaveIndicator })),
);

function Later({ children }: { children: ReactNode }) {
  return <Suspense fallback={null}>{children}</Suspense>;
}

type ChannelPageKind = "projects" | ChannelPage;

/** The route's channel, and which kind of channel page the path shows. */
function channelOfPath(pathname: string): { id: string | null; kind: ChannelPageKind } {
  const match = /^\/channel\/([^/]+)(?:\/([^/]+))?/.exec(pathname);
  if (!match) return { id: null, kind: "projects" };
  const page = match[2];
  const kind: ChannelPage = page === "library" || page === "ai" ? page : "style";
  return { id: decodeURIComponent(match[1]), kind };
}

export function HomeSidebar() {
  const { state, setActiveChannel } = useStore();
  const { pathname } = useLocation();
  const route = channelOfPath(pathname);
  const routeChannel = route.id && state.channels.some((c) => c.id === route.id) ? route.id : null;
  const activeId = routeChannel ?? state.activeChannelId;

  // A channel opened by its address becomes the active one.
  useEffect(() => {
    if (routeChannel && routeChannel !== state.activeChannelId) setActiveChannel(routeChannel);
  }, [routeChannel, state.activeChannelId, setActiveChannel]);

  return (
    <>
      <div className="nav-group">
        <div className="nav-group__title">{NAV.labels.myChannels}</div>
        {state.channels.map((channel) =>
          channel.id === activeId ? (
            <div key={channel.id} className="nav-channel is-current">
              <div className="nav-link nav-channel__head" aria-current="true">
                <InitialsAvatar initials={channel.initials} colors={channel.color} size={24} />
                <span className="nav-link__text">{channel.name}</span>
              </div>
              <NavLink to={HOME_PATH} end className={linkClass} title={NAV_TEXTS.projectsTip}>
                <FolderOpen size={18} aria-hidden="true" />
                {NAV.labels.projects}
              </NavLink>
              <NavLink
                to={channelPath(channel.id, "library")}
                className={linkClass}
                title={NAV_TEXTS.libraryTip}
              >
                <Images size={18} aria-hidden="true" />
                {NAV.labels.library}
                <LibraryCount channel={channel} />
              </NavLink>
              <NavLink
                to={channelPath(channel.id, "style")}
                className={linkClass}
                title={NAV_TEXTS.styleTip}
              >
                <Palette size={18} aria-hidden="true" />
                {NAV.labels.channelStyle}
              </NavLink>
            </div>
          ) : (
            <Link
              key={channel.id}
              to={route.kind === "projects" ? HOME_PATH : channelPath(channel.id, route.kind)}
              className="nav-link"
              onClick={() => setActiveChannel(channel.id)}
            >
              <InitialsAvatar initials={channel.initials} colors={channel.color} size={24} />
              <span className="nav-link__text">{channel.name}</span>
            </Link>
          ),
        )}
        <Later>
          <NewChannelItem />
        </Later>
      </div>
      <Later>
        <AiStatusCard />
        <HelpMenu />
      </Later>
      <NavLink to={SETTINGS_PATH} className={linkClass}>
        <Settings size={18} aria-hidden="true" />
        {NAV.labels.settings}
      </NavLink>
      <Later>
        <VersionLabel />
      </Later>
    </>
  );
}

const CHANNEL_PAGES: readonly { page: ChannelPage; label: string }[] = [
  { page: "style", label: NAV.labels.channelStyle },
  { page: "library", label: NAV.labels.library },
  { page: "ai", label: NAV_TEXTS.channelAi },
];

export function ChannelBar({ channel }: { channel: Channel }) {
  return (
    <div className="channel-bar">
      <InitialsAvatar initials={channel.initials} colors={channel.color} size={30} />
      <span className="channel-bar__name">{channel.name}</span>
      <div className="tabs">
        {CHANNEL_PAGES.map(({ page, label }) => (
          <NavLink key={page} to={channelPath(channel.id, page)} className={linkClass}>
            {label}
          </NavLink>
        ))}
      </div>
    </div>
  );
}

/** The settings' header: its title and the section on show. */
export function SettingsBar() {
  return (
    <div className="project-bar">
      <span className="project-bar__title">{NAV.labels.settings}</span>
      <Later>
        <SettingsSectionName />
      </Later>
    </div>
  );
}

export function SettingsSidebar() {
  return (
    <>
      <NavLink to={HOME_PATH} end className={linkClass}>
        <ArrowLeft size={18} aria-hidden="true" />
        {NAV.labels.projects}
      </NavLink>
      <Later>
        <SettingsSections />
      </Later>
    </>
  );
}

const CLIP_STEPS: readonly WizardStep[] = ["storyboard", "finish", "render", "export"];

export function ProjectSidebar({ project, channel }: { project: Project; channel: Channel }) {
  const { setActiveChannel } = useStore();
  const { pathname } = useLocation();
  const current = stepOfPath(pathname);
  return (
    <>
      <Link
        to={HOME_PATH}
        className="nav-link nav-back"
        onClick={() => setActiveChannel(channel.id)}
      >
        <ArrowLeft size={18} aria-hidden="true" />
        <span className="nav-back__names">
          <span className="nav-link__text">{channel.name}</span>
          <span className="nav-link__text nav-back__project">{project.title}</span>
        </span>
      </Link>
      <div className="nav-group">
        <div className="nav-group__title">{NAV.labels.steps}</div>
        <ol className="step-list">
          {projectSteps(project).map((step, index) => (
            <li key={step}>
              <StepLink project={project} step={step} number={index + 1} current={current} />
            </li>
          ))}
        </ol>
      </div>
      {current && CLIP_STEPS.includes(current) ? (
        <Later>
          <ClipList project={project} step={current} />
        </Later>
      ) : null}
      <NavLink to={channelPath(channel.id, "style")} className={linkClass}>
        <Palette size={18} aria-hidden="true" />
        {NAV.labels.channelStyle}
      </NavLink>
      <Later>
        <HelpMenu />
      </Later>
      <NavLink to={SETTINGS_PATH} className={linkClass}>
        <Settings size={18} aria-hidden="true" />
        {NAV.labels.settings}
      </NavLink>
      <Later>
        <DeleteProjectItem project={project} />
      </Later>
    </>
  );
}

function StepLink({
  project,
  step,
  number,
  current,
}: {
  project: Project;
  step: WizardStep;
  number: number;
  current: WizardStep | null;
}) {
  const gate = stepGate(project, step);
  const done = stepDone(project, step, current);
  const name =
    step === "story" && project.startMode === "longform" ? NAV_TEXTS.highlights : stepName(step);
  return (
    <NavLink
      to={projectStepPath(project.id, step)}
      title={gate.open ? undefined : gate.reason}
      className={({ isActive }) =>
        clsx(
          "nav-link step-link",
          isActive && "is-active",
          !gate.open && "is-locked",
          done && "is-done",
        )
      }
    >
      <span className="step-link__mark" aria-hidden="true">
        {done ? <Check size={14} /> : number}
      </span>
      <span className="step-link__name">{name}</span>
      {gate.open ? null : (
        <>
          <Lock size={14} aria-hidden="true" />
          <span className="sr-only">{NAV_TEXTS.locked(gate.reason)}</span>
        </>
      )}
    </NavLink>
  );
}

/** The project's title, the step's place in the wizard and the more-options menu. */
export function ProjectBar({ project, step }: { project: Project; step: WizardStep | null }) {
  const { state, undo, redo } = useStore();
  const history = state.history[project.id];
  const lastUndo = history?.undo.at(-1);
  const lastRedo = history?.redo.at(-1);
  const [chatOn, setChatOn] = useProMode();
  const items: MenuItem[] = [
    {
      id: "undo",
      label: lastUndo ? `${NAV.actions.undo} · ${lastUndo.label}` : NAV.actions.undo,
      disabled: !lastUndo,
      onSelect: () => undo(project.id),
    },
    {
      id: "redo",
      label: lastRedo ? `${NAV.actions.redo} · ${lastRedo.label}` : NAV.actions.redo,
      disabled: !lastRedo,
      onSelect: () => redo(project.id),
    },
    {
      id: "chat-agent",
      label: NAV_TEXTS.chatAgent,
      title: NAV_TEXTS.chatAgentTip,
      checked: chatOn,
      onSelect: () => setChatOn(!chatOn),
    },
  ];
  return (
    <div className="project-bar">
      <span className="project-bar__title" title={project.title}>
        {project.title}
      </span>
      {step ? <span className="project-bar__step">{stepLabel(project, step)}</span> : null}
      {step ? (
        <Later>
          <StepHelpMenu step={step} />
        </Later>
      ) : null}
      <Later>
        <SaveIndicator />
      </Later>
      <DropdownMenu
        label={NAV_TEXTS.more}
        button={<Ellipsis size={18} aria-hidden="true" />}
        items={items}
        align="end"
      />
    </div>
  );
}

/** The number of the channel's library items, when it has any. */
function LibraryCount({ channel }: { channel: Channel }) {
  const count = libraryOf(channel).length;
  return count > 0 ? <span className="nav-link__count">{count}</span> : null;
}
