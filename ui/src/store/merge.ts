// Three-way merge of documents: apply the change from `base` to `target` onto `current`, keeping
// whatever else changed in `current` meanwhile (a finished transcription, a new render record).
import { isJsonRecord, type JsonRecord } from "../lib/json/record";

/** Structural equality of JSON-like values; shared references are equal at once. */
export function deepEqual(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) {
    return Number.isNaN(a) && Number.isNaN(b);
  }
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const other = b as unknown[];
    return a.length === other.length && a.every((item, i) => deepEqual(item, other[i]));
  }
  const left = a as JsonRecord;
  const right = b as JsonRecord;
  const keys = Object.keys(left).filter((key) => left[key] !== undefined);
  const otherKeys = Object.keys(right).filter((key) => right[key] !== undefined);
  return keys.length === otherKeys.length && keys.every((key) => deepEqual(left[key], right[key]));
}

/** Lists whose items are all objects with distinct text ids can be merged item by item. */
function idList(list: unknown[]): Map<string, JsonRecord> | undefined {
  const byId = new Map<string, JsonRecord>();
  for (const item of list) {
    if (!isJsonRecord(item) || typeof item.id !== "string" || byId.has(item.id)) return undefined;
    byId.set(item.id, item);
  }
  return byId;
}

function mergeById(
  current: unknown[],
  base: Map<string, JsonRecord>,
  target: unknown[],
  targetById: Map<string, JsonRecord>,
): unknown[] {
  const result: unknown[] = [];
  const present = new Set<string>();
  for (const item of current as JsonRecord[]) {
    const id = item.id as string;
    if (!base.has(id)) {
      result.push(item); // added meanwhile: the undo knows nothing of it
    } else if (targetById.has(id)) {
      result.push(threeWayMerge(item, base.get(id), targetById.get(id)));
    } else {
      continue; // the target removed it
    }
    present.add(id);
  }
  // Items the target brings back go after their nearest present predecessor in the target.
  let anchor: string | undefined;
  for (const item of target as JsonRecord[]) {
    const id = item.id as string;
    if (!present.has(id) && !base.has(id)) {
      const at =
        anchor === undefined ? 0 : result.findIndex((x) => (x as JsonRecord).id === anchor) + 1;
      result.splice(at, 0, item);
      present.add(id);
    }
    if (present.has(id)) anchor = id;
  }
  return result;
}

export function threeWayMerge<T>(current: T, base: unknown, target: T): T;
export function threeWayMerge(current: unknown, base: unknown, target: unknown): unknown {
  if (deepEqual(target, base)) return current;
  if (current === target || deepEqual(current, base)) return target;
  if (Array.isArray(current) && Array.isArray(base) && Array.isArray(target)) {
    const currentIds = idList(current);
    const baseIds = idList(base);
    const targetIds = idList(target);
    if (currentIds && baseIds && targetIds) return mergeById(current, baseIds, target, targetIds);
    if (current.length === base.length && base.length === target.length) {
      return current.map((item, i) => threeWayMerge(item, base[i], target[i]));
    }
    return target;
  }
  if (isJsonRecord(current) && isJsonRecord(base) && isJsonRecord(target)) {
    const result: JsonRecord = {};
    const keys = new Set([...Object.keys(current), ...Object.keys(base), ...Object.keys(target)]);
    for (const key of keys) {
      const value = threeWayMerge(current[key], base[key], target[key]);
      if (value !== undefined) result[key] = value;
    }
    return result;
  }
  return target;
}
