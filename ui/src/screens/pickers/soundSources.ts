// The sounds the library dialog lists: the app's library store shared by every picker, the
// channel's own sounds read from its audio settings, where each sound's playable URL comes from,
// and the source line of a row.
import { useEffect, useSyncExternalStore } from "react";
import { assetUrl, isInShell } from "../../bridge";
import type { ChannelAudio } from "../../lib/finish";
import { creditLine } from "../../lib/aimedia/music";
import { builtinSoundUrl, localSoundUrl, type LibrarySound } from "../../lib/music/sources";
import {
  createSoundLibrary,
  type ChannelSound,
  type SoundEntry,
  type SoundLibrary,
  type SoundLibraryState,
  type SoundRef,
} from "../../lib/sound";
import { PICKER_TEXTS } from "./texts";
import { isJsonRecord } from "../../lib/json/record";

let shared: SoundLibrary | undefined;

/** The page's one library store (standard pack, local folders and their scan). */
export function sharedSoundLibrary(): SoundLibrary {
  shared ??= createSoundLibrary();
  return shared;
}

export function useSoundLibrary(library: SoundLibrary = sharedSoundLibrary()): SoundLibraryState {
  useEffect(() => {
    void library.load();
  }, [library]);
  const get = () => library.state;
  return useSyncExternalStore(library.subscribe, get, get);
}

/** The channel's stored sounds that carry an id and a path. */
export function librarySounds(audio: Pick<ChannelAudio, "sfxLibrary">): LibrarySound[] {
  return (audio.sfxLibrary ?? []).filter(
    (s): s is LibrarySound =>
      isJsonRecord(s) && typeof s.id === "string" && typeof s.path === "string" && s.path !== "",
  );
}

/** A library sound as the catalogue lists it, its credit as one line. */
export function asChannelSound(s: LibrarySound): ChannelSound {
  const credit = s.credit;
  const line = credit
    ? credit.line?.trim() ||
      creditLine({
        kind: "sfx",
        title: credit.title || s.name,
        creator: credit.creator,
        licenceLabel: credit.licenseLabel,
        licenceUrl: credit.licenseUrl,
        sourceLabel: credit.sourceLabel || undefined,
        landingUrl: credit.landingUrl,
      })
    : undefined;
  return {
    id: s.id,
    path: s.path,
    name: s.name || s.id,
    source: s.source,
    ...(s.durationSec ? { durationSec: s.durationSec } : {}),
    category: s.category,
    ...(line ? { credit: line } : {}),
  };
}

/** The library with a sound stored, replacing one with the same id. */
export function withSound(library: readonly LibrarySound[], sound: LibrarySound): LibrarySound[] {
  return [...library.filter((s) => s.id !== sound.id), sound];
}

/** The URL a sound plays from; empty outside the app, where no sound file can be reached. */
export async function soundUrl(ref: SoundRef): Promise<string> {
  if (!isInShell()) return "";
  const raw =
    ref.kind === "builtin"
      ? await builtinSoundUrl(ref.sound)
      : await localSoundUrl(ref.kind === "bundled" ? `bundled:${ref.id}` : ref.path);
  return raw ? assetUrl(raw) : "";
}

function lastFolder(folder: string): string {
  return (
    folder
      .replace(/[\\/]+$/, "")
      .split(/[\\/]/)
      .pop() ?? ""
  );
}

/** Where a sound comes from, as the row says it. */
export function sourceLabel(entry: SoundEntry, sourceName?: string): string {
  const S = PICKER_TEXTS.sources;
  if (entry.source === "builtin") return S.builtin;
  if (entry.source === "bundled") return S.bundled;
  if (entry.source === "local") {
    const folder = entry.folder ? lastFolder(entry.folder) : "";
    return folder ? `${S.local} · ${folder}` : S.local;
  }
  if (entry.source === "openverse") return S.openverse(sourceName || "Openverse");
  return S.own;
}

/** "m:ss" from a minute up, else "n.n วิ". */
export function soundLength(seconds: number | undefined): string {
  if (!seconds || !Number.isFinite(seconds)) return "";
  if (seconds >= 60) {
    const s = Math.round(seconds);
    return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
  }
  return PICKER_TEXTS.library.seconds(seconds.toFixed(1));
}
