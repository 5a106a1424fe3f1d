// Opening the help site's pages and its chat from the AI settings: in the app's help window,
// else (outside the app, or when the window cannot be opened) in the system browser.
import { isInShell, openInSystemBrowser } from "../../../bridge";
import { appVersion } from "../../../bridge/app";
import { helpWindowOpen, type HelpWindowKind } from "../../../bridge/system";

const HELP_ORIGIN = "https://zorvik.app";

export async function openHelp(url: string, kind: HelpWindowKind = "help"): Promise<void> {
  if (!url.startsWith(HELP_ORIGIN + "/")) return;
  if (isInShell()) {
    try {
      await helpWindowOpen(kind, url);
      return;
    } catch {
      // The system browser still shows the page.
    }
  }
  await openInSystemBrowser(url);
}

function osOfAgent(agent: string): "mac" | "windows" | "other" {
  if (/Mac/i.test(agent)) return "mac";
  if (/Windows/i.test(agent)) return "windows";
  return "other";
}

/** The chat of the help site, told the running version and the kind of system. */
export async function openChat(): Promise<void> {
  const version = await appVersion();
  const query = new URLSearchParams();
  if (version && /^[A-Za-z0-9.+-]{1,32}$/.test(version)) query.set("v", version);
  query.set("os", osOfAgent(typeof navigator === "undefined" ? "" : navigator.userAgent));
  await openHelp(`${HELP_ORIGIN}/chat?${query}`, "chat");
}
