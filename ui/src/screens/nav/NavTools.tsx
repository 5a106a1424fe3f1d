// The parts of the side navigation that load after the page's start: the new-channel item with
// its dialog, the AI status card, the help menu, the version label, the settings' section list,
// the project's clip list and the project's delete item.
import clsx from "clsx";
import { Pencil, Plus, Trash2 } from "lucide-react";
import { type KeyboardEvent, useEffect, useRef, useState } from "react";
import { Link, useLocation, useNavigate, useSearchParams } from "react-router";
import { AI_MODE_EVENT } from "../../app/aiSourceCheck";
import { useFlow } from "../../app/flow";
import { HOME_PATH, projectStepPath, settingsPath } from "../../app/paths";
import { isMusicCut } from "../../app/steps";
import { NAV } from "../../app/vocabulary";
import { aiStatus } from "../../bridge/ai";
import type { AiStatus } from "../../bridge/commands.gen";
import { thManage } from "../../i18n/thManage";
import { thNav } from "../../i18n/thNav";
import { UPDATE_TEXTS } from "../../i18n/thUpdate";
import { AI_SETTINGS_LINK, aiSourceBadge } from "../../lib/ai/badge";
import type { Clip, Project, WizardStep } from "../../lib/project/types";
import { useUpdate } from "../../lib/update/current";
import { versionLabel } from "../../lib/update/label";
import { ChannelCreateDialog } from "../manage/ChannelCreateDialog";
import { ProjectDeleteDialog } from "../manage/ProjectDeleteDialog";
import { HelpMenu } from "../help/HelpMenu";
import { activeSection, SETTINGS_SECTIONS } from "./sections";
import { clipNavTitle, jobOfClip } from "./clipTitle";
import { useClipListEdits } from "./useClipListEdits";
import "./nav.css";

export { HelpMenu };
export { StepHelpMenu } from "../help/StepHelpMenu";

export function NewChannelItem() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" className="nav-link nav-new-channel" onClick={() => setOpen(true)}>
        <Plus size={18} aria-hidden="true" />
        {NAV.labels.newChannel}
      </button>
      {open ? <ChannelCreateDialog onClose={() => setOpen(false)} /> : null}
    </>
  );
}

/** Who answers the AI, read again whenever the source changes. */
export function AiStatusCard() {
  const [status, setStatus] = useState<AiStatus | null>(null);
  useEffect(() => {
    let live = true;
    const read = () =>
      void aiStatus()
        .then((next) => live && setStatus(next))
        .catch(() => undefined);
    read();
    window.addEventListener(AI_MODE_EVENT, read);
    return () => {
      live = false;
      window.removeEventListener(AI_MODE_EVENT, read);
    };
  }, []);
  const badge = aiSourceBadge({
    mode: status?.mode,
    localBrain: status?.localBrain,
    rorov: status
      ? { reading: false, live: status.rorov.available, signedIn: status.rorov.signedIn }
      : undefined,
  });
  return (
    <Link
      className={`nav-ai-card tone-${badge.tone}`}
      to={AI_SETTINGS_LINK}
      aria-label={`${thNav.aiCard}: ${badge.title} · ${badge.line}`}
    >
      <span className="nav-ai-card__title">{badge.title}</span>
      <span className="nav-ai-card__line">{badge.line}</span>
    </Link>
  );
}

/** "v1.2.3" with a dot when a newer version is out: opens the notice then, else the history. */
export function VersionLabel() {
  const update = useUpdate();
  const label = versionLabel(update.state, UPDATE_TEXTS[update.language]);
  return (
    <button
      type="button"
      className="nav-version"
      title={label.title}
      onClick={() => (label.dot ? update.notice.show() : update.history.show())}
    >
      {label.text}
      {label.dot ? <span className="nav-version__dot" aria-label={label.title} /> : null}
    </button>
  );
}

