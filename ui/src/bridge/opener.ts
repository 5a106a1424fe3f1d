// Outside pages open in the system browser, never inside the web view.
import { invokePlugin } from "./invoke";
import { th } from "../i18n/th";
import { showTransientNotice } from "../ui/transientNotice";

const NOTICE_MS = 4000;

/** Opens the page in the system browser (a new tab outside the shell). */
export async function openUrl(url: string): Promise<void> {
  await invokePlugin("opener", "open_url", { url });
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
