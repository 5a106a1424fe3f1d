// A clip's cover: how long its opening headline shows (the window the cover frame is chosen from),
// which picture each candidate time shows, where the cover files go, and the clip's cover record.

import { clockSeconds } from "../board/timeline";
import { isColdOpen } from "../cut/coldOpen";
import type { PlanScene } from "../cut/types";
import { boardScenes, boardTimings, boardView, resolveVisuals } from "../edl/voiceover";
import { absolutePath } from "../export/timeline";
import type { StoryLine } from "../story/hookStyles";
import { scenePlansOf } from "../output/plan";
import type { Clip, FootageItem, Project, Ratio } from "../project/types";
import { frameTimes, timelineToSource } from "./frames";
import type { CoverSizeId, TitleTemplate } from "./templates";

const r3 = (x: number) => Math.round(x * 1000) / 1000;

/** What a clip keeps of its cover. */
export interface ClipCover {
  line1: string;
  line2: string;
  line3?: string;
  accent?: string;
  nameTag?: string;
  frameSec?: number;
  fit?: Partial<Record<CoverSizeId, number>>;
  files?: Partial<Record<CoverSizeId, string>>;
  savedAt?: number;
}

export function clipCover(clip: Clip): ClipCover {
  const raw = (clip.cover ?? {}) as Partial<ClipCover> & Record<string, unknown>;
  const out: ClipCover = {
    line1: typeof raw.line1 === "string" ? raw.line1 : "",
    line2: typeof raw.line2 === "string" ? raw.line2 : "",
  };
  for (const key of ["line3", "accent", "nameTag"] as const)
    if (typeof raw[key] === "string") out[key] = raw[key];
  if (typeof raw.frameSec === "number" && Number.isFinite(raw.frameSec))
    out.frameSec = raw.frameSec;
  if (typeof raw.savedAt === "number") out.savedAt = raw.savedAt;
  for (const key of ["fit", "files"] as const) {
    const v = raw[key];
    if (v && typeof v === "object" && !Array.isArray(v)) out[key] = { ...(v as object) };
  }
  return out;
}

/** The clip's length on its board (or its voice-over board). */
export function clipLength(clip: Clip): number {
  const board = clip.board?.totalSec;
  if (typeof board === "number" && board > 0) return board;
  if (clip.voiceover) return boardTimings(clip.voiceover).at(-1)?.end ?? 0;
  const scenes = clip.scenes ?? [];
  return Math.max(0, ...scenes.map((s) => clockSeconds(s.end) || 0));
}

/**
 * How long the headline shows: the style's time, or the whole hook scene when the style holds it
 * and the clip opens on a longer hook; never past the clip.
 */
export function coverWindow(template: TitleTemplate, clip: Clip): number {
  let window = template.durationSec;
  const first = clip.voiceover
    ? boardView(clip.voiceover, boardTimings(clip.voiceover))[0]
    : scenePlansOf(clip)[0];
  if (template.holdHookScene && first && /hook/i.test(first.beat)) {
    window = Math.max(window, first.outEnd - first.outStart);
  }
  const length = clipLength(clip);
  return r3(length > 0 ? Math.min(window, length) : window);
}

/** Ten candidate times across the window, kept clear of its very start and end. */
export function candidateTimes(window: number): number[] {
  return frameTimes(0.1, Math.max(0.2, window - 0.05), 10);
}

export interface FrameSource {
  path: string;
  t: number;
}

/**
 * The footage picture a clip time shows (through the board's ranges); nothing when the footage
 * has no file.
 */
export function footageAt(
  clip: Clip,
  footage: readonly FootageItem[],
  t: number,
): FrameSource | undefined {
  const ranges = scenePlansOf(clip).flatMap((p) => p.ranges);
  const hit = timelineToSource(ranges, t);
  if (!hit) return undefined;
  const item = footage.find((f) => f.id === hit.source);
  const path = item?.media?.path;
  return typeof path === "string" && path ? { path, t: hit.t } : undefined;
}

