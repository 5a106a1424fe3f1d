// The rules of the channel's music and sound card: the names it shows for files and for the
// scene-change sound, the mood choice, which files are sounds, and the track records it adds.
import { thEdit } from "../../i18n/thEdit";
import type { ChannelMood } from "../../lib/aimedia/music";
import type { ChannelAudio, ChannelTrack } from "../../lib/finish";
import { readSoundRef } from "../../lib/sound";
import { SOUND_EXTENSIONS } from "./SoundLibrary";

export const fileName = (path: string) => path.split(/[\\/]/).pop() ?? path;
const stem = (path: string) => fileName(path).replace(/\.[A-Za-z0-9]{2,5}$/, "");

/** Whether a path or a file name ends in one of the sound extensions the card takes. */
export const isSoundFile = (path: string) =>
  (SOUND_EXTENSIONS as readonly string[]).includes(path.split(".").pop()?.toLowerCase() ?? "");

/** The name of the channel's scene-change sound. */
export function cutSoundLabel(audio: Pick<ChannelAudio, "cutSound" | "whooshFile">): {
  label: string;
  isDefault: boolean;
} {
  const ref = readSoundRef(audio.cutSound);
  if (ref) {
    const label =
      ref.kind === "builtin"
        ? thEdit.sound.builtin[ref.sound]
        : (ref.name ?? (ref.kind === "file" ? stem(ref.path) : ref.id));
    return { label, isDefault: false };
  }
  if (audio.whooshFile) return { label: stem(audio.whooshFile), isDefault: false };
  return { label: thEdit.sound.builtin.whoosh, isDefault: true };
}

/** The mood choice: "none" turns the music off and keeps the stored mood; a mood turns it on. */
export function moodChange(choice: ChannelMood | "none"): Partial<ChannelAudio> {
  return choice === "none" ? { musicEnabled: false } : { musicEnabled: true, mood: choice };
}

/**
 * A song of the creator's as a channel track: by its path in the app, by its name alone when
 * picked in the browser; its length only when one was read.
 */
export function ownTrack(
  id: string,
  song: { path: string } | { name: string },
  durationSec: number | undefined,
): ChannelTrack {
  return {
    id,
    ...("path" in song ? { file: fileName(song.path), path: song.path } : { file: song.name }),
    ...(durationSec && durationSec > 0 ? { durationSec } : {}),
  };
}
