// The sound cues of a clip as its sections list them: each row of the finish plan with the scene
// it belongs to, the sound it plays, its gain, and whether it is this clip's own choice.
import type { Channel, Clip } from "../../../lib/project/types";
import { channelAudio, type FinishScene, type SoundRow } from "../../../lib/finish";
import { clipPlacements, readSoundRef, type SoundRef } from "../../../lib/sound";
import { thFinish } from "../../../i18n/thFinish";

export interface SoundCue {
  key: string;
  t: number;
  kind: "whoosh" | "pop" | "placed";
  /** A per-point override (a cut's own sound). */
  own: boolean;
  sceneId?: string;
  ref?: SoundRef;
  gain: number;
  skipped: boolean;
  paced: boolean;
}

function refOfKey(key: string): SoundRef | undefined {
  const [kind, ...rest] = key.split(":");
  const value = rest.join(":");
  if (kind === "builtin") return readSoundRef({ kind: "builtin", sound: value });
  if (kind === "bundled") return readSoundRef({ kind: "bundled", id: value });
  if (kind === "file") return readSoundRef({ kind: "file", path: value });
  return undefined;
}

export function soundCues(
  channel: Channel,
  clip: Clip,
  rows: readonly SoundRow[],
  scenes: readonly FinishScene[],
): SoundCue[] {
  const audio = channelAudio(channel);
  const finish = clip.finish ?? {};
  const cutSfx = finish.cutSfx ?? {};
  const placements = clipPlacements(clip.sfx);
  const channelGain = Math.min(100, Math.max(0, audio.sfxVolume)) / 100;
  const sceneAt = (t: number) => scenes.find((s) => t >= s.outStart && t < s.outEnd)?.sceneId;
  return rows.map((row) => {
    const cue: SoundCue = {
      key: row.key,
      t: row.t,
      kind: row.kind,
      own: false,
      gain: channelGain,
      skipped: row.skipped,
      paced: row.paced,
    };
    if (row.kind === "whoosh") {
      cue.sceneId = row.key.slice("whoosh:".length);
      cue.own = readSoundRef(cutSfx[cue.sceneId]) !== undefined;
      cue.ref =
        readSoundRef(cutSfx[cue.sceneId]) ?? readSoundRef(audio.cutSound) ?? refOfKey(row.sound);
    } else if (row.kind === "placed") {
      const p = placements.find((x) => `placed:${x.id}` === row.key);
      if (p) {
        cue.sceneId = p.sceneId;
        cue.ref = p.ref;
        cue.gain = Math.min(100, Math.max(0, p.volume)) / 100;
      }
    } else {
      const sceneId = sceneAt(row.t);
      if (sceneId) cue.sceneId = sceneId;
      cue.ref = refOfKey(row.sound);
    }
    if (!cue.ref) delete cue.ref;
    return cue;
  });
}

/** "เสียงตอนเปลี่ยนฉาก (เฉพาะจุดนี้)" and the other kind texts of a cue. */
export function cueKindText(cue: SoundCue): string {
  if (cue.kind === "whoosh")
    return cue.own ? thFinish.sfx.kinds.ownWhoosh : thFinish.sfx.kinds.whoosh;
  return cue.kind === "pop" ? thFinish.sfx.kinds.pop : thFinish.sfx.kinds.placed;
}
