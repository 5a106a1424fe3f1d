// The card's file work: a song of the creator's added (from the app's file dialog with its
// length probed, or from the browser's picker for this session only), the pop sound's file, and
// the sound library's AI-voice setting.
import { useState } from "react";
import { isInShell, openDialog } from "../../bridge";
import { mediaProbe } from "../../bridge/media";
import { errorText } from "../../bridge/errors";
import { makeId } from "../../lib/project/ids";
import type { ChannelAudio } from "../../lib/finish";
import { isSoundFile, ownTrack } from "./channelMusic";
import { SOUND_EXTENSIONS } from "./SoundLibrary";
import { sharedSoundLibrary } from "./soundSources";
import { CARD_TEXTS as T } from "./texts";

/** A song picked in the browser: its file, without a path the back end could read. */
function browserSong(): Promise<File | null> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = SOUND_EXTENSIONS.map((e) => `.${e}`).join(",");
    input.onchange = () => resolve(input.files?.[0] ?? null);
    input.click();
  });
}

/** The length the browser reads from a picked song; nothing when it cannot. */
function songLength(file: Blob): Promise<number | undefined> {
  return new Promise((resolve) => {
    const url = URL.createObjectURL(file);
    const audio = new Audio();
    const done = (seconds?: number) => {
      URL.revokeObjectURL(url);
      resolve(
        seconds !== undefined && Number.isFinite(seconds) && seconds > 0 ? seconds : undefined,
      );
    };
    audio.preload = "metadata";
    audio.onloadedmetadata = () => done(audio.duration);
    audio.onerror = () => done();
    audio.src = url;
  });
}

export interface ChannelMusicCardProps {
  value: ChannelAudio;
  onChange: (change: Partial<ChannelAudio>) => void;
  onError: (text: string) => void;
  deps?: {
    pickFile?: (title: string) => Promise<string | null>;
    probe?: (path: string) => Promise<number | undefined>;
    inShell?: () => boolean;
    /** Outside the app: a song from the browser's picker and its length. */
    pickBrowserSong?: () => Promise<{ name: string; durationSec?: number } | null>;
  };
}

export function useChannelSounds(props: ChannelMusicCardProps) {
  const { value: audio, onChange, onError } = props;
  const deps = props.deps ?? {};
  const [reading, setReading] = useState(false);
  const inShell = deps.inShell ?? isInShell;

  /** The picked path; "" outside the app (no file dialog there); null when given up. */
  const pickFile = async (title: string): Promise<string | null> => {
    if (deps.pickFile) return deps.pickFile(title);
    if (!inShell()) return "";
    const picked = await openDialog({
      title,
      filters: [{ name: T.fileFilter, extensions: [...SOUND_EXTENSIONS] }],
    });
    return picked?.[0] ?? null;
  };

  // Outside the app a song is kept by its name only: it plays in this browser session alone.
  const addBrowserTrack = async () => {
    const picked = deps.pickBrowserSong
      ? await deps.pickBrowserSong()
      : await browserSong().then(async (file) =>
          file ? { name: file.name, durationSec: await songLength(file) } : null,
        );
    if (!picked) return;
    if (!isSoundFile(picked.name)) {
      onError(T.badExtension);
      return;
    }
    const track = ownTrack(makeId("trk"), { name: picked.name }, picked.durationSec);
    onChange({ customTracks: [...audio.customTracks, track] });
  };

  const addOwnTrack = async () => {
    try {
      if (!deps.pickFile && !inShell()) {
        setReading(true);
        await addBrowserTrack();
        return;
      }
      const path = await pickFile(T.ownDialog);
      if (!path) return;
      if (!isSoundFile(path)) {
        onError(T.badExtension);
        return;
      }
      setReading(true);
      const durationSec = await (
        deps.probe ?? ((p) => mediaProbe(p).then((info) => info.duration))
      )(path).catch(() => undefined);
      const track = ownTrack(makeId("trk"), { path }, durationSec);
      onChange({ customTracks: [...audio.customTracks, track] });
    } catch (failure) {
      onError(errorText(failure));
    } finally {
      setReading(false);
    }
  };

  const choosePop = async () => {
    try {
      const path = await pickFile(T.popDialog);
      if (path === null) return;
      if (path === "") {
        onError(T.popAppOnly);
        return;
      }
      if (!isSoundFile(path)) {
        onError(T.badExtension);
        return;
      }
      onChange({ popFile: path });
    } catch (failure) {
      onError(errorText(failure));
    }
  };

  const setAiVoice = async (on: boolean) => {
    const store = sharedSoundLibrary();
    await store.saveSettings({ ...store.state.settings, aiVoice: on });
    if (store.state.error) onError(T.saveFailed);
  };

  return { reading, addOwnTrack, choosePop, setAiVoice };
}