/** The rendered clip at a time (its intro comes first in the file). */
export function renderAt(clip: Clip, ratio: Ratio, t: number): FrameSource | undefined {
  const render = clip.renders?.[ratio] ?? Object.values(clip.renders ?? {}).find(Boolean);
  if (!render?.outPath) return undefined;
  return { path: render.outPath, t: r3(t + (render.introSec ?? 0)) };
}

export function coverFileRel(clipId: string, size: CoverSizeId): string {
  return `render/${clipId}/cover/cover_${size}.jpg`;
}

/** Where a baked copy of a ratio's render goes. */
export function bakedRel(clipId: string, ratio: Ratio): string {
  return `render/${clipId}/${clipId}_${ratio.replace(":", "x")}_cover.mp4`;
}

/** Saved grid covers of other clips of the channel, newest first. */
export function channelGridCovers(
  projects: readonly Project[],
  channelId: string,
  exceptClip: string,
  max = 8,
): string[] {
  const found: { path: string; at: number }[] = [];
  for (const project of projects) {
    if (project.channelId !== channelId) continue;
    for (const clip of project.clips ?? []) {
      if (clip.id === exceptClip) continue;
      const cover = clipCover(clip);
      const path = cover.files?.grid;
      if (path) found.push({ path, at: cover.savedAt ?? 0 });
    }
  }
  return found
    .sort((a, b) => b.at - a.at)
    .slice(0, max)
    .map((f) => f.path);
}

/** What the headline task reads of a clip: its opening line and its parts, opening first. */
export function coverTitleFacts(clip: Clip): { opening: string; sections: StoryLine[] } {
  const vo = clip.voiceover ? boardScenes(clip.voiceover) : [];
  if (vo.length) {
    return {
      opening: vo[0]!.text.trim(),
      sections: vo.map((s) => ({
        kind: /hook/i.test(s.beat) ? "hook" : s.beat || "scene",
        text: s.text.trim(),
      })),
    };
  }
  const plans = scenePlansOf(clip);
  const opening = (plans[0]?.ranges ?? [])
    .map((r) => (typeof r.quote === "string" ? r.quote.trim() : ""))
    .filter(Boolean)
    .join(" ");
  const sections: StoryLine[] = [];
  for (const scene of (clip.board?.scenes ?? []) as PlanScene[]) {
    if (isColdOpen(scene)) continue;
    const shown = clip.scenes.find((s) => s.id === scene.id);
    const said =
      shown?.text.trim() ||
      plans
        .find((p) => p.sceneId === scene.id)
        ?.ranges.map((r) => r.quote?.trim() ?? "")
        .filter(Boolean)
        .join(" ") ||
      "";
    const text = [said, scene.onScreenText?.trim() ?? ""].filter(Boolean).join(" · ");
    if (!text) continue;
    sections.push({
      kind: /hook/i.test(scene.beat) ? "hook" : scene.kind || shown?.kind || "scene",
      text,
    });
  }
  return { opening, sections };
}

/**
 * The picture a voice-over clip shows at a time: the scene's still (at 0), or its video at the
 * clip's start offset plus the time into the scene, kept 0.05 s before the video's end.
 */
export function voiceoverAt(
  clip: Clip,
  t: number,
  projectDir?: string | null,
): FrameSource | undefined {
  const board = clip.voiceover;
  if (!board) return undefined;
  const scenes = boardScenes(board);
  const timings = boardTimings(board);
  const at = timings.findIndex((s) => t < s.end);
  const index = at >= 0 ? at : timings.length - 1;
  const timing = timings[index];
  const scene = scenes[index];
  if (!timing || !scene) return undefined;
  const visual = resolveVisuals([scene], {}, {}).visuals[scene.id];
  if (!visual) return undefined;
  const path = absolutePath(projectDir, visual.file);
  if (visual.kind === "image") return { path, t: 0 };
  const start = visual.startSec ?? 0;
  let into = start + Math.max(0, t - timing.start);
  if (visual.durationSec !== undefined && visual.durationSec > 0)
    into = Math.min(into, Math.max(start, start + visual.durationSec - 0.05));
  return { path, t: r3(into) };
}
