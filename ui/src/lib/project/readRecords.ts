// The store's door for a clip's sub-records: each is checked by its description (records.ts).
// A clip that passes is handed on as the very object that was read, so a saved project reads
// and writes back byte for byte. A value that fails is taken out of the typed view at the
// smallest place that lets the rest pass (a wrong member of a record, a wrong item of a list,
// the record whose required key is missing or wrong) and kept, as it was, under the clip's
// `setAside` by its place ("finish.sfxSkip", "freezes[2]"): the edits and readers treated such
// a value as missing already, and nothing the user made leaves the file.
import type { z } from "../../bridge/zod";
import { isJsonRecord, type JsonRecord } from "../json/record";
import { clipRecords } from "./records";

type Key = string | number;

/** How a place reads in `setAside`: `finish.sfxSkip`, `freezes[2].arrow`, `renders["9:16"]`. */
export function placeName(path: readonly Key[]): string {
  let out = "";
  for (const key of path) {
    if (typeof key === "number") out += `[${key}]`;
    else if (/^[A-Za-z_$][\w$]*$/.test(key)) out += out ? `.${key}` : key;
    else out += `[${JSON.stringify(key)}]`;
  }
  return out;
}

function child(value: unknown, key: Key): { found: boolean; value?: unknown } {
  if (Array.isArray(value)) {
    return typeof key === "number" && key >= 0 && key < value.length
      ? { found: true, value: value[key] }
      : { found: false };
  }
  if (isJsonRecord(value) && typeof key === "string" && Object.hasOwn(value, key)) {
    return { found: true, value: value[key] };
  }
  return { found: false };
}

/** The longest start of the path that names a value present in the document. */
function presentPlace(root: unknown, path: readonly PropertyKey[]): Key[] {
  const out: Key[] = [];
  let at = root;
  for (const key of path) {
    if (typeof key === "symbol") break;
    const next = child(at, key);
    if (!next.found) break;
    out.push(key);
    at = next.value;
  }
  return out;
}

function valueAt(root: unknown, path: readonly Key[]): unknown {
  let at = root;
  for (const key of path) at = child(at, key).value;
  return at;
}

/** A copy of the containers along the places with each place's member or item taken out. */
function without(root: unknown, places: readonly (readonly Key[])[]): unknown {
  const here = new Set<Key>();
  const below = new Map<Key, Key[][]>();
  for (const [key, ...rest] of places) {
    if (key === undefined) continue;
    if (rest.length === 0) here.add(key);
    else {
      const list = below.get(key);
      if (list) list.push(rest);
      else below.set(key, [rest]);
    }
  }
  if (Array.isArray(root)) {
    return root.flatMap((item, i) =>
      here.has(i) ? [] : below.has(i) ? [without(item, below.get(i)!)] : [item],
    );
  }
  const copy: JsonRecord = { ...(root as JsonRecord) };
  for (const key of here) delete copy[key as string];
  for (const [key, rest] of below) {
    if (!here.has(key)) copy[key as string] = without(copy[key as string], rest);
  }
  return copy;
}

const startsWith = (path: readonly Key[], start: readonly Key[]) =>
  start.length <= path.length && start.every((key, i) => path[i] === key);

/** Places in the order of the document: a list's items by index. */
function earlier(a: readonly Key[], b: readonly Key[]): number {
  for (let i = 0; i < Math.min(a.length, b.length); i++) {
    const x = a[i]!;
    const y = b[i]!;
    if (x === y) continue;
    if (typeof x === "number" && typeof y === "number") return x - y;
    return String(x) < String(y) ? -1 : 1;
  }
  return a.length - b.length;
}

/**
 * The value with what fails the schema taken out, and each value taken out under its place in
 * the value as it was read. A required member that is missing takes out its record; one that
 * is wrong is taken out first and, when its record then fails for the want of it, the record on
 * the next round, which is kept whole. Each round takes something out, so this ends.
 */
