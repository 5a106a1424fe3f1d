// Outside pages (key guides, vendor plans, help) open in the system browser, never in the web
// view: the shell's opener inside the app, a new tab without opener access in a plain browser.
import { openUrl } from "../../bridge";

export function openWebPage(url: string): Promise<void> {
  return openUrl(url);
}
