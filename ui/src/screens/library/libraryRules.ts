// The channel library's items as the channel document keeps them, and the rules the library
// screen and the footage step's library dialog share: kinds by extension, filtering, sorting,
// sizes and lengths, tags and where the viewer goes when its item is removed.
import type { Channel } from "../../lib/project/types";
import { cutToLimit } from "../../lib/thai/graphemes";
import { thLibrary } from "../../i18n/thLibrary";
import { KIND_EXTENSIONS, type LibraryKind } from "../../bridge/library";
import { baseName, LIBRARY_KINDS, rawLibrary, type LibraryEntry } from "../../lib/project/library";
import { isJsonRecord } from "../../lib/json/record";

export { KIND_EXTENSIONS, type LibraryKind };
export {
  baseName,
  LIBRARY_KINDS,
  libraryOf,
  rawLibrary,
  type LibraryEntry,
} from "../../lib/project/library";
export type LibrarySort = "new" | "old" | "name" | "size" | "length";
export type KindFilter = "all" | LibraryKind;

export const LIBRARY_SORTS: readonly LibrarySort[] = ["new", "old", "name", "size", "length"];

export const ALL_EXTENSIONS: readonly string[] = LIBRARY_KINDS.flatMap((k) => KIND_EXTENSIONS[k]);

/** The text after the last dot, in lower case; null for a name without one. */
export function extensionOf(name: string): string | null {
  const base = baseName(name);
  const dot = base.lastIndexOf(".");
  if (dot < 0 || dot === base.length - 1) return null;
  return base.slice(dot + 1).toLowerCase();
}

export function kindOfName(name: string): LibraryKind | null {
  const ext = extensionOf(name);
  if (!ext) return null;
  return LIBRARY_KINDS.find((kind) => KIND_EXTENSIONS[kind].includes(ext)) ?? null;
}

/** The extension in capitals, at most 5 characters; empty without one. */
export function extensionBadge(name: string): string {
  return cutToLimit((extensionOf(name) ?? "").toUpperCase(), 5);
}

/** The channel with its stored list changed (entries the page cannot read stay as they are). */
export function withLibrary(channel: Channel, change: (list: unknown[]) => unknown[]): Channel {
  return { ...channel, library: change(rawLibrary(channel)) };
}

/** Changes the stored entry of that id; the others stay untouched. */
export function patchEntry(id: string, patch: Partial<LibraryEntry>) {
  return (list: unknown[]): unknown[] =>
    list.map((value) => (isJsonRecord(value) && value.id === id ? { ...value, ...patch } : value));
}

/** Drops the stored entries of those ids; anything else stored stays. */
export function withoutEntries(ids: ReadonlySet<string>) {
  return (list: unknown[]): unknown[] =>
    list.filter(
      (value) => !(isJsonRecord(value) && typeof value.id === "string" && ids.has(value.id)),
    );
}

const collator = new Intl.Collator("th", { numeric: true, sensitivity: "base" });

/**
 * The entries in the chosen order; equal keys keep the library order, reversed for the newest
 * first.
 */
export function sortEntries(entries: readonly LibraryEntry[], sort: LibrarySort): LibraryEntry[] {
  const list = sort === "new" ? [...entries].reverse() : [...entries];
  const by: Record<LibrarySort, (a: LibraryEntry, b: LibraryEntry) => number> = {
    new: (a, b) => b.addedAt - a.addedAt,
    old: (a, b) => a.addedAt - b.addedAt,
    name: (a, b) => collator.compare(a.name, b.name),
    size: (a, b) => b.size - a.size,
    length: (a, b) => (b.durationSec ?? 0) - (a.durationSec ?? 0),
  };
  return list.sort(by[sort]);
}

/** The kind filter, then the search over names and tags, then the sort. */
export function visibleEntries(
  entries: readonly LibraryEntry[],
  kind: KindFilter,
  query: string,
  sort: LibrarySort,
): LibraryEntry[] {
  const q = query.trim().toLowerCase();
  const shown = entries.filter(
    (entry) =>
      (kind === "all" || entry.kind === kind) &&
      (q === "" ||
        entry.name.toLowerCase().includes(q) ||
        entry.tags.some((tag) => tag.toLowerCase().includes(q))),
  );
  return sortEntries(shown, sort);
}

export function kindCounts(entries: readonly LibraryEntry[]): Record<KindFilter, number> {
  const counts = { all: entries.length, video: 0, image: 0, audio: 0 };
  for (const entry of entries) counts[entry.kind] += 1;
  return counts;
}

const KIB = 1024;
const MIB = KIB * 1024;
const GIB = MIB * 1024;

/** "<x.x> GB" from 1 GiB, "<n> MB" from 1 MiB, else "<n> KB" (at least 1). */
export function sizeText(bytes: number): string {
  if (bytes >= GIB) return `${(bytes / GIB).toFixed(1)} GB`;
  if (bytes >= MIB) return `${Math.round(bytes / MIB)} MB`;
  return `${Math.max(1, Math.round(bytes / KIB))} KB`;
}

/** "m:ss". */
export function lengthText(seconds: number): string {
  const s = Math.max(0, Math.round(seconds));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

const MAX_TAG_CHARS = 40;
const MAX_TAGS = 20;

/** Typed tags: split at commas and line breaks, trimmed, cut, blanks and repeats dropped. */
export function parseTags(text: string): string[] {
  const seen = new Set<string>();
  const tags: string[] = [];
  for (const part of text.split(/[,\r\n]/)) {
    const tag = cutToLimit(part.trim(), MAX_TAG_CHARS).trim();
    const key = tag.toLowerCase();
    if (tag === "" || seen.has(key)) continue;
    seen.add(key);
    tags.push(tag);
    if (tags.length === MAX_TAGS) break;
  }
  return tags;
}

/**
 * Where the viewer goes when items are removed: the item now at the position of the one it
 * showed (or the last), or nowhere when the list is empty; its own item when that stays.
 */
export function viewerAfterRemoval(
  shown: readonly LibraryEntry[],
  viewedId: string,
  removed: ReadonlySet<string>,
): string | null {
  if (!removed.has(viewedId)) return viewedId;
  const at = shown.findIndex((entry) => entry.id === viewedId);
  const left = shown.filter((entry) => !removed.has(entry.id));
  if (left.length === 0) return null;
  return left[Math.min(Math.max(at, 0), left.length - 1)]!.id;
}

export function kindLabel(kind: LibraryKind): string {
  return thLibrary.kinds[kind];
}
