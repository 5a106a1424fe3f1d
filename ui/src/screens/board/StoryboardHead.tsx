// The head of the storyboard: the clip's title with how many scenes are approved, the whole-clip
// play, the frame shown, approving every scene and the next step; the tabs of the project's clips;
// and, for a clip without scenes yet, the storyboard being built.
import { useNavigate } from "react-router";
import { projectStepPath } from "../../app/paths";
import { stepLabel } from "../../app/steps";
import { thBoard } from "../../i18n/thBoard";
import type { Channel, Clip, Project, Ratio } from "../../lib/project/types";
import { Button, DropdownMenu } from "../../ui";
import { latestJob, useBoardFlow } from "./flowAccess";
import { ClipSettingsBox, ClipTools } from "./ClipTools";
import { ElapsedTime, ErrorBox } from "../shared/StatusWidgets";
import { toDisplayError } from "../../lib/errors/display";
import type { PlanSpeech } from "../../lib/cut/types";
import { setPref } from "./boardPrefs";
import { useCutTools } from "./useCutTools";
import { useBoardEdits } from "./useBoardEdits";

const T = thBoard.board;

export function StoryboardHead(props: {
  project: Project;
  clip: Clip;
  title: string;
  approved: number;
  hasRanges: boolean;
  ratio: Ratio;
  onRatio(ratio: Ratio): void;
  onPlayClip(): void;
}) {
  const { project, clip } = props;
  const navigate = useNavigate();
  const edits = useBoardEdits(project.id, clip.id);
  const scenes = clip.scenes ?? [];
  return (
    <>
      <header className="sb-head">
        <div>
          <p className="muted">
            {T.eyebrow(stepLabel(project, "storyboard"), props.approved, scenes.length)}
          </p>
          <h2>{T.title(props.title)}</h2>
        </div>
        <div className="sb-head__actions">
          {props.hasRanges && (
            <DropdownMenu
              label={T.more}
              button="⋯"
              buttonClassName="btn btn-sm btn-ghost"
              align="end"
              items={[
                {
                  id: "play",
                  label: T.playClip,
                  onSelect: props.onPlayClip,
                },
              ]}
            />
          )}
          {clip.ratios.length > 1 && (
            <select
              className="field__input"
              aria-label={T.ratio}
              value={props.ratio}
              onChange={(e) => props.onRatio(e.target.value as Ratio)}
            >
              {clip.ratios.map((r) => (
                <option key={r}>{r}</option>
              ))}
            </select>
          )}
          <Button disabled={props.approved === scenes.length} onClick={edits.approveAll}>
            {T.approveAll}
          </Button>
          <Button
            variant="primary"
            onClick={() =>
              navigate(
                projectStepPath(project.id, "finish", `?clip=${encodeURIComponent(clip.id)}`),
              )
            }
          >
            {T.next}
          </Button>
        </div>
      </header>
      {project.clips.length > 1 && (
        <nav className="sb-tabs">
          {project.clips.map((c) => (
            <button
              key={c.id}
              type="button"
              className={`chip${c.id === clip.id ? " is-current" : ""}`}
              aria-current={c.id === clip.id ? "page" : undefined}
              onClick={() =>
                navigate(
                  projectStepPath(project.id, "storyboard", `?clip=${encodeURIComponent(c.id)}`),
                )
              }
            >
              {c.title}
            </button>
          ))}
        </nav>
      )}
    </>
  );
}

/** A clip without scenes yet: its settings, and the storyboard being built, failed or to build. */
export function EmptyStoryboard(props: { project: Project; channel: Channel; clip: Clip }) {
  const { project, channel, clip } = props;
  const flow = useBoardFlow();
  const buildJob = latestJob(flow.jobs, project.id, "storyboard", clip.id);
  const busy = buildJob?.status === "running";
  const rebuild = () => void flow.buildStoryboards(project.id).catch(() => {});
  return (
    <section className="storyboard" aria-label={T.title(clip.title)}>
      <h2>{T.title(clip.title)}</h2>
      <ClipSettingsBox project={project} channel={channel} clip={clip} />
      {busy && buildJob ? (
        <p role="status" className="sb-building">
          {T.building} <ElapsedTime since={buildJob.startedAt} />{" "}
          <Button size="sm" onClick={() => flow.cancel(buildJob.id)}>
            {thBoard.story.cancel}
          </Button>
        </p>
      ) : buildJob?.status === "error" && buildJob.error ? (
        <ErrorBox
          error={toDisplayError(buildJob.error)}
          onRetry={rebuild}
          onDismiss={() => flow.dismiss(buildJob.id)}
        />
      ) : (
        <div className="card">
          <p>{T.noBoard}</p>
          <Button variant="primary" onClick={rebuild}>
            {T.build}
          </Button>
        </div>
      )}
    </section>
  );
}

/** The clip-wide tools: at the head of the scene list, folded away beside the word editor. */
export function ClipWide(props: {
  project: Project;
  channel: Channel;
  clip: Clip;
  busy: boolean;
  speech: PlanSpeech | null;
  folded: boolean;
  open: boolean;
  onOpen(open: boolean): void;
  onListen(sceneId: string): void;
}) {
  const { project, channel, clip, busy, speech } = props;
  const tools = useCutTools();
  const clipTools = (
    <ClipTools
      project={project}
      channel={channel}
      clip={clip}
      tools={tools}
      busy={busy}
      speech={speech}
      onListen={props.onListen}
    />
  );
  // The clip-wide tools head the scene list on wide windows and sit above the columns on
  // narrow ones; beside the word editor they fold away.
  return props.folded ? (
    <details
      className="sb-cliptools-fold"
      title={T.clipWideTip}
      open={props.open}
      onToggle={(e) => {
        const on = e.currentTarget.open;
        props.onOpen(on);
        setPref("storyboard.textEdit.clipSettingsOpen", on);
      }}
    >
      <summary>{T.clipWide}</summary>
      {clipTools}
    </details>
  ) : (
    clipTools
  );
}

/** The scene list or the word editor, for clips whose speech is transcribed. */
export function ViewChoice(props: { words: boolean; onWords(on: boolean): void }) {
  return (
    <label className="field">
      <span className="field__label">{T.view}</span>
      <select
        className="field__input"
        value={props.words ? "words" : "list"}
        onChange={(e) => props.onWords(e.target.value === "words")}
      >
        <option value="list">{T.viewList}</option>
        <option value="words">{T.viewWords}</option>
      </select>
    </label>
  );
}

/** What the last build of the storyboard said, else the board's own warnings. */
export function BuildNote({ projectId, clip }: { projectId: string; clip: Clip }) {
  const flow = useBoardFlow();
  const buildJob = latestJob(flow.jobs, projectId, "storyboard", clip.id);
  return buildJob?.status === "done" && buildJob.message ? (
    <p className="muted">{buildJob.message}</p>
  ) : (clip.board?.warnings ?? []).length > 0 ? (
    <p className="muted">{clip.board!.warnings.join(" · ")}</p>
  ) : null;
}
