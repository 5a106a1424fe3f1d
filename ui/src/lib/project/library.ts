// The channel library's items as the channel document keeps them: the reader the library screens
// and the navigation's item count share. Entries the page cannot read stay stored and are skipped.
import type { LibraryKind } from "../../bridge/shapes/library";
import type { Channel } from "./types";
import { isJsonRecord } from "../json/record";

export interface LibraryEntry {
  id: string;
  path: string;
  name: string;
  kind: LibraryKind;
  size: number;
  tags: string[];
  addedAt: number;
  durationSec?: number;
  thumb?: string;
}

export const LIBRARY_KINDS: readonly LibraryKind[] = ["video", "image", "audio"];

/** The last part of a path (either separator). */
export function baseName(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] ?? path;
}

/** The stored list as it is, entries the page cannot read included (they are kept). */
export function rawLibrary(channel: Channel | undefined): unknown[] {
  return Array.isArray(channel?.library) ? (channel.library as unknown[]) : [];
}

function entryOf(value: unknown): LibraryEntry | null {
  if (!isJsonRecord(value)) return null;
  const { id, path, name, kind, size, tags, addedAt, durationSec, thumb } = value;
  if (typeof id !== "string" || typeof path !== "string" || path === "") return null;
  if (!LIBRARY_KINDS.includes(kind as LibraryKind)) return null;
  const entry: LibraryEntry = {
    id,
    path,
    name: typeof name === "string" && name.trim() !== "" ? name : baseName(path),
    kind: kind as LibraryKind,
    size: typeof size === "number" && Number.isFinite(size) && size > 0 ? size : 0,
    tags: Array.isArray(tags) ? tags.filter((t): t is string => typeof t === "string") : [],
    addedAt: typeof addedAt === "number" && Number.isFinite(addedAt) ? addedAt : 0,
  };
  if (typeof durationSec === "number" && Number.isFinite(durationSec) && durationSec > 0) {
    entry.durationSec = durationSec;
  }
  if (typeof thumb === "string" && thumb !== "") entry.thumb = thumb;
  return entry;
}

/** The channel's library items, in the library's order. */
export function libraryOf(channel: Channel | undefined): LibraryEntry[] {
  return rawLibrary(channel)
    .map(entryOf)
    .filter((e): e is LibraryEntry => e !== null);
}
