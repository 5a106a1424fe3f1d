// Usage events leave the page only inside the app and only after the user agreed. Screen time
// is measured from the moment both hold, so nothing seen before consent ends up in a report.
import { analyticsClear, analyticsTrack, isInShell } from "../../bridge/start";
import {
  PREF_ASKED,
  PREF_EVENTS,
  PREF_FIRST,
  readBoolPref,
  readPref,
  writeBoolPref,
  writePref,
} from "./prefs";
import { checkEvent, MODES, type Screen } from "./schema";
import { isProjectPath, screenOfPath } from "./screens";

export class UsageAnalytics {
  readonly #now: () => number;
  #screen: Screen | null = null;
  /** When the current screen started counting; null while nothing may be counted. */
  #enteredAt: number | null = null;
  #started = false;

  constructor(now: () => number = Date.now) {
    this.#now = now;
  }

  hasConsent(): boolean {
    return readBoolPref(PREF_EVENTS, false);
  }

  /** True once the user agreed or refused. */
  hasAnswered(): boolean {
    const asked = readPref(PREF_ASKED);
    return asked === "yes" || asked === "no";
  }

  /** The screen on show, for other reporters (help, chat, errors); `other` before any route. */
  get screen(): Screen {
    return this.#screen ?? "other";
  }

  /** Reports one event when allowed and valid. Never throws. */
  track(name: string, params: Record<string, unknown> = {}): void {
    try {
      if (!isInShell() || !this.hasConsent()) return;
      const event = checkEvent(name, params);
      if (!event) return;
      analyticsTrack([event]).catch(() => undefined);
    } catch {
      // Analytics never breaks the user's work.
    }
  }

  /** Stores the user's answer and acts on it. */
  setConsent(agreed: boolean): void {
    writeBoolPref(PREF_EVENTS, agreed);
    writePref(PREF_ASKED, agreed ? "yes" : "no");
    if (!agreed) {
      this.#enteredAt = null;
      if (isInShell()) analyticsClear().catch(() => undefined);
      return;
    }
    this.#enteredAt = this.#screen === null ? null : this.#now();
    this.track("analytics_consent", { granted: true });
    if (readPref(PREF_FIRST) === null) {
      writePref(PREF_FIRST, "sent");
      this.track("app_first_open");
    }
    this.track("app_open");
  }

  /** Once per page load: with consent, the open of the app is reported. */
  start(): void {
    if (this.#started) return;
    this.#started = true;
    if (!isInShell() || !this.hasConsent()) return;
    // Consent given before first-open tracking existed: this installation is not new.
    if (readPref(PREF_FIRST) === null) writePref(PREF_FIRST, "existing");
    this.track("app_open");
  }

  /**
   * Follows a route change: the screen left gets its time, the screen entered is reported.
   * `readMode` answers the open project's start mode on project routes.
   */
  enterPath(path: string, readMode?: () => string | null | undefined): void {
    const next = screenOfPath(path);
    if (next === this.#screen) return;
    const now = this.#now();
    const counting = isInShell() && this.hasConsent();
    if (this.#screen !== null && this.#enteredAt !== null && counting) {
      this.track("screen_time", {
        screen: this.#screen,
        engagement_time_msec: Math.max(0, now - this.#enteredAt),
      });
    }
    this.#screen = next;
    this.#enteredAt = counting ? now : null;

    const params: Record<string, unknown> = { screen: next };
    if (isProjectPath(path)) {
      let mode: string | null | undefined;
      try {
        mode = readMode?.();
      } catch {
        mode = undefined;
      }
      params.mode = (MODES as readonly string[]).includes(mode ?? "") ? mode : "unknown";
    }
    this.track("app_screen", params);
  }
}
