// Things that happen once per installation: for now the first saved export, which the export step
// greets with its own banner.
import { readPref, writePref } from "../analytics/prefs";
import { isJsonRecord } from "../json/record";

export const MILESTONES_PREF = "onboarding.milestones.v1";

export interface Milestones {
  /** When the first export was saved, in milliseconds since the epoch. */
  firstExport?: number;
}

export function readMilestones(): Milestones {
  try {
    const value: unknown = JSON.parse(readPref(MILESTONES_PREF) ?? "null");
    if (!isJsonRecord(value)) return {};
    const first = value.firstExport;
    return typeof first === "number" && Number.isFinite(first) ? { firstExport: first } : {};
  } catch {
    return {};
  }
}

/** Records the first export; true only the first time (nothing was recorded before). */
export function recordFirstExport(now: number = Date.now()): boolean {
  if (readMilestones().firstExport !== undefined) return false;
  writePref(MILESTONES_PREF, JSON.stringify({ firstExport: now }));
  return true;
}
