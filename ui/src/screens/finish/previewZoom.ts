// The finish preview's zoom: the punch-ins the channel's zoom style puts on the cut (as the edit
// list builder plans them) with the creator's own zoom points over them, and the points as labelled
// spans under the seek bar.
import { ZOOM_KIND_TEXTS } from "../../lib/board/zoomPoints";
import type { CutRange } from "../../lib/cut/types";
import {
  applyZoomPoints,
  autoZoom,
  clipZoomWindows,
  DEFAULT_FOCUS,
  zoomAt,
  type ZoomIntensity,
} from "../../lib/motion";
import type { RangeZoom } from "../../bridge/commands.gen";

export interface ZoomPlan {
  sceneId: string;
  outStart: number;
  ranges: readonly CutRange[];
}

export interface ZoomSpan {
  start: number;
  end: number;
  label: string;
}

export interface PreviewZoom {
  zoomAt: (t: number) => { scale: number; x: number; y: number } | null;
  spans: ZoomSpan[];
}

/** Where a zoom looks at a moment: the last key at or before it that names a point, else its own. */
function focusAt(zoom: RangeZoom, t: number): { x: number; y: number } {
  let x = zoom.x ?? DEFAULT_FOCUS.x;
  let y = zoom.y ?? DEFAULT_FOCUS.y;
  for (const key of zoom.keys) {
    if (key.t > t) break;
    if (typeof key.x === "number") x = key.x;
    if (typeof key.y === "number") y = key.y;
  }
  return { x, y };
}

export function previewZoom(input: {
  scenes: readonly { id: string; options?: { zoom?: boolean; zoomPoints?: unknown[] } }[];
  plans: readonly ZoomPlan[];
  /** Caption pop words on the output timeline (the punch-ins land on them). */
  pops: readonly { start: number; end: number }[];
  intensity: ZoomIntensity | undefined;
}): PreviewZoom {
  const zoomOff = new Set(input.scenes.filter((s) => s.options?.zoom === false).map((s) => s.id));
  const ranges = input.plans.flatMap((p) => p.ranges.map((r) => ({ ...r, sceneId: p.sceneId })));
  const auto = input.intensity
    ? autoZoom({
        ranges,
        enabled: ranges.map((r) => !zoomOff.has(r.sceneId)),
        pops: input.pops,
        intensity: input.intensity,
      })
    : ranges.map(() => null);
  const points = clipZoomWindows(input.scenes, input.plans);
  const zooms = applyZoomPoints(ranges, auto, points.windows).map((z, i) =>
    z && !zoomOff.has(ranges[i]!.sceneId) ? z : null,
  );
  const offsets: number[] = [];
  let at = input.plans[0]?.outStart ?? 0;
  for (const r of ranges) {
    offsets.push(at);
    at += r.end - r.start;
  }
  const spans = points.windows
    .filter((w) => !zoomOff.has(w.sceneId))
    .map((w) => ({
      start: w.start,
      end: w.end,
      label: `${ZOOM_KIND_TEXTS[w.kind].label} ${w.amount.toFixed(2)}×`,
    }));
  return {
    spans,
    zoomAt: (t) => {
      let i = -1;
      for (let k = 0; k < ranges.length; k++) if (t >= offsets[k]!) i = k;
      const zoom = i >= 0 ? zooms[i] : null;
      if (!zoom) return null;
      const local = t - offsets[i]!;
      return { scale: zoomAt(zoom, local), ...focusAt(zoom, local) };
    },
  };
}
