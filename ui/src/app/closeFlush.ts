// The desktop shell asks the page before its window closes: `window.__ZORVIK_BEFORE_CLOSE__()`
// returns a promise that settles once pending edits are saved (the shell waits a few seconds at
// most). Without it the last moments of typing, still inside the autosave delay, would be lost.

export const BEFORE_CLOSE_HOOK = "__ZORVIK_BEFORE_CLOSE__";

type HookWindow = { [BEFORE_CLOSE_HOOK]?: () => Promise<void> };

/** Installs the hook; the answer removes it again (only if it is still this one). */
export function installBeforeCloseHook(
  flush: () => Promise<void>,
  target: Window = window,
): () => void {
  // The shell reads the hook off the window by its name, a member the DOM types do not know.
  const holder = target as unknown as HookWindow;
  const hook = () => flush();
  holder[BEFORE_CLOSE_HOOK] = hook;
  return () => {
    if (holder[BEFORE_CLOSE_HOOK] === hook) delete holder[BEFORE_CLOSE_HOOK];
  };
}
