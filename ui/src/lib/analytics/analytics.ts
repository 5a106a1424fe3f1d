// The page's one analytics object, as plain functions.
import { UsageAnalytics } from "./usage";
import { PREF_USAGE_SHARE, writeBoolPref } from "./prefs";
import type { Screen } from "./schema";

const analytics = new UsageAnalytics();

/** Reports one usage event when the user agreed and the page runs in the app. Never throws. */
export const track = (name: string, params?: Record<string, unknown>): void =>
  analytics.track(name, params);
/** Stores the answer of the consent dialog: true agreed, false refused. */
export const setConsent = (agreed: boolean): void => analytics.setConsent(agreed);
/**
 * The answer to the first-start question about usage data. Its text covers every statistic the
 * app sends, so a refusal also switches off the usage counts ("ตัวเลขสถิติ"), which the user can
 * turn on again in the settings; agreeing leaves that switch as it was.
 */
export const answerUsageQuestion = (agreed: boolean): void => {
  if (!agreed) writeBoolPref(PREF_USAGE_SHARE, false);
  analytics.setConsent(agreed);
};
export const hasAnalyticsConsent = (): boolean => analytics.hasConsent();
export const hasAnsweredConsent = (): boolean => analytics.hasAnswered();
/** Call once at page start. */
export const startAnalytics = (): void => analytics.start();
/** Call on every route change with the route path. */
export const trackScreen = (path: string, readMode?: () => string | null | undefined): void =>
  analytics.enterPath(path, readMode);
/** The screen on show, for help, chat and error events. */
export const currentScreen = (): Screen => analytics.screen;
