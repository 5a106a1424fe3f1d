// Where the page's sounds come from: previews of search results and the playable URLs of built-in
// and local sounds, each asked once per session (a failure is forgotten so it can be retried);
// sound search limited to the licences allowed for sounds; and the library sounds made from a
// search result or a file.
import {
  musicPreview,
  musicSearch,
  sfxBuiltin,
  sfxLocalPrepare,
  type AddedTrack,
  type MusicQuery,
  type MusicResult,
  type MusicSearchPage,
} from "../../bridge/music";
import { PreviewJobs } from "../../bridge/previewJobs";
import { classifySoundName, type SoundCategory } from "../sound";
import { licenceAccepted } from "../aimedia/music";

/** Asks once per key; a failed answer is dropped so that the next call asks again. */
export function onceCache<T>(load: (key: string) => Promise<T>) {
  const entries = new Map<string, Promise<T>>();
  const get = (key: string): Promise<T> => {
    let entry = entries.get(key);
    if (!entry) {
      const pending = load(key);
      entry = pending;
      entries.set(key, pending);
      pending.catch(() => {
        if (entries.get(key) === pending) entries.delete(key);
      });
    }
    return entry;
  };
  return Object.assign(get, { clear: () => entries.clear() });
}

const previews = new Map<string, MusicResult>();
const previewJobs = new PreviewJobs("musicpv");
const previewCache = onceCache((id) =>
  previewJobs.start(id, (jobId) => musicPreview(previews.get(id)!, jobId)),
);

/**
 * The playable preview of a search result, per result id for the session. A caller that stops
 * waiting (the user left, or asked for another preview) aborts `signal`, and a fetch no caller
 * waits for any more is cancelled.
 */
export function previewUrl(result: MusicResult, signal?: AbortSignal): Promise<string> {
  previews.set(result.id, result);
  const pending = previewCache(result.id);
  previewJobs.join(result.id, signal);
  return pending;
}

/** The playable URL of a built-in sound. */
export const builtinSoundUrl = onceCache((sound) => sfxBuiltin(sound));
/** The playable URL of a local sound file. */
export const localSoundUrl = onceCache((path) => sfxLocalPrepare(path));

/** Sound search: the music search with kind `sfx`, results whose licence sounds may not use left out and counted. */
export async function searchSounds(query: Omit<MusicQuery, "kind">): Promise<MusicSearchPage> {
  const page = await musicSearch({ ...query, kind: "sfx" });
  const results = page.results.filter((r) => licenceAccepted(r.license, "sfx"));
  return { ...page, results, blocked: page.blocked + (page.results.length - results.length) };
}

export interface LibrarySound {
  id: string;
  name: string;
  category: SoundCategory;
  path: string;
  durationSec?: number;
  source: "openverse" | "user";
  credit?: AddedTrack["credit"];
}

function fileStem(path: string): string {
  const name = path.split(/[\\/]/).pop() ?? path;
  return name.replace(/\.[A-Za-z0-9]{2,5}$/, "");
}

/** A library sound from a search result added with `music_add`. */
export function soundFromSearch(added: AddedTrack): LibrarySound {
  const name = added.credit?.title?.trim() || fileStem(added.file);
  const sound: LibrarySound = {
    id: `openverse-${added.credit?.id ?? fileStem(added.file)}`,
    name,
    category: classifySoundName(name).category,
    path: added.path,
    source: "openverse",
  };
  if (typeof added.durationSec === "number") sound.durationSec = added.durationSec;
  if (added.credit) sound.credit = added.credit;
  return sound;
}

/** A library sound from a file the creator picked. */
export function soundFromFile(id: string, path: string): LibrarySound {
  const name = fileStem(path);
  return { id, name, category: classifySoundName(name).category, path, source: "user" };
}

/** The distinct credit lines of the library sounds a render uses. */
export function soundCreditLines(
  library: readonly LibrarySound[],
  renderFiles: readonly string[],
): string[] {
  const used = new Set(renderFiles);
  const lines = library
    .filter((s) => used.has(s.path))
    .map((s) => s.credit?.line?.trim() ?? "")
    .filter((l) => l !== "");
  return [...new Set(lines)];
}
