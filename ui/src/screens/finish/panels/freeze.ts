// The freeze section's own rules: the arrow choices and the holds it offers. Its edits of the
// clip are the flow's (`flow/finishEdits.ts`).
import { thFinish } from "../../../i18n/thFinish";

const A = thFinish.freeze.arrows;

export const ARROWS: readonly { id: string; label: string; point?: { x: number; y: number } }[] = [
  { id: "none", label: A.none },
  { id: "face", label: A.face, point: { x: 0.5, y: 0.34 } },
  { id: "tl", label: A.tl, point: { x: 0.25, y: 0.25 } },
  { id: "tr", label: A.tr, point: { x: 0.75, y: 0.25 } },
  { id: "c", label: A.c, point: { x: 0.5, y: 0.5 } },
  { id: "bl", label: A.bl, point: { x: 0.25, y: 0.62 } },
  { id: "br", label: A.br, point: { x: 0.75, y: 0.62 } },
];

export const HOLDS: readonly number[] = [0.6, 0.8, 1, 1.2, 1.5];

/** The arrow choice a point shows as: a named one within 0.005 in both axes, else `own`. */
export function arrowChoice(point: { x: number; y: number } | undefined): string {
  if (!point) return "none";
  const hit = ARROWS.find(
    (a) =>
      a.point && Math.abs(a.point.x - point.x) <= 0.005 && Math.abs(a.point.y - point.y) <= 0.005,
  );
  return hit?.id ?? "own";
}
