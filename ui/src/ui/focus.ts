// What can take the keyboard focus inside a panel, for moving focus in and keeping Tab there.

const FOCUSABLE = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type='hidden'])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[tabindex]:not([tabindex='-1'])",
  "[contenteditable]:not([contenteditable='false'])",
].join(",");

function visible(element: HTMLElement): boolean {
  if (element.getClientRects().length > 0) return true;
  // Without a layout engine (tests) nothing has boxes: count everything as shown.
  return element.ownerDocument.documentElement.getClientRects().length === 0;
}

export function focusableIn(root: ParentNode): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (element) => !element.hasAttribute("disabled") && visible(element),
  );
}

/** Focuses an element and selects the text of an input, so typing replaces it. */
export function focusAndSelect(element: HTMLElement): void {
  element.focus();
  if (element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement) {
    try {
      element.select();
    } catch {
      // Inputs without a text selection (number, date, ...).
    }
  }
}

/**
 * Keeps Tab and Shift+Tab inside `root`: from the last element Tab goes to the first, from the
 * first Shift+Tab to the last. Answers whether it moved the focus.
 */
export function trapTab(event: KeyboardEvent, root: HTMLElement): boolean {
  if (event.key !== "Tab") return false;
  const items = focusableIn(root);
  if (items.length === 0) {
    event.preventDefault();
    root.focus();
    return true;
  }
  const first = items[0];
  const last = items[items.length - 1];
  const active = root.ownerDocument.activeElement;
  // The panel itself holds the focus when its body has nothing to focus: Shift+Tab from there
  // would otherwise leave for the page behind.
  const inside = active instanceof Node && active !== root && root.contains(active);
  if (event.shiftKey && (active === first || !inside)) {
    event.preventDefault();
    last.focus();
    return true;
  }
  if (!event.shiftKey && (active === last || !inside)) {
    event.preventDefault();
    first.focus();
    return true;
  }
  return false;
}
