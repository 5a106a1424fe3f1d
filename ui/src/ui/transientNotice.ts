// A small notice at the bottom of the page that removes itself; for messages raised outside any
// screen. The shell's toast stack shows it when it is drawn, a bare element otherwise (before
// the application has mounted). A newer notice replaces the older one, so a message repeated
// (a browser that fails to open on every click) is shown once, for its full time.
import { hasToastStack, showToast } from "./toasts";

let removeShown: (() => void) | null = null;

export function showTransientNotice(text: string, durationMs: number): void {
  if (typeof document === "undefined") return;
  removeShown?.();
  if (hasToastStack()) {
    removeShown = showToast(text, { durationMs });
    return;
  }
  const notice = document.createElement("div");
  notice.className = "transient-notice";
  notice.setAttribute("role", "status");
  notice.textContent = text;
  document.body.append(notice);
  const timer = setTimeout(() => notice.remove(), durationMs);
  removeShown = () => {
    clearTimeout(timer);
    notice.remove();
  };
}
