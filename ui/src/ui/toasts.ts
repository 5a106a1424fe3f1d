// Short messages at the bottom centre of the page. Any module may raise one; the shell's toast
// stack draws them. Error toasts are alerts, the others polite status messages.

export type ToastTone = "info" | "success" | "error";

export interface Toast {
  id: number;
  text: string;
  tone: ToastTone;
}

export const DEFAULT_TOAST_MS = 4000;

let toasts: readonly Toast[] = [];
let nextId = 1;
let stacks = 0;
const listeners = new Set<() => void>();

function publish(next: readonly Toast[]): void {
  toasts = next;
  for (const listener of listeners) listener();
}

export function dismissToast(id: number): void {
  if (toasts.some((toast) => toast.id === id)) publish(toasts.filter((toast) => toast.id !== id));
}

/** Shows a toast for `durationMs`; the answer dismisses it earlier. */
export function showToast(
  text: string,
  { tone = "info", durationMs = DEFAULT_TOAST_MS }: { tone?: ToastTone; durationMs?: number } = {},
): () => void {
  const id = nextId++;
  publish([...toasts, { id, text, tone }]);
  const timer = setTimeout(() => dismissToast(id), durationMs);
  return () => {
    clearTimeout(timer);
    dismissToast(id);
  };
}

export function currentToasts(): readonly Toast[] {
  return toasts;
}

export function subscribeToasts(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Whether a toast stack is drawn; without one, messages fall back to a bare notice. */
export function hasToastStack(): boolean {
  return stacks > 0;
}

/** Called by the stack while it is mounted. */
export function registerToastStack(): () => void {
  stacks += 1;
  return () => {
    stacks -= 1;
  };
}
