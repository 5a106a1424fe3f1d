// The rules of a scene's sound section without React: the names and licences it shows, the
// clip's density of AI sounds, the timeline's sound lane and the AI's suggestions grouped by scene.
import { thBoard } from "../../i18n/thBoard";
import { thEdit } from "../../i18n/thEdit";
import type { PlacedDraft } from "../../lib/board/sfxPlace";
import { channelAudio, type ChannelAudio } from "../../lib/finish";
import type { Channel, Clip } from "../../lib/project/types";
import type { SoundRef } from "../../lib/sound/catalogue";
import {
  clipPlacements,
  density,
  placementTime,
  type Density,
  type Placement,
  type PlanSpan,
} from "../../lib/sound/pacing";
import { librarySounds } from "../pickers/soundSources";

const T = thBoard.sfx;

/** A checked suggestion of the AI, with the sound it will place. */
export interface Draft extends PlacedDraft {
  on: boolean;
  soundRef: SoundRef;
}

export function soundName(p: Pick<Placement, "ref">): string {
  const ref = p.ref;
  if (ref.kind === "builtin") return thEdit.sound.builtin[ref.sound] ?? ref.sound;
  return ref.name ?? (ref.kind === "file" ? (ref.path.split(/[\\/]/).pop() ?? "") : ref.id);
}

/** The clip's density of AI sounds: its own, else the channel's, else `low`. */
export function clipDensity(clip: Clip, channel: Channel | undefined): Density {
  const own = clip.finish?.sfxDensity;
  return density(own ?? channelAudio(channel).sfxDensity);
}

/** The licence of a placed sound kept in the channel's library, when it has one. */
export function licenceOf(p: Placement, audio: ChannelAudio) {
  if (p.ref.kind !== "file") return null;
  const id = p.ref.libraryId;
  const item = id ? librarySounds(audio).find((s) => s.id === id) : undefined;
  const credit = item?.credit;
  return credit?.licenseLabel
    ? {
        label: credit.licenseLabel,
        ...(credit.licenseUrl ? { url: credit.licenseUrl } : {}),
        shareAlike: /\bSA\b|share.?alike/i.test(credit.licenseLabel),
      }
    : null;
}

/** The timeline's sound lane: each scene's placed sounds, seconds into their scene. */
export function timelineSounds(
  clip: Clip,
  plans: readonly PlanSpan[],
): Record<string, { at: number; ai: boolean; title: string }[]> {
  const out: Record<string, { at: number; ai: boolean; title: string }[]> = {};
  for (const p of clipPlacements(clip.sfx)) {
    const plan = plans.find((x) => x.sceneId === p.sceneId);
    const placed = placementTime(p, plan);
    if (!plan || !placed) continue;
    const at = Math.max(0, placed.t - plan.outStart);
    (out[p.sceneId] ??= []).push({ at, ai: p.ai === true, title: T.dot(soundName(p), at) });
  }
  return out;
}

/** The scenes the suggestions are for, each once, in the clip's scene order. */
export function draftGroups(
  drafts: readonly Draft[],
  scenes: readonly { id: string }[],
): { sceneId: string; index: number }[] {
  return drafts
    .map((d) => d.sceneId)
    .filter((id, i, ids) => ids.indexOf(id) === i)
    .map((sceneId) => ({ sceneId, index: scenes.findIndex((s) => s.id === sceneId) }))
    .sort((a, b) => a.index - b.index);
}
