// The time of the newest save seen, for the account's usage report. Only ever moves forward.
export const LAST_EDIT_KEY = "zv.usage.lastEditAt";

let inMemory = 0;

function storage(): Storage | undefined {
  try {
    return typeof localStorage === "undefined" ? undefined : localStorage;
  } catch {
    return undefined;
  }
}

/** Milliseconds of the newest save seen (this session or an earlier one), 0 when none. */
export function lastEditAt(): number {
  let stored = 0;
  try {
    stored = Number(storage()?.getItem(LAST_EDIT_KEY) ?? 0);
  } catch {
    stored = 0;
  }
  return Math.max(inMemory, Number.isFinite(stored) ? stored : 0);
}

/** Raises the stamp to `at` when that is newer. */
export function noteLastEdit(at: number): void {
  if (!Number.isFinite(at) || at <= 0 || at <= lastEditAt()) return;
  inMemory = at;
  try {
    storage()?.setItem(LAST_EDIT_KEY, String(Math.round(at)));
  } catch {
    // A full or blocked storage keeps the stamp in memory only.
  }
}
