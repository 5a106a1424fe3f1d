// Always mounted inside the routes: on the first start it stores whether the guide is to run, keeps
// the sign-in welcome out of its way, and loads the guide's overlays only while one of them has
// something to show (the dialog, the tour or a coach mark).
import { Suspense, useEffect, useSyncExternalStore } from "react";
import { lazyChunk } from "../../ui/lazyChunk";
import { markWelcomeSeen } from "../../lib/account/welcome";
import { firstOnboardingState } from "../../lib/onboarding/fresh";
import {
  dialogShown,
  onboardingSnapshot,
  readOnboarding,
  setOnboarding,
  subscribeOnboarding,
} from "../../lib/onboarding/state";
import { useStore } from "../../store";

const OverlayHost = lazyChunk(() => import("./OverlayHost"));

export function OnboardingKeeper() {
  const { state, persist } = useStore();
  const snapshot = useSyncExternalStore(subscribeOnboarding, onboardingSnapshot);

  useEffect(() => {
    if (readOnboarding() === null && !persist.readOnly) {
      setOnboarding(firstOnboardingState(state.channels, state.projects));
    }
    // Decided once, on the documents as the page found them.
  }, []);

  const pending = snapshot.state?.wizard === "pending";
  useEffect(() => {
    if (pending) markWelcomeSeen();
  }, [pending]);

  const wanted = dialogShown(snapshot) || snapshot.tour !== null || snapshot.coach !== null;
  if (!wanted) return null;
  return (
    <Suspense fallback={null}>
      <OverlayHost />
    </Suspense>
  );
}
