// Changes the finish step's sections and panels make to one clip, as typed operations: its
// `finish` settings, sounds and transitions, freeze frames, opening hook, screen-recording frame
// and voice effects. A clip's `finish` holds only what differs from its channel; its changes go
// through lib/finish's `withFinish`, which tidies away emptied entries and drops `finish` once
// nothing is left. The finish step's edit hook hands them to the project's change through
// `editClip`.
import { boardScenes } from "../lib/edl/voiceover";
import { recordingScenes, type FrameChoice } from "../lib/finish/devices";
import { clipFinish, withFinish } from "../lib/finish/own";
import { withRendersStale } from "../lib/output";
import { clipFreezes, freezeSettings, type ClipFreeze, type ClipVoiceFx } from "../lib/popups";
import type { ClipFinish } from "../lib/project/records";
import type { Channel, Clip } from "../lib/project/types";
import { setTransitionChoice, type TransitionKind } from "../lib/motion";
import { clipPlacements, type BuiltinSound, type SoundRef } from "../lib/sound";

export { clipFinish, withFinish };

/** Merges a patch into the clip's finish; an undefined value removes its key. */
export function mergeFinish(clip: Clip, patch: ClipFinish): Clip {
  return withFinish(clip, { ...clip.finish, ...patch });
}

/** Marks a sound key removed (or restored). */
export function skipSound(clip: Clip, key: string, removed: boolean): Clip {
  const skip = new Set(clip.finish?.sfxSkip);
  if (removed) skip.add(key);
  else skip.delete(key);
  return withFinish(clip, { ...clip.finish, sfxSkip: [...skip].sort() });
}

/** The sound of one cut: its own sound, or back to the channel's when `ref` is undefined. */
export function setCutSound(clip: Clip, sceneId: string, ref: SoundRef | undefined): Clip {
  const cutSfx = { ...clip.finish?.cutSfx };
  if (ref) cutSfx[sceneId] = ref;
  else delete cutSfx[sceneId];
  return withFinish(clip, { ...clip.finish, cutSfx });
}

/** The sound that goes with a transition: a soft sweep for gentle kinds, a whoosh for the rest. */
export function matchingSound(kind: TransitionKind): BuiltinSound {
  return ["fade", "blur", "dip", "leak", "fadeblack", "fadewhite"].includes(kind)
    ? "swoosh"
    : "whoosh";
}

/**
 * One cut's transition (a kind, `none`, or undefined for the style's). With `withSound` the cut's
 * sound follows: a straight cut has no sound, a kind gets its matching sound, the style's brings
 * the channel's sound back.
 */
export function setCutTransition(
  clip: Clip,
  sceneId: string,
  kind: TransitionKind | "none" | undefined,
  options: { fromAi?: boolean; withSound?: boolean } = {},
): Clip {
  let next = withFinish(
    clip,
    setTransitionChoice(clipFinish(clip), sceneId, kind, options.fromAi === true),
  );
  if (options.withSound) {
    const key = `whoosh:${sceneId}`;
    if (kind === "none") next = skipSound(next, key, true);
    else {
      next = skipSound(next, key, false);
      next = setCutSound(
        next,
        sceneId,
        kind ? { kind: "builtin", sound: matchingSound(kind) } : undefined,
      );
    }
  }
  return next;
}

/** Deletes a sound placed in a scene. */
export function removePlaced(clip: Clip, key: string): Clip {
  if (!clip.sfx) return clip;
  const next = { ...clip, sfx: clip.sfx.filter((p) => `placed:${p.id}` !== key) };
  if (next.sfx.length === 0) delete (next as Partial<Clip>).sfx;
  return next;
}

export interface SwapTarget {
  key: string;
  kind: "whoosh" | "pop" | "placed";
  t: number;
  sceneId?: string;
}

/**
 * Another sound at one cue: a cut's own sound, a placed sound's new reference, or, for a channel
 * sound elsewhere, the cue removed and the new sound placed at the same moment at the channel's
 * sound-effect volume.
 */
