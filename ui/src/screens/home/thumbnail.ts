// The picture of a project tile: the newest render (a frame of it), else a saved cover, else a
// footage poster, else the first voice-over scene picture. A candidate that cannot give a
// picture is skipped; without any the tile shows its gradient.
import { clipCover } from "../../lib/cover/clipCover";
import { boardScenes } from "../../lib/edl/voiceover";
import type { Project, RenderRecord } from "../../lib/project/types";

export interface ThumbCandidate {
  kind: "render" | "cover" | "poster" | "scene";
  path: string;
  /** A video, turned into a frame by the back end; else a picture used as it is. */
  video: boolean;
  /** The time of the frame, in seconds. */
  at?: number;
}

/** The frame time of a video: a tenth of its length, kept within 0.5 to 3 s, one decimal. */
export function thumbTime(durationSec: number | undefined): number {
  const tenth = (durationSec ?? 0) * 0.1;
  return Math.round(Math.min(Math.max(tenth, 0.5), 3) * 10) / 10;
}

const COVER_ORDER = ["grid", "9x16", "4x5", "1x1", "16x9"] as const;

/** The newest render of the project's clips (by `renderedAt`). */
export function latestRender(project: Project): RenderRecord | undefined {
  let latest: RenderRecord | undefined;
  for (const clip of project.clips ?? []) {
    for (const render of Object.values(clip.renders ?? {})) {
      if (!render?.outPath) continue;
      if (!latest || (render.renderedAt ?? 0) > (latest.renderedAt ?? 0)) latest = render;
    }
  }
  return latest;
}

// A file path the tile can show: an absolute local path, a page URL or another loadable URL. A
// relative path is a project file not placed yet (the sample's pictures before their download)
// and is never asked for.
const SHOWABLE = /^(\/|[A-Za-z]:[\\/]|\\\\|[a-z][a-z0-9+.-]*:)/i;

export function showable(path: string): boolean {
  return SHOWABLE.test(path);
}

export function thumbCandidates(project: Project): ThumbCandidate[] {
  return allCandidates(project).filter((candidate) => showable(candidate.path));
}

function allCandidates(project: Project): ThumbCandidate[] {
  const found: ThumbCandidate[] = [];
  const render = latestRender(project);
  if (render) {
    // A render that carries its own poster (the sample's built-in video) shows that.
    const poster = typeof render.poster === "string" && render.poster ? render.poster : null;
    found.push(
      poster
        ? { kind: "render", path: poster, video: false }
        : {
            kind: "render",
            path: render.outPath,
            video: true,
            at: thumbTime(render.durationSec),
          },
    );
  }
  const covers = (project.clips ?? []).map((clip) => clipCover(clip).files ?? {});
  const cover = COVER_ORDER.map((size) =>
    covers.map((files) => (files as Record<string, unknown>)[size]).find(Boolean),
  ).find((path): path is string => typeof path === "string" && path !== "");
  if (cover) found.push({ kind: "cover", path: cover, video: false });
  const poster = (project.footage ?? []).map((item) => item.media?.poster).find(Boolean);
  if (poster) found.push({ kind: "poster", path: poster, video: false });
  for (const clip of project.clips ?? []) {
    if (!clip.voiceover) continue;
    const visual = boardScenes(clip.voiceover)
      .map((scene) => scene.visual)
      .find((v) => typeof v?.path === "string" && v.path !== "");
    if (visual?.path) {
      const video = visual.kind === "video";
      found.push({
        kind: "scene",
        path: visual.path,
        video,
        ...(video ? { at: thumbTime(visual.durationSec) } : {}),
      });
      break;
    }
  }
  return found;
}

/** `media_project_thumb`: a frame of a video (or, without one, the project's own thumbnail). */
export type MakeThumb = (
  projectDir: string,
  video: string | null,
  at: number | null,
) => Promise<string | null>;

/**
 * The first candidate that gives a picture, as a local path; null when none does. Videos need
 * the project folder; a found picture that is not a render also refreshes the project's own
 * thumbnail.
 */
export async function projectThumbnail(
  project: Project,
  projectDir: string | null,
  makeThumb: MakeThumb,
  /** Whether a picture file shows (a missing or broken file does not). */
  shows: (path: string) => Promise<boolean> = async () => true,
): Promise<string | null> {
  const candidates = thumbCandidates(project);
  for (const candidate of candidates) {
    let picture: string | null = null;
    if (!candidate.video) picture = (await shows(candidate.path)) ? candidate.path : null;
    else if (projectDir) {
      picture = await makeThumb(projectDir, candidate.path, candidate.at ?? null).catch(() => null);
    }
    if (!picture) continue;
    if (projectDir && !candidates.some((c) => c.kind === "render")) {
      void makeThumb(projectDir, null, null).catch(() => null);
    }
    return picture;
  }
  return null;
}
