// A small notice at the bottom of the page that removes itself; for messages raised outside any
// screen. The shell's toast stack shows it when it is drawn, a bare element otherwise (before
// the application has mounted).
import { hasToastStack, showToast } from "./toasts";

export function showTransientNotice(text: string, durationMs: number): void {
  if (typeof document === "undefined") return;
  if (hasToastStack()) {
    showToast(text, { durationMs });
    return;
  }
  const notice = document.createElement("div");
  notice.className = "transient-notice";
  notice.setAttribute("role", "status");
  notice.textContent = text;
  document.body.append(notice);
  setTimeout(() => notice.remove(), durationMs);
}
