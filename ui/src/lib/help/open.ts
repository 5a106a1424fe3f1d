// Opening the help site's pages and its chat: in the app's help window, else in the system
// browser. A help window that cannot reach the site says so in a small notice that offers to try
// again or to open the same page in the browser.
import { appVersion, errorText, isInShell, openInSystemBrowser } from "../../bridge";
import { helpWindowOpen, type HelpWindowKind } from "../../bridge/system";
import { thHelp } from "../../i18n/thHelp";
import { chatUrl, isHelpAddress } from "./site";
import "./help.css";

const T = thHelp.offline;

let notice: HTMLElement | null = null;

function removeOfflineNotice(): void {
  notice?.remove();
  notice = null;
}

function showOfflineNotice(url: string, kind: HelpWindowKind): void {
  if (typeof document === "undefined") return;
  removeOfflineNotice();
  const box = document.createElement("div");
  box.className = "help-offline";
  box.setAttribute("role", "alertdialog");
  box.setAttribute("aria-label", T.label);
  box.title = T.title;
  const text = document.createElement("span");
  text.textContent = T.text;
  const button = (label: string, action: () => void, name?: string) => {
    const element = document.createElement("button");
    element.type = "button";
    element.className = "btn btn-sm btn-secondary";
    element.textContent = label;
    if (name) {
      element.setAttribute("aria-label", name);
      element.title = name;
    }
    element.addEventListener("click", () => {
      removeOfflineNotice();
      action();
    });
    return element;
  };
  box.append(
    text,
    button(T.retry, () => void openHelp(url, kind)),
    button(T.browser, () => void openInSystemBrowser(url)),
    button(T.closeMark, () => undefined, T.close),
  );
  document.body.append(box);
  notice = box;
}

/**
 * Opens a page of the help site (only https addresses on its origin): inside the app in the help
 * window, falling back to the system browser when the window cannot be opened; an offline
 * failure shows the offline notice instead. Outside the app, the system browser.
 */
export async function openHelp(url: string, kind: HelpWindowKind = "help"): Promise<void> {
  if (!isHelpAddress(url)) return;
  if (!isInShell()) {
    await openInSystemBrowser(url);
    return;
  }
  try {
    await helpWindowOpen(kind, url);
    removeOfflineNotice();
  } catch (failure) {
    if (errorText(failure).toLowerCase().includes("offline")) showOfflineNotice(url, kind);
    else await openInSystemBrowser(url);
  }
}

/** The help site's chat, told the running version and the kind of system. */
export async function openChat(): Promise<void> {
  const version = await appVersion();
  const agent = typeof navigator === "undefined" ? "" : navigator.userAgent;
  await openHelp(chatUrl(version, agent), "chat");
}
