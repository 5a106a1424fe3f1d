// A screen may leave one handler to run when the user leaves it (to finish an edit or ask
// first). The shell releases it on every path change, so it never outlives its screen.

type LeaveHandler = () => void | Promise<void>;

let pending: LeaveHandler | null = null;

/** Sets the current screen's leave handler; the answer clears it if it is still this one. */
export function setPendingLeave(handler: LeaveHandler): () => void {
  pending = handler;
  return () => {
    if (pending === handler) pending = null;
  };
}

export function pendingLeave(): LeaveHandler | null {
  return pending;
}

export function releasePendingLeave(): void {
  pending = null;
}
