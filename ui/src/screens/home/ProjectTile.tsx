// A project of the home screen: its picture (a frame of its newest render, a cover, a footage
// poster or a scene picture; else the channel's colours with the title), its sizes and its live
// status (a stored running status no job backs any more reads as interrupted), the title and the
// last edit, and its options menu. While hovered, the newest render plays muted in a loop.
import { useEffect, useMemo, useRef, useState } from "react";
import { Link } from "react-router";
import { useFlow } from "../../app/flow";
import { projectJobLine } from "../../flow/timing";
import { projectPath, projectStepPath } from "../../app/paths";
import { assetUrl, isInShell } from "../../bridge";
import { runningJobs } from "../../flow/backendJobs";
import { mediaProjectThumb } from "../../bridge/media";
import { thHome } from "../../i18n/thHome";
import { SAMPLE_PROJECT_ID } from "../../lib/project/sample";
import type { Channel, Project, Ratio, StatusTone } from "../../lib/project/types";
import { useStore } from "../../store";
import { ToggleChip } from "../../ui/marks";
import { ProjectMenu } from "../manage/ProjectMenu";
import { latestRender, projectThumbnail, showable, thumbCandidates, thumbTime } from "./thumbnail";
import { interruptedStatus, storedRun } from "./tileStatus";

const T = thHome.recent;
const DEFAULT_GRADIENT: [string, string] = ["#64748B", "#334155"];

/** The clips' sizes from the storyboard step on, else the brief's. */
export function tileRatios(project: Project): Ratio[] {
  if (project.step >= 4 && project.clips.length > 0) {
    return [...new Set(project.clips.flatMap((clip) => clip.ratios))];
  }
  return project.brief?.ratio ? [project.brief.ratio] : [];
}

/** A picture file shows when the browser can load it. */
function pictureShows(path: string): Promise<boolean> {
  if (typeof Image === "undefined") return Promise.resolve(true);
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve(true);
    image.onerror = () => resolve(false);
    image.src = assetUrl(path);
  });
}

function useThumbnail(project: Project): string | null {
  const { projectDir } = useStore();
  const key = useMemo(() => JSON.stringify(thumbCandidates(project)), [project]);
  const [picture, setPicture] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    const candidates = JSON.parse(key) as unknown[];
    if (candidates.length === 0) {
      setPicture(null);
      return;
    }
    void (async () => {
      const dir = await projectDir(project.id).catch(() => null);
      const found = await projectThumbnail(project, dir, mediaProjectThumb, pictureShows);
      if (live) setPicture(found);
    })();
    return () => {
      live = false;
    };
    // The candidates decide the picture; other edits of the project leave it.
  }, [key, project.id, projectDir]);
  return picture;
}

/**
 * The tile's stand-in for a stored running status no job backs (the app was closed while the
 * job ran): asked of the back end while no job of this page shows the project's line.
 */
function useLeftBehind(project: Project, live: boolean): { text: string; tone: StatusTone } | null {
  const { projectDir } = useStore();
  const asks = !live && isInShell() && storedRun(project) !== undefined;
  const [shown, setShown] = useState<{ text: string; tone: StatusTone } | null>(null);
  const statusText = project.status?.text ?? "";
  const latest = useRef(project);
  latest.current = project;
  useEffect(() => {
    if (!asks) return;
    let on = true;
    void (async () => {
      const dir = await projectDir(project.id).catch(() => null);
      const running = dir ? await runningJobs(dir) : null;
      if (on) setShown(interruptedStatus(latest.current, running));
    })();
    return () => {
      on = false;
    };
  }, [asks, project.id, statusText, projectDir]);
  return asks ? shown : null;
}

function prefersReducedMotion(): boolean {
  return (
    typeof window !== "undefined" &&
    typeof window.matchMedia === "function" &&
    window.matchMedia("(prefers-reduced-motion: reduce)").matches
  );
}

export function ProjectTile({ project, channel }: { project: Project; channel: Channel }) {
  const { jobs } = useFlow();
  const picture = useThumbnail(project);
  const [hovered, setHovered] = useState(false);
  const [sampleOn, setSampleOn] = useState(false);
  const sample = project.id === SAMPLE_PROJECT_ID;
  const latest = latestRender(project);
  const render = latest && showable(latest.outPath) ? latest : undefined;
  const running = projectJobLine(jobs, project.id);
  const leftBehind = useLeftBehind(project, running !== null);
  const stored = leftBehind ?? project.status;
  const status = running ? running.text : (stored?.text ?? "");
  const to = sample ? projectStepPath(project.id, "export") : projectPath(project.id);
  const colors = channel.color ?? DEFAULT_GRADIENT;
  const gradient = `linear-gradient(160deg, ${colors[0]}, ${colors[1]})`;
  const playing = render && (sampleOn || (hovered && !prefersReducedMotion()));

  return (
    <article
      className="home-tile"
      data-project={project.id}
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
    >
      <Link className="home-tile__link" to={to} aria-label={T.tileLabel(project.title, status)}>
        <span className="home-tile__picture" style={picture ? undefined : { background: gradient }}>
          {picture ? (
            <img src={assetUrl(picture)} alt="" loading="lazy" />
          ) : (
            <span className="home-tile__picture-title">{project.title}</span>
          )}
          {playing ? (
            <video
              className="home-tile__video"
              src={assetUrl(render.outPath)}
              muted
              loop
              autoPlay
              playsInline
              onLoadedMetadata={(event) => {
                event.currentTarget.currentTime = thumbTime(render.durationSec);
              }}
            />
          ) : null}
        </span>
        <span className="home-tile__tags">
          {tileRatios(project).map((ratio) => (
            <span key={ratio} className="home-tile__tag">
              {ratio}
            </span>
          ))}
          {status ? (
            <span className={`home-tile__tag tone-${running ? running.tone : stored.tone}`}>
              {status}
            </span>
          ) : null}
        </span>
        <span className="home-tile__title">{project.title}</span>
        <span className="home-tile__edited muted">{project.updated}</span>
      </Link>
      <div className="home-tile__actions">
        {sample && render ? (
          <ToggleChip pressed={sampleOn} onClick={() => setSampleOn((now) => !now)}>
            {T.seeSample}
          </ToggleChip>
        ) : null}
        <ProjectMenu project={project} />
      </div>
    </article>
  );
}
