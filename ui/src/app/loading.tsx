// What the page shows while something it needs is still loading: the whole window until the
// store has read the documents, and `main` while a screen's chunk arrives.
import { SHELL_TEXTS } from "./loadingText";

export { SHELL_TEXTS };

export function LoadingScreen() {
  return (
    <main id="main" className="main loading-screen" aria-busy="true">
      <p role="status">{SHELL_TEXTS.loading}</p>
    </main>
  );
}

/**
 * A screen's chunk is the page's own file, so this is usually gone before it can be seen: the
 * line fades in only after a moment, and the frame around it stays as it was.
 */
export function ScreenPending() {
  return (
    <div className="screen screen-pending" aria-busy="true">
      <p role="status">{SHELL_TEXTS.loading}</p>
    </div>
  );
}
