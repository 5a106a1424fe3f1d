// Music and sound sources: the free Creative Commons search, previews, adding a result to the
// library with its licence, the beat grid of a song, and preparing built-in and local sounds
// for playback. The replies are typed by the generated module.
import type {
  AddedTrack,
  BeatGrid,
  MusicQuery,
  MusicResultInput,
  MusicSearchPage,
} from "./commands.gen";
import { invoke } from "./invoke";

export type {
  AddedTrack,
  BeatGrid,
  MusicAttribution,
  MusicCredit,
  MusicQuery,
  MusicResult,
  MusicResultInput,
  MusicSearchPage,
} from "./commands.gen";

/** A page of search results: 20 per page, any length and page 1 unless the caller says. */
export function musicSearch(query: MusicQuery): Promise<MusicSearchPage> {
  return invoke("music_search", { query: { pageSize: 20, length: "any", page: 1, ...query } });
}

/** Lets the page load a local music file; answers the URL to load. */
export function musicAllow(path: string): Promise<string> {
  return invoke("music_allow", { path });
}

/** The playable preview of a result; `jobId` names its job, which `media_cancel` stops. */
export function musicPreview(result: MusicResultInput, jobId?: string): Promise<string> {
  return invoke("music_preview", jobId ? { result, jobId } : { result });
}

/** Downloads a result with its licence record into the library (job of kind `music` or `sfx`). */
export function musicAdd(result: MusicResultInput, jobId: string): Promise<AddedTrack> {
  return invoke("music_add", { result, jobId });
}

/** The beat grid of a song; null when no pulse was found in it. */
export async function musicBeats(path: string): Promise<BeatGrid | null> {
  const grid = await invoke("music_beats", { path });
  return grid.bpm > 0 && grid.beats.length > 0 ? grid : null;
}

/** A playable URL of a built-in sound. */
export function sfxBuiltin(sound: string): Promise<string> {
  return invoke("sfx_builtin", { sound });
}

/** A local sound file made ready for playback; answers its URL. */
export function sfxLocalPrepare(path: string): Promise<string> {
  return invoke("sfx_local_prepare", { path });
}