/** The section in the address until the user scrolls the page, then the one scrolled to. */
function useSettingsSection(): string {
  const [params] = useSearchParams();
  const asked = params.get("section") || "ai";
  const [scrolled, setScrolled] = useState<string | null>(null);

  useEffect(() => {
    setScrolled(null);
    const main = document.getElementById("main");
    if (!main) return;
    let following = false;
    const follow = () => {
      following = true;
    };
    const onScroll = () => {
      if (!following) return;
      const ids = SETTINGS_SECTIONS.map((s) => s.id);
      const area = main.getBoundingClientRect();
      const tops = ids.map((id) => {
        const element = document.getElementById(`set-${id}`);
        return element ? element.getBoundingClientRect().top - area.top : null;
      });
      const atBottom = main.scrollTop + main.clientHeight >= main.scrollHeight - 2;
      setScrolled(activeSection(ids, tops, atBottom));
    };
    const inputs = ["wheel", "touchstart", "keydown", "pointerdown"] as const;
    for (const input of inputs) main.addEventListener(input, follow, { passive: true });
    main.addEventListener("scroll", onScroll, { passive: true });
    return () => {
      for (const input of inputs) main.removeEventListener(input, follow);
      main.removeEventListener("scroll", onScroll);
    };
  }, [asked]);

  return scrolled ?? asked;
}

/** The settings' sections; the highlighted one follows the scrolling once the user scrolls. */
export function SettingsSections() {
  const current = useSettingsSection();
  return (
    <ul className="nav-sections" aria-label={thNav.sectionsLabel}>
      {SETTINGS_SECTIONS.map(({ id }) => (
        <li key={id}>
          <Link
            className={clsx("nav-link", id === current && "is-active")}
            aria-current={id === current ? "true" : undefined}
            to={settingsPath(id)}
            replace
            title={thNav.sectionHints[id]}
          >
            {thNav.sections[id]}
          </Link>
        </li>
      ))}
    </ul>
  );
}

/** The label of the section the settings' header names beside its title. */
export function SettingsSectionName() {
  const current = useSettingsSection();
  const known = SETTINGS_SECTIONS.find((section) => section.id === current)?.id ?? "ai";
  return <span className="project-bar__step">{thNav.sections[known]}</span>;
}

const C = thManage.clips;

function offersVoiceoverClip(project: Project): boolean {
  if (isMusicCut(project)) return false;
  return project.storyMode === "footage-vo" || project.clips.some((clip) => clip.voiceover);
}

