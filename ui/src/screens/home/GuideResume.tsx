// The home screen's offer to go on with an onboarding guide that the user closed before its end:
// how far it got, the chapters left, "ทำต่อ" and a way to hide it for good.
import { X } from "lucide-react";
import { useSyncExternalStore } from "react";
import { thHome } from "../../i18n/thHome";
import { thOnboarding } from "../../i18n/thOnboarding";
import { finishOnboarding, resumeOffered, resumeOnboarding } from "../../lib/onboarding/flow";
import { CHAPTERS, onboardingSnapshot, subscribeOnboarding } from "../../lib/onboarding/state";
import { Button } from "../../ui/Button";

const T = thHome.guide;

export function GuideResume() {
  const { state } = useSyncExternalStore(subscribeOnboarding, onboardingSnapshot);
  if (!resumeOffered(state) || !state?.flow) return null;
  const done = CHAPTERS.filter((chapter) => state.flow!.done.includes(chapter));
  const left = CHAPTERS.filter((chapter) => !done.includes(chapter));
  return (
    <section className="card home-guide" aria-label={T.progress(done.length)}>
      <div className="home-guide__text">
        <strong>{T.progress(done.length)}</strong>
        {left.length > 0 ? (
          <span className="muted">{T.remaining(left.map((c) => thOnboarding.chapters[c]))}</span>
        ) : null}
        <div
          className="home-guide__bar"
          role="progressbar"
          aria-valuemin={0}
          aria-valuemax={CHAPTERS.length}
          aria-valuenow={done.length}
        >
          <span style={{ width: `${(done.length / CHAPTERS.length) * 100}%` }} />
        </div>
      </div>
      <Button variant="primary" onClick={resumeOnboarding}>
        {T.resume}
      </Button>
      <button
        type="button"
        className="btn btn-ghost btn-sm"
        aria-label={T.hide}
        title={T.hideTitle}
        onClick={finishOnboarding}
      >
        <X size={16} aria-hidden="true" />
      </button>
    </section>
  );
}
