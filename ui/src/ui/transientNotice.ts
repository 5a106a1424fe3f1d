// A small notice at the bottom of the page that removes itself; for messages raised outside any
// screen (the page shell's toast stack takes over once it exists).
export function showTransientNotice(text: string, durationMs: number): void {
  if (typeof document === "undefined") return;
  const notice = document.createElement("div");
  notice.className = "transient-notice";
  notice.setAttribute("role", "status");
  notice.textContent = text;
  document.body.append(notice);
  setTimeout(() => notice.remove(), durationMs);
}