export function ClipList({ project, step }: { project: Project; step: WizardStep }) {
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const flow = useFlow();
  const edits = useClipListEdits(project.id);
  const activeId = params.get("clip") ?? project.clips[0]?.id ?? null;
  const [renaming, setRenaming] = useState<string | null>(null);
  const [asking, setAsking] = useState<string | null>(null);
  // The active clip's delete button: the question it opens gives the focus back to it.
  const deleteButton = useRef<HTMLButtonElement>(null);
  const keepClip = () => {
    setAsking(null);
    deleteButton.current?.focus();
  };
  // A rename ended with Enter or Escape gives the focus back to the rename button, drawn again
  // once the field is gone; one ended by leaving the field leaves the focus where it went.
  const renameButton = useRef<HTMLButtonElement>(null);
  const refocusRename = useRef(false);
  useEffect(() => {
    if (renaming !== null || !refocusRename.current) return;
    refocusRename.current = false;
    renameButton.current?.focus();
  }, [renaming]);

  const rename = (clip: Clip, title: string) => {
    setRenaming(null);
    const clean = title.trim();
    if (!clean || clean === clip.title) return;
    edits.rename(clip.id, clean);
  };

  const remove = (clip: Clip) => {
    setAsking(null);
    for (const job of Object.values(flow.jobs)) {
      if (job.status !== "running" || job.projectId !== project.id) continue;
      if (!jobOfClip(job.target, clip.id)) continue;
      try {
        flow.cancel(job.id);
      } catch {
        // A job that cannot be cancelled ends by itself.
      }
    }
    const rest = project.clips.filter((c) => c.id !== clip.id);
    edits.remove(clip.id);
    navigate(
      projectStepPath(project.id, step, rest[0] ? `?clip=${encodeURIComponent(rest[0].id)}` : ""),
    );
  };

  const newVoiceover = async () => {
    const id = await flow.voiceover.addClip(project.id);
    navigate(projectStepPath(project.id, "storyboard", `?clip=${encodeURIComponent(id)}`));
  };

  if (project.clips.length === 0 && !offersVoiceoverClip(project)) return null;
  return (
    <div className="nav-group nav-clips">
      <ul aria-label={C.listLabel}>
        {project.clips.map((clip) => {
          const active = clip.id === activeId;
          return (
            <li key={clip.id} className={clsx("nav-clip", active && "is-active")}>
              {renaming === clip.id ? (
                <RenameField
                  clip={clip}
                  onDone={(title) => rename(clip, title)}
                  onCancel={() => setRenaming(null)}
                  onKeyEnd={() => (refocusRename.current = true)}
                />
              ) : (
                <Link
                  className={clsx("nav-link nav-clip__link", active && "is-active")}
                  aria-current={active ? "true" : undefined}
                  to={projectStepPath(project.id, step, `?clip=${encodeURIComponent(clip.id)}`)}
                  title={clip.title}
                >
                  {clipNavTitle(clip)}
                </Link>
              )}
              {active && renaming !== clip.id ? (
                <span className="nav-clip__tools">
                  <button
                    ref={renameButton}
                    type="button"
                    className="btn btn-ghost btn-sm"
                    aria-label={C.rename}
                    title={C.rename}
                    onClick={() => setRenaming(clip.id)}
                  >
                    <Pencil size={14} aria-hidden="true" />
                  </button>
                  <button
                    ref={deleteButton}
                    type="button"
                    className="btn btn-ghost btn-sm"
                    aria-label={C.delete}
                    title={C.delete}
                    onClick={() => setAsking(clip.id)}
                  >
                    <Trash2 size={14} aria-hidden="true" />
                  </button>
                </span>
              ) : null}
              {asking === clip.id ? (
                // The question takes the focus on its safe answer, and Escape answers it so.
                <div
                  className="nav-clip__ask"
                  role="alertdialog"
                  aria-label={C.deleteAsk}
                  onKeyDown={(event) => {
                    if (event.key !== "Escape") return;
                    event.preventDefault();
                    event.stopPropagation();
                    keepClip();
                  }}
                >
                  <p>{C.deleteAsk}</p>
                  <button
                    type="button"
                    className="btn btn-danger btn-sm"
                    onClick={() => remove(clip)}
                  >
                    {C.deleteYes}
                  </button>
                  <button
                    type="button"
                    className="btn btn-secondary btn-sm"
                    autoFocus
                    onClick={keepClip}
                  >
                    {C.deleteNo}
                  </button>
                </div>
              ) : null}
            </li>
          );
        })}
      </ul>
      {offersVoiceoverClip(project) ? (
        <button type="button" className="nav-link" onClick={() => void newVoiceover()}>
          <Plus size={16} aria-hidden="true" />
          {C.newVoiceover}
        </button>
      ) : null}
    </div>
  );
}

function RenameField({
  clip,
  onDone,
  onCancel,
  onKeyEnd,
}: {
  clip: Clip;
  onDone: (title: string) => void;
  onCancel: () => void;
  /** Told before the field ends by Enter or Escape. */
  onKeyEnd: () => void;
}) {
  const [value, setValue] = useState(clip.title);
  const [ended, setEnded] = useState(false);
  const finish = (save: boolean) => {
    if (ended) return;
    setEnded(true);
    if (save) onDone(value);
    else onCancel();
  };
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" && !event.nativeEvent.isComposing) {
      event.preventDefault();
      onKeyEnd();
      finish(true);
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      onKeyEnd();
      finish(false);
    }
  };
  return (
    <span className="nav-clip__rename">
      <input
        className="field__input"
        aria-label={C.renameField}
        value={value}
        autoFocus
        onChange={(event) => setValue(event.target.value)}
        onKeyDown={onKey}
        onBlur={() => finish(true)}
      />
    </span>
  );
}

/** "ลบโปรเจกต์": the deletion dialog, then home. */
export function DeleteProjectItem({ project }: { project: Project }) {
  const [open, setOpen] = useState(false);
  const navigate = useNavigate();
  const { pathname } = useLocation();
  return (
    <>
      <button type="button" className="nav-link nav-danger" onClick={() => setOpen(true)}>
        <Trash2 size={18} aria-hidden="true" />
        {thManage.projectDelete.navItem}
      </button>
      {open ? (
        <ProjectDeleteDialog
          project={project}
          onClose={() => setOpen(false)}
          onDeleted={() => {
            if (pathname !== HOME_PATH) navigate(HOME_PATH);
          }}
        />
      ) : null}
    </>
  );
}