export function swapSound(
  clip: Clip,
  cue: SwapTarget,
  ref: SoundRef,
  sfxVolume: number,
  plans: readonly { sceneId: string; outStart: number; outEnd: number }[],
  now = Date.now(),
): Clip {
  if (cue.kind === "whoosh" && cue.sceneId)
    return skipSound(setCutSound(clip, cue.sceneId, ref), cue.key, false);
  const placements = clipPlacements(clip.sfx);
  if (cue.kind === "placed") {
    if (!clip.sfx) return clip;
    return {
      ...clip,
      sfx: clip.sfx.map((p) => (`placed:${p.id}` === cue.key ? { ...p, ref } : p)),
    };
  }
  const plan =
    plans.find((p) => p.sceneId === cue.sceneId) ??
    plans.find((p) => cue.t >= p.outStart && cue.t < p.outEnd) ??
    plans[plans.length - 1];
  if (!plan) return clip;
  const placed = {
    id: `sw-${now.toString(36)}-${placements.length}`,
    sceneId: plan.sceneId,
    anchor: { type: "offset", sec: Math.max(0, Math.round((cue.t - plan.outStart) * 1000) / 1000) },
    ref,
    volume: Math.round(Math.min(100, Math.max(0, sfxVolume))),
  };
  const next = { ...clip, sfx: [...(clip.sfx ?? []), placed] };
  return skipSound(next, cue.key, true);
}

/** The clip with one `finish` key set, or removed when `value` is undefined; an empty `finish` goes. */
export function withFinishKey<K extends keyof ClipFinish>(
  clip: Clip,
  key: K,
  value: ClipFinish[K],
): Clip {
  return withFinish(clip, { ...clip.finish, [key]: value });
}

/** The clip's own opening text; none (or only spaces) goes back to the AI's. */
export function withHookText(clip: Clip, text: string | undefined): Clip {
  const next = { ...clip };
  if (text === undefined || text.trim() === "") delete next.hookText;
  else next.hookText = text;
  return next;
}

/**
 * The clip with its own screen-recording frame, or following the channel's again. The renders
 * stay: the frame is drawn only around screen recordings, so a clip with one has its renders
 * marked stale (the render step offers them again), and a clip without one keeps them current.
 */
export function withScreenFrame(clip: Clip, frame: FrameChoice | undefined): Clip {
  if (!clip.voiceover) return clip;
  if (clip.voiceover.screenFrame === frame) return clip;
  const voiceover = { ...clip.voiceover };
  if (frame === undefined) delete voiceover.screenFrame;
  else voiceover.screenFrame = frame;
  const next: Clip = { ...clip, voiceover };
  if (recordingScenes(boardScenes(clip.voiceover)).length > 0) return withRendersStale(next);
  return next;
}

/** The clip's voice effects as stored (none: the record goes). */
export function withVoiceFx(clip: Clip, stored: ClipVoiceFx[] | undefined): Clip {
  const next = { ...clip };
  if (stored) next.voiceFx = stored;
  else delete next.voiceFx;
  return next;
}

/** Turns the clip's freezes on or off; the channel's own setting removes the override. */
export function setFreezeSwitch(clip: Clip, channel: Channel, on: boolean): Clip {
  const channelOn = freezeSettings(channel.style.freeze, undefined).on;
  return withFinish(clip, { ...clip.finish, freeze: on === channelOn ? undefined : on });
}

export function withFreezes(clip: Clip, list: readonly ClipFreeze[]): Clip {
  const next = { ...clip };
  if (list.length) next.freezes = [...list];
  else delete next.freezes;
  return next;
}

/** The clip's freezes replaced by a list that adds some, switched on if they were off. */
export function withFreezesAdded(clip: Clip, channel: Channel, list: readonly ClipFreeze[]): Clip {
  const next = withFreezes(clip, list);
  return freezeSettings(channel.style.freeze, next.finish?.freeze).on
    ? next
    : setFreezeSwitch(next, channel, true);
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

export const withoutFreeze = (clip: Clip, id: string): Clip =>
  withFreezes(
    clip,
    clipFreezes(clip.freezes).filter((f) => f.id !== id),
  );

/** The transitions the AI proposed set on their cuts (each with its matching sound, if asked). */
export function withAiTransitions(
  clip: Clip,
  ideas: readonly { sceneId: string; kind: TransitionKind | "none" }[],
  withSound: boolean,
): Clip {
  let next = clip;
  for (const idea of ideas)
    next = setCutTransition(next, idea.sceneId, idea.kind, { fromAi: true, withSound });
  return next;
}
