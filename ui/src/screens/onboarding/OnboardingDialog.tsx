// The guide's dialog: a modal box over the page that keeps the keyboard inside itself, closes on
// Escape while it is the topmost modal and on a press on its backdrop, holds the page still, and
// gives the focus back when it goes. Closing leaves the guide pending (the home screen offers to
// resume it). Its body is the current chapter.
import { useEffect, useRef } from "react";
import { thOnboarding } from "../../i18n/thOnboarding";
import { freshFlow, type OnboardingState } from "../../lib/onboarding/state";
import { closeOnboarding } from "../../lib/onboarding/flow";
import { focusableIn, isTopOverlay, lockScroll, pushOverlay, trapTab } from "../../ui";
import { ChapterAi } from "./ChapterAi";
import { ChapterChannel } from "./ChapterChannel";
import { ChapterSignIn } from "./ChapterSignIn";
import { ChapterStart } from "./ChapterStart";
import { ChapterTour } from "./ChapterTour";

export function OnboardingDialog({ state }: { state: OnboardingState }) {
  const boxRef = useRef<HTMLDivElement>(null);
  const flow = state.flow ?? freshFlow();

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const unlock = lockScroll();
    const entry = pushOverlay();
    const box = boxRef.current;
    if (box) (focusableIn(box)[0] ?? box).focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented || !isTopOverlay(entry.id)) return;
      event.preventDefault();
      closeOnboarding();
    };
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("keydown", onKey);
      entry.remove();
      unlock();
      if (previous?.isConnected) previous.focus();
    };
  }, []);

  return (
    <div className="onb-root">
      <div className="onb-backdrop" aria-hidden="true" onMouseDown={() => closeOnboarding()} />
      <div
        ref={boxRef}
        className="onb-box"
        role="dialog"
        aria-modal="true"
        aria-label={thOnboarding.frame.label}
        tabIndex={-1}
        data-chapter={flow.at}
        onKeyDown={(event) => {
          if (boxRef.current) trapTab(event.nativeEvent, boxRef.current);
        }}
      >
        {flow.at === 1 ? (
          <ChapterAi flow={flow} />
        ) : flow.at === 2 ? (
          <ChapterChannel flow={flow} />
        ) : flow.at === 3 ? (
          <ChapterTour flow={flow} />
        ) : flow.at === 4 ? (
          <ChapterSignIn flow={flow} />
        ) : (
          <ChapterStart flow={flow} />
        )}
      </div>
    </div>
  );
}
