// The panel's pure rules: how a typed address is read, when a real recording is allowed and how
// a failure is shown.
import { isErrorRecord } from "../../bridge/errors";
import { isInShell } from "../../bridge";
import { toDisplayError, type DisplayError } from "../../lib/errors/display";

/** The address as typed, with "https://" in front when it has no web scheme. */
export function withScheme(text: string): string {
  const trimmed = text.trim();
  return trimmed === "" || /^https?:\/\//i.test(trimmed) ? trimmed : `https://${trimmed}`;
}

/**
 * The failure as shown. In the app the code `browser` is the recording browser's failure, not
 * the page's own "only in the app" error whose hint it would otherwise be given.
 */
export function shownError(failure: unknown, fallback: string): DisplayError {
  const shown = toDisplayError(failure, fallback);
  const ownHint =
    isErrorRecord(failure) && typeof (failure as { hint?: unknown }).hint === "string";
  if (shown.code === "browser" && isInShell() && !ownHint) delete shown.hint;
  return shown;
}

/** A real recording needs the checked host typed back (case and spaces aside). */
export function hostConfirmed(typed: string, host: string | null): boolean {
  return !!host && typed.trim().toLowerCase() === host.toLowerCase();
}
