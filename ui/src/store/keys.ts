// Which key presses are undo and redo, and which user input events may record an undo step.

/** Input types that are not typed into: a shortcut there still means undo or redo. */
const NON_TEXT_INPUTS = new Set([
  "button",
  "checkbox",
  "radio",
  "range",
  "color",
  "submit",
  "reset",
  "file",
  "image",
]);

/** Whether keys pressed in this element belong to its own text editing. */
export function isTextEditingTarget(target: EventTarget | null): boolean {
  if (typeof Element === "undefined" || !(target instanceof Element)) return false;
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  if (target instanceof HTMLInputElement) return !NON_TEXT_INPUTS.has(target.type.toLowerCase());
  return target instanceof HTMLElement && target.isContentEditable;
}

type ShortcutEvent = Pick<
  KeyboardEvent,
  "key" | "code" | "ctrlKey" | "metaKey" | "altKey" | "shiftKey" | "target"
>;

function letter(event: Pick<KeyboardEvent, "code" | "key">): string {
  // `code` names the physical key, so the shortcut also works with a Thai keyboard layout.
  if (/^Key[A-Z]$/.test(event.code)) return event.code.slice(3).toLowerCase();
  return event.key.length === 1 ? event.key.toLowerCase() : "";
}

/** Which shortcut a key press is, wherever the focus: Ctrl/Cmd+Z, Ctrl/Cmd+Shift+Z, Ctrl/Cmd+Y. */
export function undoShortcut(event: Omit<ShortcutEvent, "target">): "undo" | "redo" | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const key = letter(event);
  if (key === "z") return event.shiftKey ? "redo" : "undo";
  if (key === "y" && !event.shiftKey) return "redo";
  return null;
}

/** The element whose editing a key press belongs to: the focused one, else the event's target. */
export function keyOwner(event: Pick<KeyboardEvent, "target">): EventTarget | null {
  return typeof document !== "undefined" &&
    document.activeElement &&
    document.activeElement !== document.body
    ? document.activeElement
    : event.target;
}

/**
 * "undo", "redo" or null for a key press (Ctrl/Cmd+Z, Ctrl/Cmd+Shift+Z, Ctrl/Cmd+Y) that is the
 * project's: not while the focus is in a text field, which keeps its own undo.
 */
export function undoKeyAction(event: ShortcutEvent): "undo" | "redo" | null {
  const action = undoShortcut(event);
  if (!action) return null;
  if (isTextEditingTarget(keyOwner(event)) || isTextEditingTarget(event.target)) return null;
  return action;
}

export function isUndoShortcut(event: ShortcutEvent): boolean {
  return undoKeyAction(event) === "undo";
}

export function isRedoShortcut(event: ShortcutEvent): boolean {
  return undoKeyAction(event) === "redo";
}

// ---------------------------------------------------------------------------------------------
// The user input event being handled right now

/** Events during which an edit counts as the user's own and may become an undo step. */
export const RECORDING_EVENT_TYPES: ReadonlySet<string> = new Set([
  "click",
  "dblclick",
  "input",
  "change",
  "keydown",
  "keyup",
  "submit",
  "drop",
  "pointerup",
  "mouseup",
  "blur",
  "focusout",
  "paste",
  "cut",
]);

const undoRedoEvents = new WeakSet<Event>();

/** The DOM event being dispatched at this moment, if any. */
export function currentEvent(): Event | undefined {
  if (typeof window === "undefined") return undefined;
  return (window as Window & { event?: Event }).event ?? undefined;
}

/**
 * Marks the event (default: the one being handled) as an undo or redo press, so that changes
 * made while it is handled are not recorded as new steps.
 */
export function markUndoRedoEvent(event: Event | undefined = currentEvent()): void {
  if (event) undoRedoEvents.add(event);
}

export function isUndoRedoEvent(event: Event): boolean {
  return undoRedoEvents.has(event);
}

/** The current event when it is a user input that may record an undo step. */
export function recordingEvent(): Event | undefined {
  const event = currentEvent();
  if (!event || !RECORDING_EVENT_TYPES.has(event.type) || undoRedoEvents.has(event))
    return undefined;
  return event;
}

// Focus changes anywhere in the page end a run of typing.
let focusSeq = 0;
let focusWatching = false;

export function watchFocus(): void {
  if (focusWatching || typeof window === "undefined") return;
  focusWatching = true;
  window.addEventListener("focusin", () => (focusSeq += 1), true);
  window.addEventListener("focusout", () => (focusSeq += 1), true);
}

export function currentFocusSeq(): number {
  return focusSeq;
}
