// Outside pages open in the system browser, never inside the web view.
import { invokePlugin } from "./invoke";
import { isInShell } from "./internals";
import { th } from "../i18n/th";
import { showTransientNotice } from "../ui/transientNotice";

const NOTICE_MS = 4000;

export async function openUrl(url: string): Promise<void> {
  if (isInShell()) {
    await invokePlugin("opener", "open_url", { url });
    return;
  }
  window.open(url, "_blank", "noopener,noreferrer");
}

/** Opens the page; on failure shows a short notice and answers false. */
export async function openInSystemBrowser(url: string): Promise<boolean> {
  try {
    await openUrl(url);
    return true;
  } catch {
    showTransientNotice(th.errors.browserOpenFailed, NOTICE_MS);
    return false;
  }
}
