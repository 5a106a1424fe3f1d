// The guide's overlays, loaded while one of them has something to show: the dialog while the
// guide is pending and open, the tour while one runs, and the coach mark asked for on its own
// step's page (never over the dialog or the tour).
import { Suspense, useEffect, useSyncExternalStore } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { useLocation } from "react-router";
import { stepOfPath } from "../../app/paths";
import { coachMarkOf } from "../../lib/onboarding/coach";
import {
  clearCoachMark,
  dialogShown,
  onboardingSnapshot,
  subscribeOnboarding,
} from "../../lib/onboarding/state";
import { CoachMarkView } from "./CoachMarkView";
import { Tour } from "./Tour";
import "./onboarding.css";

// The dialog with its chapters is the larger part: the tour and the coach marks need none of it.
const OnboardingDialog = lazyChunk(() =>
  import("./OnboardingDialog").then((module) => ({ default: module.OnboardingDialog })),
);

export default function OverlayHost() {
  const snapshot = useSyncExternalStore(subscribeOnboarding, onboardingSnapshot);
  const { pathname } = useLocation();
  const step = stepOfPath(pathname);
  const pageKey = coachMarkOf(step) ? step : null;

  useEffect(() => {
    if (snapshot.coach !== null && snapshot.coach !== pageKey) clearCoachMark();
  }, [snapshot.coach, pageKey]);

  const dialog = dialogShown(snapshot);
  const mark =
    !dialog && snapshot.tour === null && snapshot.coach === pageKey
      ? coachMarkOf(snapshot.coach)
      : undefined;
  return (
    <>
      {dialog && snapshot.state ? (
        <Suspense fallback={null}>
          <OnboardingDialog state={snapshot.state} />
        </Suspense>
      ) : null}
      {snapshot.tour !== null ? <Tour key={snapshot.tour} mode={snapshot.tour} /> : null}
      {mark ? <CoachMarkView key={mark.step} mark={mark} /> : null}
    </>
  );
}
