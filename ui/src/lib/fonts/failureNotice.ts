// The notice of a font that could not be downloaded: at the bottom left, with a close button,
// gone by itself after 15 s. A newer failure replaces the one on show.
import { thEdit } from "../../i18n/thEdit";
import "./failureNotice.css";
import { onFontFailure } from "./loader";

export const FONT_NOTICE_MS = 15_000;

let current: { element: HTMLElement; timer: ReturnType<typeof setTimeout> } | undefined;

function hide(): void {
  if (!current) return;
  clearTimeout(current.timer);
  current.element.remove();
  current = undefined;
}

export function showFontFailure(family: string): void {
  if (typeof document === "undefined") return;
  hide();
  const element = document.createElement("div");
  element.className = "font-failure-notice";
  element.setAttribute("role", "status");
  const text = document.createElement("span");
  text.textContent = thEdit.fonts.failedNotice(family);
  const close = document.createElement("button");
  close.type = "button";
  close.className = "btn btn-ghost btn-sm";
  close.textContent = thEdit.fonts.closeNotice;
  close.addEventListener("click", hide);
  element.append(text, close);
  document.body.append(element);
  current = { element, timer: setTimeout(hide, FONT_NOTICE_MS) };
}

let watching = false;

/** Shows the notice for every face the loader could not load from now on (once per page). */
export function watchFontFailures(): void {
  if (watching) return;
  watching = true;
  onFontFailure((failure) => showFontFailure(failure.family));
}
