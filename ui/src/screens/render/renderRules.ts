// What the render step decides without drawing: the clip it opens on, each size's row, whether
// the clip may go on to export, and the checklist of the render's phases.
import { renderChecklist, type ChecklistState, type RenderPhase } from "../../flow/timing";
import type { Job } from "../../flow/tracker";
import { thRender } from "../../i18n/thRender";
import { clock } from "../../lib/cut/replan";
import { clipBrollEntries } from "../../lib/broll/layers";
import { sameFinishKey } from "../../lib/finish";
import { renderMarkedStale } from "../../lib/output";
import type { Clip, Project, Ratio, RenderRecord } from "../../lib/project/types";

export const ALL_RATIOS: readonly Ratio[] = ["9:16", "1:1", "4:5", "16:9"];

/** The clip of the `clip` query, else the first with a board or a voice-over, else the first. */
export function entryClip(project: Project, wanted: string | null): Clip | undefined {
  return (
    project.clips.find((c) => c.id === wanted) ??
    project.clips.find((c) => c.board || c.voiceover) ??
    project.clips[0]
  );
}

export const clipRatios = (project: Project, clip: Clip): Ratio[] =>
  clip.ratios.length > 0 ? [...clip.ratios] : [project.brief.ratio];

export interface RatioRow {
  ratio: Ratio;
  rendered: RenderRecord | undefined;
  running: Job | undefined;
  stale: boolean;
}

/**
 * Whether a render no longer matches the settings: its settings key differs from the current
 * one (only when the current one is known), the decoration changed after it, or a change its keys
 * do not hold marked it stale.
 */
export function renderIsStale(
  record: RenderRecord | undefined,
  current: { settingsKey?: string | null; finishKey?: string | null },
): boolean {
  if (!record) return false;
  if (renderMarkedStale(record)) return true;
  const settingsKey = typeof record.settingsKey === "string" ? record.settingsKey : undefined;
  if (settingsKey && current.settingsKey && settingsKey !== current.settingsKey) return true;
  return (
    !!record.finishKey && !!current.finishKey && !sameFinishKey(record.finishKey, current.finishKey)
  );
}

export type Readiness =
  | { kind: "running" }
  | { kind: "none" }
  | { kind: "confirm"; stale: Ratio[]; missing: Ratio[] }
  | { kind: "ready" };

export function exportReadiness(rows: readonly RatioRow[]): Readiness {
  if (rows.some((r) => r.running)) return { kind: "running" };
  if (!rows.some((r) => r.rendered)) return { kind: "none" };
  const stale = rows.filter((r) => r.rendered && r.stale).map((r) => r.ratio);
  const missing = rows.filter((r) => !r.rendered).map((r) => r.ratio);
  return stale.length > 0 || missing.length > 0
    ? { kind: "confirm", stale, missing }
    : { kind: "ready" };
}

export function blockingText(readiness: Readiness): string | null {
  if (readiness.kind === "none") return thRender.screen.blockedNone;
  if (readiness.kind === "running") return thRender.screen.blockedRunning;
  return null;
}

/**
 * The checklist of a size: every phase done once it is rendered and nothing runs; before any
 * job the first phase waits as the active one; otherwise the job's phase decides.
 */
export function phaseStates(
  job: Pick<Job, "status" | "phase"> | undefined,
  rendered: boolean,
): { phase: RenderPhase; label: string; state: ChecklistState }[] {
  if (rendered && job?.status !== "running") {
    return renderChecklist({ status: "done", phase: "done" });
  }
  const rows = renderChecklist(job);
  if (!job) rows[0] = { ...rows[0]!, state: "active" };
  return rows;
}

/**
 * B-roll places whose speaker the render cuts out and sets in front: the clip's b-roll with a
 * picture and the cut-out layout, in scenes whose b-roll is on.
 */
export function mattePoints(project: Project, clip: Clip): number {
  const off = new Set(clip.scenes.filter((s) => s.options?.broll === false).map((s) => s.id));
  return clipBrollEntries(clip, project.footage).filter(
    (e) => e.matte && e.asset && !e.skip && !off.has(e.sceneId),
  ).length;
}

/** The length of the footage the clip is cut from, when every source's length is known. */
function footageSec(project: Project, clip: Clip): number | null {
  const plans = (clip.board?.plans ?? []) as { ranges?: { source?: string }[] }[];
  const sources = new Set(plans.flatMap((p) => (p.ranges ?? []).map((r) => r.source)));
  let total = 0;
  for (const id of sources) {
    const sec = project.footage.find((f) => f.id === id)?.media?.durationSec;
    if (typeof sec !== "number" || !(sec > 0)) return null;
    total += sec;
  }
  return sources.size > 0 ? total : null;
}

/**
 * The checklist as the clip shows it: the cut-out row only with cut-out b-roll, no subtitles row
 * and a beat-cut row for a music-cut clip, and what each finished row made.
 */
export function checklistRows(
  project: Project,
  clip: Clip,
  job: Pick<Job, "status" | "phase"> | undefined,
  rendered: RenderRecord | undefined,
): { phase: RenderPhase; label: string; state: ChecklistState }[] {
  const T = thRender.screen;
  const beatCut = !!(clip.voiceover as { beatCut?: unknown } | undefined)?.beatCut;
  const matte = mattePoints(project, clip);
  const planned = clip.board?.totalSec;
  const footage = footageSec(project, clip);
  return phaseStates(job, !!rendered).flatMap((row) => {
    if (row.phase === "matte") {
      return matte > 0 ? [{ ...row, label: row.label + T.mattePoints(matte) }] : [];
    }
    if (row.phase === "captions") {
      if (beatCut) return [];
      const lines = rendered && typeof rendered.captions === "number" ? rendered.captions : null;
      return [{ ...row, label: row.label + (lines !== null ? T.captionsCount(lines) : "") }];
    }
    if (row.phase === "extract") {
      const label = beatCut ? T.beatCut : row.label;
      const left =
        !beatCut && typeof planned === "number" && planned > 0 && footage !== null
          ? T.extractLeft(clock(planned), clock(footage))
          : "";
      return [{ ...row, label: label + left }];
    }
    return [row];
  });
}
