// Page preferences in the web view's local storage. Storage can be missing or refuse access
// (private modes, quota); a preference that cannot be read is its default, and a write that
// fails is dropped.

const PREFIX = "zorvik.pref.";

/** "1" agreed to usage events, "0" refused (the default). */
export const PREF_EVENTS = "zv.analytics.events";
/** "yes" or "no" once the user answered the consent question. */
export const PREF_ASKED = "zv.analytics.asked";
/**
 * "1" while the usage counts and the app ping may go to the Rorov account service (the default),
 * "0" once switched off in the settings or refused at the first-start question.
 */
export const PREF_USAGE_SHARE = "zv.usage.share";
/** "sent" after the first-open event, "existing" when consent came on an installation in use. */
export const PREF_FIRST = "zv.analytics.first";

export function readPref(key: string): string | null {
  try {
    return window.localStorage.getItem(PREFIX + key);
  } catch {
    return null;
  }
}

export function writePref(key: string, value: string): void {
  try {
    window.localStorage.setItem(PREFIX + key, value);
  } catch {
    // A refused write leaves the stored value as it was.
  }
}

export function readBoolPref(key: string, fallback: boolean): boolean {
  const value = readPref(key);
  if (value === "1") return true;
  if (value === "0") return false;
  return fallback;
}

export function writeBoolPref(key: string, value: boolean): void {
  writePref(key, value ? "1" : "0");
}
