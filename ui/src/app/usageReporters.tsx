// The usage reporters of the application shell: inside the app only, and only while the user's
// switch `zv.usage.share` is on and they agreed to usage data, the app ping and (signed in) the
// usage counters go to the Rorov account service on their schedule.
import { useEffect } from "react";
import { isInShell, rorovAppPing, rorovUsageReport } from "../bridge";
import { startUsageReporters, useAccount, usageCounts } from "../lib/account";
import { hasAnalyticsConsent, readBoolPref } from "../lib/analytics";
import { lastEditAt, useStore } from "../store";
import { useLatest } from "./useLatest";

export const PREF_USAGE_SHARE = "zv.usage.share";

export function UsageReporters() {
  const { state } = useStore();
  const account = useAccount();
  const latest = useLatest({ state, signedIn: account?.status?.signedIn === true });
  useEffect(() => {
    if (!isInShell()) return;
    return startUsageReporters({
      enabled: () => readBoolPref(PREF_USAGE_SHARE, true) && hasAnalyticsConsent(),
      signedIn: () => latest.current.signedIn,
      counts: () =>
        usageCounts(latest.current.state.channels, latest.current.state.projects, lastEditAt()),
      report: (counts) => rorovUsageReport(counts),
      ping: rorovAppPing,
    });
  }, [latest]);
  return null;
}
