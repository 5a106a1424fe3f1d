// The zoom points a creator places on a talking-head scene, as the storyboard lists and edits
// them: each point is anchored to a time in its source, so it follows its words when the cut
// changes, and a point whose words were cut out has no place in the scene any more.
import {
  newZoomPoint,
  readZoomPoint,
  zoomPointWindows,
  type PlanRanges,
  type ZoomPoint,
  type ZoomPointKind,
} from "../motion";
import type { DisplayScene } from "../project/types";

export const ZOOM_KIND_TEXTS: Readonly<Record<ZoomPointKind, { label: string; hint: string }>> = {
  punch: { label: "ซูมกระแทก", hint: "ซูมเข้าทันที ค้างไว้ แล้วกลับ" },
  in: { label: "ค่อย ๆ ซูมเข้า", hint: "ค่อย ๆ ดันเข้าจนจบช่วง" },
  out: { label: "ค่อย ๆ ซูมออก", hint: "เริ่มใกล้ แล้วค่อย ๆ ถอยออก" },
  inout: { label: "ซูมเข้าแล้วกลับ", hint: "ซูมเข้านุ่ม ๆ ค้างไว้ แล้วกลับ" },
};

/** A point as listed: its offset in the scene, or null when its words are no longer played. */
export interface ZoomRow {
  point: ZoomPoint;
  offset: number | null;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export function scenePoints(scene: Pick<DisplayScene, "options">): ZoomPoint[] {
  const list = Array.isArray(scene.options?.zoomPoints) ? scene.options.zoomPoints : [];
  return list.map(readZoomPoint).filter((p): p is ZoomPoint => !!p);
}

/** The points by their offset in the scene; the lost ones after them, in stored order. */
export function zoomRows(points: readonly ZoomPoint[], plan: PlanRanges | undefined): ZoomRow[] {
  if (!plan) return points.map((point) => ({ point, offset: null }));
  const { windows } = zoomPointWindows(points, plan);
  const at = new Map(windows.map((w) => [w.id, w.start]));
  const placed = points
    .filter((p) => at.has(p.id))
    .map((point) => ({ point, offset: at.get(point.id)! }))
    .sort((a, b) => a.offset - b.offset);
  const lost = points.filter((p) => !at.has(p.id)).map((point) => ({ point, offset: null }));
  return [...placed, ...lost];
}

/** The scene with its points replaced; no points leaves no `zoomPoints` behind. */
export function withPoints(scene: DisplayScene, points: readonly ZoomPoint[]): DisplayScene {
  const options = { ...scene.options };
  if (points.length) options.zoomPoints = [...points];
  else delete options.zoomPoints;
  return { ...scene, options };
}

/** A new punch at the playhead (clamped inside the scene); none in a scene of 0.2 s or less. */
export function pointAt(
  plan: PlanRanges,
  sceneSec: number,
  playhead: number,
  now?: number,
  random?: () => number,
): ZoomPoint | undefined {
  if (sceneSec <= 0.2) return undefined;
  return newZoomPoint(plan, clamp(playhead, 0, sceneSec - 0.1), "punch", now, random);
}

/** The point moved to another offset of the scene: anchored again to the source there. */
export function movePoint(
  point: ZoomPoint,
  plan: PlanRanges,
  sceneSec: number,
  offset: number,
): ZoomPoint {
  const at = newZoomPoint(plan, clamp(offset, 0, Math.max(0, sceneSec - 0.1)), point.kind);
  return at ? { ...point, source: at.source, at: at.at } : point;
}

/** Seconds kept in tenths within 0.3-20, the amount in hundredths within 1.1-2.5. */
export function pointPatch(
  point: ZoomPoint,
  patch: Partial<Pick<ZoomPoint, "durationSec" | "amount" | "kind" | "focus">>,
): ZoomPoint {
  const next = { ...point, ...patch };
  next.durationSec = Math.round(clamp(next.durationSec, 0.3, 20) * 10) / 10;
  next.amount = Math.round(clamp(next.amount, 1.1, 2.5) * 100) / 100;
  return next;
}
