// Draws the page's toasts, newest at the bottom.
import clsx from "clsx";
import { X } from "lucide-react";
import { useEffect, useSyncExternalStore } from "react";
import { OVERLAY_TEXTS } from "./overlayTexts";
import { currentToasts, dismissToast, registerToastStack, subscribeToasts } from "./toasts";

export function ToastStack() {
  const toasts = useSyncExternalStore(subscribeToasts, currentToasts, currentToasts);
  useEffect(() => registerToastStack(), []);
  return (
    <div className="toast-stack">
      {toasts.map((toast) => (
        <div
          key={toast.id}
          className={clsx("toast", `toast-${toast.tone}`)}
          role={toast.tone === "error" ? "alert" : "status"}
        >
          <span className="toast__text">{toast.text}</span>
          <button
            type="button"
            className="btn btn-ghost btn-sm toast__close"
            aria-label={OVERLAY_TEXTS.close}
            onClick={() => dismissToast(toast.id)}
          >
            <X size={14} aria-hidden="true" />
          </button>
        </div>
      ))}
    </div>
  );
}
