// Whether direct posting is offered. It is a development feature: on only in a build made with
// the posting flag, and there only while the web view's `zv.dev.posting` setting holds "1".
export const POSTING_KEY = "zv.dev.posting";

/** The build's flag: set by `VITE_ZORVIK_DEV_POSTING=1` at build time, never in a release. */
export const DEV_POSTING_BUILD: boolean = import.meta.env.VITE_ZORVIK_DEV_POSTING === "1";

function storage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}

/**
 * With the flag set, `?posting=1` in the page's address stores the setting and `?posting=0`
 * removes it (a developer's switch without a settings screen).
 */
export function applyPostingQuery(search: string, devBuild = DEV_POSTING_BUILD): void {
  if (!devBuild) return;
  const value = new URLSearchParams(search).get("posting");
  if (value === "1") storage()?.setItem(POSTING_KEY, "1");
  else if (value === "0") storage()?.removeItem(POSTING_KEY);
}

export function postingOn(devBuild = DEV_POSTING_BUILD): boolean {
  return devBuild && storage()?.getItem(POSTING_KEY) === "1";
}
