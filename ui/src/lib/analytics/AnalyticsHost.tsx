// Mounted once by the page shell inside its router: reports the app's start and screen changes
// and asks for consent a few seconds after start, inside the app, until the user answered. The
// question waits while the onboarding guide shows (its dialog, tour or coach mark): the guide
// comes first, and nothing stands over its controls.
import { Suspense, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { useLocation } from "react-router";
import { isInShell } from "../../bridge/start";
import { dialogShown, onboardingSnapshot, subscribeOnboarding } from "../onboarding/state";
import { answerUsageQuestion, hasAnsweredConsent, startAnalytics, trackScreen } from "./analytics";

// The question, its texts and its style load while the user's first seconds pass.
const loadConsentDialog = () => import("./ConsentDialog");
const ConsentDialog = lazyChunk(() =>
  loadConsentDialog().then((module) => ({ default: module.ConsentDialog })),
);

/** Delay before the consent question, so it does not greet the user on the first frame. */
export const CONSENT_DELAY_MS = 4000;

export interface AnalyticsHostProps {
  /** The open project's start mode, read on project routes. */
  readMode?: () => string | null | undefined;
}

/** Follows the router's path for screen events. */
export function useScreenTracking(readMode?: () => string | null | undefined): void {
  const { pathname } = useLocation();
  // The newest reader is used, but a new reader alone is not a change of screen.
  const reader = useRef(readMode);
  useEffect(() => {
    reader.current = readMode;
  });
  useEffect(() => {
    trackScreen(pathname, () => reader.current?.());
  }, [pathname]);
}

export function AnalyticsHost({ readMode }: AnalyticsHostProps) {
  const [asking, setAsking] = useState(false);
  const guide = useSyncExternalStore(subscribeOnboarding, onboardingSnapshot);
  const guideShows = dialogShown(guide) || guide.tour !== null || guide.coach !== null;

  useEffect(() => {
    startAnalytics();
    if (!isInShell() || hasAnsweredConsent()) return;
    loadConsentDialog().catch(() => undefined);
    const timer = setTimeout(() => setAsking(!hasAnsweredConsent()), CONSENT_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);

  useScreenTracking(readMode);

  if (!asking || guideShows) return null;
  return (
    <Suspense fallback={null}>
      <ConsentDialog
        onAnswer={(agreed) => {
          answerUsageQuestion(agreed);
          setAsking(false);
        }}
      />
    </Suspense>
  );
}
