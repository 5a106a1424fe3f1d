// The library's work with the back end: adding picked or dropped files one after another,
// removing and copying items, and filling in missing thumbnails. A file that fails never stops
// the batch; its failure is listed after it.
import { errorText } from "../../bridge";
import { libraryAdd, libraryCopy, libraryRemove, libraryThumb } from "../../bridge/library";
import { mediaProbe } from "../../bridge/media";
import { thLibrary as T } from "../../i18n/thLibrary";
import { makeId } from "../../lib/project/ids";
import { baseName, kindOfName, type LibraryEntry } from "./libraryRules";

export interface AddReport {
  added: LibraryEntry[];
  failures: string[];
}

/**
 * Adds the files in order: each is copied into the channel's library, measured (videos and
 * sounds), given a thumbnail when one can be made and handed to `append` at once.
 */
export async function addLibraryFiles(
  channelId: string,
  paths: readonly string[],
  options: {
    append: (entry: LibraryEntry) => void;
    onProgress?: (text: string) => void;
    now?: () => number;
  },
): Promise<AddReport> {
  const list = paths.filter((path) => path.trim() !== "");
  const report: AddReport = { added: [], failures: [] };
  for (const [index, path] of list.entries()) {
    const name = baseName(path);
    options.onProgress?.(T.adding(index + 1, list.length, name));
    if (!kindOfName(name)) {
      report.failures.push(T.failure(name, T.unsupported));
      continue;
    }
    try {
      const file = await libraryAdd(channelId, path);
      const entry: LibraryEntry = {
        id: makeId("lib"),
        path: file.path,
        name: file.fileName || name,
        kind: file.kind,
        size: file.size,
        tags: [],
        addedAt: (options.now ?? Date.now)(),
      };
      if (entry.kind !== "image") {
        // The copy is there whatever the probe says: a file it cannot read keeps no length.
        const duration = await mediaProbe(file.path).then(
          (info) => info.duration,
          () => 0,
        );
        if (Number.isFinite(duration) && duration > 0) entry.durationSec = duration;
      }
      const thumb = await libraryThumb(file.path).catch(() => "");
      if (thumb) entry.thumb = thumb;
      options.append(entry);
      report.added.push(entry);
    } catch (failure) {
      report.failures.push(T.failure(name, errorText(failure, T.addFailed)));
    }
  }
  return report;
}

export interface RemoveReport {
  removed: Set<string>;
  failures: string[];
}

export async function removeLibraryEntries(
  entries: readonly LibraryEntry[],
): Promise<RemoveReport> {
  const report: RemoveReport = { removed: new Set(), failures: [] };
  for (const entry of entries) {
    try {
      await libraryRemove(entry.path);
      report.removed.add(entry.id);
    } catch (failure) {
      report.failures.push(T.failure(entry.name, errorText(failure, T.actionFailed)));
    }
  }
  return report;
}

export interface CopyReport {
  copies: LibraryEntry[];
  failures: string[];
}

/** Copies into another channel's library: new ids, new paths, no thumbnail yet, added now. */
export async function copyLibraryEntries(
  entries: readonly LibraryEntry[],
  targetChannelId: string,
  now: () => number = Date.now,
): Promise<CopyReport> {
  const report: CopyReport = { copies: [], failures: [] };
  for (const entry of entries) {
    try {
      const file = await libraryCopy(entry.path, targetChannelId);
      const { thumb: _thumb, ...rest } = entry;
      report.copies.push({ ...rest, id: makeId("lib"), path: file.path, addedAt: now() });
    } catch (failure) {
      report.failures.push(T.failure(entry.name, errorText(failure, T.actionFailed)));
    }
  }
  return report;
}

// Items whose thumbnail could not be made this session: not asked again until the next start.
const thumbFailed = new Set<string>();

/** The first entry still waiting for a thumbnail, if any. */
export function nextWithoutThumb(entries: readonly LibraryEntry[]): LibraryEntry | undefined {
  return entries.find((entry) => !entry.thumb && !thumbFailed.has(entry.id));
}

/** Asks for one entry's thumbnail; an empty answer or a failure marks it for the session. */
export async function fetchThumb(entry: LibraryEntry): Promise<string | null> {
  const thumb = await libraryThumb(entry.path).catch(() => "");
  if (thumb) return thumb;
  thumbFailed.add(entry.id);
  return null;
}
