// Ctrl+Z / Ctrl+Shift+Z / Ctrl+Y (or Cmd) on a project route. The keys belong to whatever has
// the focus first: a text field keeps its own undo, an open dialog owns the keyboard, and a key
// that another handler already took, or that repeats while held, is left alone.
import { undoKeyAction } from "../store";

export type UndoAction = "undo" | "redo";

type KeyLike = Pick<
  KeyboardEvent,
  | "key"
  | "code"
  | "ctrlKey"
  | "metaKey"
  | "shiftKey"
  | "altKey"
  | "repeat"
  | "defaultPrevented"
  | "target"
>;

/** The action a key press on a project route runs, or null when the key is not the project's. */
export function projectUndoAction(event: KeyLike, doc: Document = document): UndoAction | null {
  if (event.repeat || event.defaultPrevented) return null;
  if (doc.querySelector('[aria-modal="true"]')) return null;
  return undoKeyAction(event);
}