export function settle(
  schema: z.ZodMiniType,
  value: unknown,
): { value: unknown; aside: [string, unknown][] } {
  let current = value;
  // The places taken out, as places of the value read, by name.
  const taken = new Map<string, Key[]>();
  for (;;) {
    const checked = schema.safeParse(current);
    if (checked.success) break;
    const found: Key[][] = [];
    const names = new Set<string>();
    for (const issue of checked.error.issues) {
      const place = presentPlace(current, issue.path);
      if (place.length === 0) return { value: current, aside: asideOf(value, taken) };
      const name = placeName(place);
      if (!names.has(name)) {
        names.add(name);
        found.push(place);
      }
    }
    // A place inside another place found goes with it.
    // (Sorted, a place's inner places come right after it.)
    found.sort(earlier);
    const places: Key[][] = [];
    for (const place of found) {
      const outer = places[places.length - 1];
      if (!outer || !startsWith(place, outer)) places.push(place);
    }
    // A list's items that are left, by their index in the list read, once per list and round.
    const left = new Map<string, number[]>();
    const asRead = (path: readonly Key[]): Key[] => {
      const out: Key[] = [];
      for (const key of path) {
        if (typeof key !== "number") {
          out.push(key);
          continue;
        }
        const name = placeName(out);
        let items = left.get(name);
        if (!items) {
          const list = valueAt(value, out) as unknown[];
          items = list.flatMap((_, i) => (taken.has(placeName([...out, i])) ? [] : [i]));
          left.set(name, items);
        }
        out.push(items[key]!);
      }
      return out;
    };
    const read = places.map(asRead);
    current = without(current, places);
    // What was taken out of a record that now goes whole is kept with it.
    const readNames = new Set(read.map(placeName));
    for (const [name, path] of taken) {
      if (path.some((_, i) => readNames.has(placeName(path.slice(0, i))))) taken.delete(name);
    }
    for (const place of read) taken.set(placeName(place), place);
  }
  return { value: current, aside: asideOf(value, taken) };
}

function asideOf(read: unknown, taken: ReadonlyMap<string, Key[]>): [string, unknown][] {
  return [...taken.entries()]
    .sort(([, a], [, b]) => earlier(a, b))
    .map(([name, place]) => [name, valueAt(read, place)]);
}

/** The clip with its sub-records checked; the same object when every one passes. */
export function readClipRecords<T extends JsonRecord>(clip: T): T {
  const { value, aside } = settle(clipRecords, clip);
  if (aside.length === 0) return clip;
  const next = { ...(value as T) };
  const kept: JsonRecord = isJsonRecord(clip.setAside) ? { ...clip.setAside } : {};
  if (clip.setAside !== undefined && !isJsonRecord(clip.setAside)) kept.setAside = clip.setAside;
  for (const [place, raw] of aside) {
    if (place === "setAside") continue;
    let name = place;
    for (let n = 2; Object.hasOwn(kept, name); n++) name = `${place} (${n})`;
    kept[name] = raw;
  }
  return { ...next, setAside: kept };
}

/** Each clip's sub-records checked at the door; lists and documents that pass stay the same objects. */
function clipsRead(clips: unknown): unknown {
  if (!Array.isArray(clips)) return clips;
  const read = clips.map((clip: unknown) => (isJsonRecord(clip) ? readClipRecords(clip) : clip));
  return read.every((clip, i) => clip === clips[i]) ? clips : read;
}

/**
 * The project with every clip's sub-records checked, the parked stories' clips too; a project
 * whose clips all pass is the very object read.
 */
export function readProjectRecords<P extends JsonRecord>(doc: P): P {
  let out: JsonRecord = doc;
  const clips = clipsRead(doc.clips);
  if (clips !== doc.clips) out = { ...out, clips };
  const parked = doc.parkedStories;
  if (isJsonRecord(parked)) {
    let changed = false;
    const stories: JsonRecord = {};
    for (const [mode, story] of Object.entries(parked)) {
      const storyClips = isJsonRecord(story) ? clipsRead(story.clips) : undefined;
      if (isJsonRecord(story) && storyClips !== story.clips) {
        stories[mode] = { ...story, clips: storyClips };
        changed = true;
      } else stories[mode] = story;
    }
    if (changed) out = { ...out, parkedStories: stories };
  }
  return out as P;
}
