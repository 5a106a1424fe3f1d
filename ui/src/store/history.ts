// The per-project undo history: which changes become steps, how typing and scoped actions
// merge into one step, and undo/redo as a merge that keeps background changes.
import type { Project } from "../lib/project/types";
import { deepEqual, threeWayMerge } from "./merge";
import type { HistoryEntry, ProjectHistory } from "./types";

export const HISTORY_LIMIT = 50;
export const TYPING_MERGE_MS = 2000;

/** Keys that change as a side effect of editing and never make a step of their own. */
const BOOKKEEPING_KEYS = new Set(["step", "updated", "status", "draft"]);

export interface Recording {
  key: string;
  label: string;
  typing?: HistoryEntry["typing"];
  /** Trailing steps with any of these keys are removed first. */
  fold?: readonly string[];
  /** Only remove the folded steps. */
  drop?: boolean;
  /** The document the step starts from, when it is older than `before`. */
  from?: Project;
}

export const EMPTY_HISTORY: ProjectHistory = { undo: [], redo: [] };

function onlyBookkeeping(a: Project, b: Project): boolean {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const key of keys) {
    if (BOOKKEEPING_KEYS.has(key)) continue;
    if (!deepEqual(a[key], b[key])) return false;
  }
  return true;
}

function mergesInto(last: HistoryEntry, before: Project, rec: Recording, at: number): boolean {
  if (last.key !== "" && last.key === rec.key) return true;
  return (
    last.after === before &&
    last.typing !== undefined &&
    rec.typing !== undefined &&
    last.typing.target === rec.typing.target &&
    last.typing.focusSeq === rec.typing.focusSeq &&
    at - last.at < TYPING_MERGE_MS
  );
}

/**
 * Records the change from `before` to `after`. Answers the new history and whether a new step
 * was added (the caller shows the undo toast only then).
 */
export function record(
  history: ProjectHistory,
  before: Project,
  after: Project,
  rec: Recording,
  at: number,
): { history: ProjectHistory; added: boolean } {
  let undo = history.undo;
  if (rec.fold && rec.fold.length > 0) {
    let end = undo.length;
    while (end > 0 && rec.fold.includes(undo[end - 1].key)) end -= 1;
    if (end !== undo.length) undo = undo.slice(0, end);
  }
  const unchanged = {
    history: undo === history.undo ? history : { ...history, undo },
    added: false,
  };
  if (rec.drop) return unchanged;
  // A scope's step starts where the scope began, even when this last change itself is empty.
  const start = rec.from ?? before;
  if (start === after || deepEqual(start, after)) return unchanged;

  const last = undo[undo.length - 1];
  if (!rec.from && last && mergesInto(last, before, rec, at)) {
    const merged: HistoryEntry = { ...last, after, at, label: rec.label };
    // Typing a word and erasing it again leaves nothing to undo.
    const rest = undo.slice(0, -1);
    const next = deepEqual(merged.before, after) ? rest : [...rest, merged];
    return { history: { undo: next, redo: [] }, added: false };
  }
  if (onlyBookkeeping(start, after)) return unchanged;
  const entry: HistoryEntry = { before: start, after, label: rec.label, key: rec.key, at };
  if (rec.typing) entry.typing = rec.typing;
  const next = [...undo, entry].slice(-HISTORY_LIMIT);
  return { history: { undo: next, redo: [] }, added: true };
}

/** The document after undoing the last step, and the history with that step moved to redo. */
export function undoStep(
  history: ProjectHistory,
  current: Project,
): { project: Project; history: ProjectHistory } | undefined {
  const entry = history.undo[history.undo.length - 1];
  if (!entry) return undefined;
  const project = threeWayMerge(current, entry.after, entry.before);
  // An undone step never merges with later edits: its key is cleared and its typing forgotten.
  const moved: HistoryEntry = {
    before: entry.before,
    after: entry.after,
    label: entry.label,
    key: "",
    at: entry.at,
  };
  return { project, history: { undo: history.undo.slice(0, -1), redo: [...history.redo, moved] } };
}

/** The document after redoing the last undone step, and the history with it moved back. */
export function redoStep(
  history: ProjectHistory,
  current: Project,
): { project: Project; history: ProjectHistory } | undefined {
  const entry = history.redo[history.redo.length - 1];
  if (!entry) return undefined;
  const project = threeWayMerge(current, entry.before, entry.after);
  return { project, history: { undo: [...history.undo, entry], redo: history.redo.slice(0, -1) } };
}
