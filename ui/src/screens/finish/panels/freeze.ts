// The freeze section's own rules: the arrow choices, the clip's freeze switch stored only where it
// differs from the channel, and edits of the clip's freeze list.
import type { Channel, Clip } from "../../../lib/project/types";
import { clipFreezes, freezeSettings, type ClipFreeze } from "../../../lib/popups";
import { thFinish } from "../../../i18n/thFinish";
import { clipFinish, withFinish } from "./finishEdit";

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

/** Turns the clip's freezes on or off; the channel's own setting removes the override. */
export function setFreezeSwitch(clip: Clip, channel: Channel, on: boolean): Clip {
  const finish = clipFinish(clip);
  const channelOn = freezeSettings(channel.style.freeze, undefined).on;
  return withFinish(clip, { ...finish, freeze: on === channelOn ? undefined : on });
}

export function withFreezes(clip: Clip, list: readonly ClipFreeze[]): Clip {
  const next = { ...clip };
  if (list.length) next.freezes = list;
  else delete next.freezes;
  return next;
}

export function editFreeze(clip: Clip, id: string, patch: Partial<ClipFreeze>): Clip {
  return withFreezes(
    clip,
    clipFreezes(clip.freezes).map((f) => {
      if (f.id !== id) return f;
      const next: ClipFreeze = { ...f, ...patch };
      if (!next.text) delete next.text;
      if (!next.arrow) delete next.arrow;
      return next;
    }),
  );
}
