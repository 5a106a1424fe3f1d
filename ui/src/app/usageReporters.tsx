// The usage reporters of the application shell: inside the app only, once the user answered the
// usage question and while their switch `zv.usage.share` ("ตัวเลขสถิติ" in the settings) is on,
// the app ping and (signed in) the usage counters go to the Rorov account service on their
// schedule. The switch alone decides, so the settings show what is really sent; refusing the
// first-start question switches it off.
import { useEffect } from "react";
import { isInShell, rorovAppPing, rorovUsageReport } from "../bridge";
import { startUsageReporters, useAccount, usageCounts } from "../lib/account";
import { hasAnsweredConsent, PREF_USAGE_SHARE, readBoolPref } from "../lib/analytics";
import { lastEditAt, useStore } from "../store";
import { useLatest } from "./useLatest";

export function UsageReporters() {
  const { state } = useStore();
  const account = useAccount();
  const latest = useLatest({ state, signedIn: account?.status?.signedIn === true });
  useEffect(() => {
    if (!isInShell()) return;
    return startUsageReporters({
      enabled: () => hasAnsweredConsent() && readBoolPref(PREF_USAGE_SHARE, true),
      signedIn: () => latest.current.signedIn,
      counts: () =>
        usageCounts(latest.current.state.channels, latest.current.state.projects, lastEditAt()),
      report: (counts) => rorovUsageReport(counts),
      ping: rorovAppPing,
    });
  }, [latest]);
  return null;
}
