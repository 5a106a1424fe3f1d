// The side bars and context bars of the three kinds of route: home and channels, settings, and
// a project with its wizard steps.
import clsx from "clsx";
import { ArrowLeft, Ellipsis, FolderOpen, Lock, Settings } from "lucide-react";
import { NavLink } from "react-router";
import { useProMode } from "../lib/agent/proMode";
import type { Channel, Project, WizardStep } from "../lib/project/types";
import { useStore } from "../store";
import { DropdownMenu, type MenuItem } from "../ui/DropdownMenu";
import { InitialsAvatar } from "../ui/marks";
import { stepGate } from "./gate";
import { channelPath, HOME_PATH, projectStepPath, SETTINGS_PATH, type ChannelPage } from "./paths";
import { projectSteps, stepLabel } from "./steps";
import { NAV, stepName } from "./vocabulary";

export const NAV_TEXTS = {
  channelAi: "AI ของช่อง",
  more: "ตัวเลือกเพิ่มเติม",
  chatAgent: "แชตกับ AI ช่วยแก้โปรเจกต์",
  chatAgentTip: "ให้ AI ทำตามที่พิมพ์ ด้วยเครื่องมือเดียวกับที่ Claude ใช้ผ่าน MCP",
} as const;

const linkClass = ({ isActive }: { isActive: boolean }) =>
  clsx("nav-link", isActive && "is-active");

export function HomeSidebar() {
  const { state } = useStore();
  return (
    <>
      <NavLink to={HOME_PATH} end className={linkClass}>
        <FolderOpen size={18} aria-hidden="true" />
        {NAV.labels.projects}
      </NavLink>
      <div className="nav-group">
        <div className="nav-group__title">{NAV.labels.myChannels}</div>
        {state.channels.map((channel) => (
          <NavLink
            key={channel.id}
            to={channelPath(channel.id)}
            className={({ isActive }) =>
              clsx(
                "nav-link",
                isActive && "is-active",
                channel.id === state.activeChannelId && "is-current",
              )
            }
          >
            <InitialsAvatar initials={channel.initials} colors={channel.color} size={24} />
            <span className="nav-link__text">{channel.name}</span>
          </NavLink>
        ))}
      </div>
      <NavLink to={SETTINGS_PATH} className={linkClass}>
        <Settings size={18} aria-hidden="true" />
        {NAV.labels.settings}
      </NavLink>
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

export function SettingsSidebar() {
  return (
    <>
      <NavLink to={HOME_PATH} end className={linkClass}>
        <ArrowLeft size={18} aria-hidden="true" />
        {NAV.labels.projects}
      </NavLink>
      <NavLink to={SETTINGS_PATH} className={linkClass}>
        <Settings size={18} aria-hidden="true" />
        {NAV.labels.settings}
      </NavLink>
    </>
  );
}

export function ProjectSidebar({ project }: { project: Project }) {
  return (
    <>
      <NavLink to={HOME_PATH} end className={linkClass}>
        <ArrowLeft size={18} aria-hidden="true" />
        {NAV.labels.projects}
      </NavLink>
      <div className="nav-group">
        <div className="nav-group__title">{NAV.labels.steps}</div>
        <ol className="step-list">
          {projectSteps(project).map((step) => (
            <li key={step}>
              <StepLink project={project} step={step} />
            </li>
          ))}
        </ol>
      </div>
    </>
  );
}

function StepLink({ project, step }: { project: Project; step: WizardStep }) {
  const locked = !stepGate(project, step).open;
  return (
    <NavLink
      to={projectStepPath(project.id, step)}
      className={({ isActive }) =>
        clsx("nav-link step-link", isActive && "is-active", locked && "is-locked")
      }
    >
      <span className="step-link__name">{stepName(step)}</span>
      <span className="step-link__label">{stepLabel(project, step)}</span>
      {locked ? <Lock size={14} aria-hidden="true" /> : null}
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
      <DropdownMenu
        label={NAV_TEXTS.more}
        button={<Ellipsis size={18} aria-hidden="true" />}
        items={items}
        align="end"
      />
    </div>
  );
}
