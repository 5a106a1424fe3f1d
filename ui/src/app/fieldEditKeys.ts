// Ctrl+Z / Ctrl+Shift+Z / Ctrl+Y (or Cmd) inside a text field undo and redo the field's own
// typing, on every route. The project's undo keys leave these presses to the field, but the
// desktop's web view binds no key to the field's undo: the page runs the browser's own undo
// command, the same one a browser runs for the key, so the field's history is the browser's.
import { isTextEditingTarget, keyOwner, undoShortcut } from "../store";

type KeyLike = Pick<
  KeyboardEvent,
  "key" | "code" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey" | "defaultPrevented" | "target"
>;

/** The field's own "undo" or "redo" for a key press, or null when the key is not the field's. */
export function fieldEditAction(event: KeyLike): "undo" | "redo" | null {
  if (event.defaultPrevented) return null;
  const action = undoShortcut(event);
  if (!action) return null;
  const owner = keyOwner(event);
  // A select has no typing to undo.
  if (!isTextEditingTarget(owner) || owner instanceof HTMLSelectElement) return null;
  return action;
}

/** Listens on `target` (the window) until the returned function is called. */
export function installFieldEditKeys(
  target: Pick<Window, "addEventListener" | "removeEventListener">,
  doc: Pick<Document, "execCommand"> = document,
): () => void {
  const onKey = (event: KeyboardEvent) => {
    const action = fieldEditAction(event);
    if (!action) return;
    event.preventDefault();
    doc.execCommand(action);
  };
  target.addEventListener("keydown", onKey);
  return () => target.removeEventListener("keydown", onKey);
}
