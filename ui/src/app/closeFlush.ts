// The desktop shell asks the page before its window closes: `window.__ZORVIK_BEFORE_CLOSE__()`
// returns a promise that settles once pending edits are saved (the shell waits a few seconds at
// most). Without it the last moments of typing, still inside the autosave delay, would be lost.

export const BEFORE_CLOSE_HOOK = "__ZORVIK_BEFORE_CLOSE__";

declare global {
  interface Window {
    /** Read by the shell off the window by its name before the window closes. */
    [BEFORE_CLOSE_HOOK]?: () => Promise<void>;
  }
}

/** Installs the hook; the answer removes it again (only if it is still this one). */
export function installBeforeCloseHook(
  flush: () => Promise<void>,
  target: Window = window,
): () => void {
  const hook = () => flush();
  target[BEFORE_CLOSE_HOOK] = hook;
  return () => {
    if (target[BEFORE_CLOSE_HOOK] === hook) delete target[BEFORE_CLOSE_HOOK];
  };
}
