// What the clip's music picker chooses between and what applying a choice does to the clip: the
// channel's automatic rotation, one of the channel's tracks, or a free search result that becomes
// a channel track when it is applied (once: a result downloaded before is reused).
import type { AddedTrack, MusicResult } from "../../bridge/music";
import type { ChannelTrack } from "../../lib/finish";
import { trackLabel } from "../../lib/music";
import type { Clip } from "../../lib/project/types";
import { thMusic } from "../../i18n/thMusic";
import { isJsonRecord } from "../../lib/json/record";

export interface AiReason {
  mood: string;
  reason: string;
}

export type MusicSelection =
  | { kind: "auto" }
  | { kind: "track"; track: ChannelTrack; ai?: AiReason }
  | { kind: "openverse"; result: MusicResult; ai?: AiReason };

export function selectionKey(s: MusicSelection): string {
  if (s.kind === "auto") return "auto";
  return s.kind === "track" ? `ch:${s.track.id}` : `ov:${s.result.id}`;
}

export function selectionLabel(s: MusicSelection): string {
  if (s.kind === "auto") return thMusic.panel.rotation;
  if (s.kind === "track") return trackLabel(s.track);
  return s.result.creator ? `${s.result.title} — ${s.result.creator}` : s.result.title;
}

/** The clip's stored music: absent (the channel's), none, or one track with an optional AI reason. */
export type ClipMusic =
  undefined | { mode: "none" } | { mode: "track"; trackId: string; ai?: AiReason };

export function clipMusic(clip: Pick<Clip, "music">): ClipMusic {
  const m = clip.music;
  if (!isJsonRecord(m)) return undefined;
  if (m.mode === "none") return { mode: "none" };
  if (m.mode === "track" && typeof m.trackId === "string") {
    const ai = isJsonRecord(m.ai) && typeof m.ai.mood === "string" ? m.ai : undefined;
    return {
      mode: "track",
      trackId: m.trackId,
      ...(ai ? { ai: { mood: String(ai.mood), reason: String(ai.reason ?? "") } } : {}),
    };
  }
  return undefined;
}

/** Where the picker starts: the clip's current choice, nothing when the clip has no music. */
export function startSelection(
  clip: Pick<Clip, "music">,
  tracks: readonly ChannelTrack[],
): MusicSelection | null {
  const m = clipMusic(clip);
  if (!m) return { kind: "auto" };
  if (m.mode === "none") return null;
  const track = tracks.find((t) => t.id === m.trackId);
  return track ? { kind: "track", track, ...(m.ai ? { ai: m.ai } : {}) } : null;
}

/** The selection is what the clip already has (an AI pick counts as new while its reason is). */
export function isCurrent(s: MusicSelection, clip: Pick<Clip, "music">): boolean {
  const m = clipMusic(clip);
  if (s.kind === "auto") return m === undefined;
  if (s.kind !== "track" || m?.mode !== "track" || m.trackId !== s.track.id) return false;
  return !s.ai || (m.ai?.mood === s.ai.mood && m.ai?.reason === s.ai.reason);
}

/** The channel track downloaded earlier from this search result, if any. */
export function downloadedTrack(
  tracks: readonly ChannelTrack[],
  result: Pick<MusicResult, "id">,
): ChannelTrack | undefined {
  return tracks.find(
    (t) => isJsonRecord(t.credit) && t.credit.id === result.id && (t.path || t.file),
  );
}

/** A channel track from a downloaded search result, with its credit. */
export function trackFromDownload(
  id: string,
  added: AddedTrack,
  result: MusicResult,
): ChannelTrack {
  return {
    id,
    file: added.file,
    path: added.path,
    ...(typeof added.durationSec === "number" ? { durationSec: added.durationSec } : {}),
    tags: [...result.tags],
    ...(typeof result.instrumental === "boolean" ? { instrumental: result.instrumental } : {}),
    credit: added.credit,
  };
}

/** The clip with its music set to a track, or back to the channel's. */
export function withMusic(clip: Clip, music: ClipMusic): Clip {
  if (music === undefined) {
    const { music: _gone, ...rest } = clip;
    return rest as Clip;
  }
  return { ...clip, music: { ...music } };
}

/**
 * The "ไม่ใส่เพลง" switch: on remembers the clip's music and stores none; off gives back what
 * was remembered (the channel's when nothing, or none, was).
 */
export function toggleNoMusic(
  clip: Clip,
  on: boolean,
  remembered: ClipMusic,
): { clip: Clip; remembered: ClipMusic } {
  if (on) return { clip: withMusic(clip, { mode: "none" }), remembered: clipMusic(clip) };
  const back = remembered?.mode === "track" ? remembered : undefined;
  return { clip: withMusic(clip, back), remembered: undefined };
}
