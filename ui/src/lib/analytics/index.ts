export {
  track,
  setConsent,
  answerUsageQuestion,
  hasAnalyticsConsent,
  hasAnsweredConsent,
  startAnalytics,
  trackScreen,
  currentScreen,
} from "./analytics";
export { UsageAnalytics } from "./usage";
export {
  checkEvent,
  EVENTS,
  SCREENS,
  MODES,
  RESULTS,
  EXPORT_KINDS,
  RESOLUTIONS,
  CODECS,
  ERROR_AREAS,
  HELP_PLACES,
  LANGUAGES,
  type CheckedEvent,
  type ParamKind,
  type ParamValue,
  type Screen,
  type StartMode,
} from "./schema";
export { screenOfPath } from "./screens";
export {
  PREF_ASKED,
  PREF_EVENTS,
  PREF_FIRST,
  PREF_USAGE_SHARE,
  readPref,
  writePref,
  readBoolPref,
  writeBoolPref,
} from "./prefs";
export {
  AnalyticsHost,
  useScreenTracking,
  CONSENT_DELAY_MS,
  type AnalyticsHostProps,
} from "./AnalyticsHost";
export { ConsentDialog, CONSENT_TEXTS } from "./ConsentDialog";
