// One step's coach mark: a short hint beside the control the step starts with, found on the page
// by its anchor or its text. While another panel is open it waits; a target that never shows
// leaves the mark unanchored, and a target that goes away closes it.
import { X } from "lucide-react";
import { useEffect, useId, useLayoutEffect, useRef, useState } from "react";
import { thOnboarding } from "../../i18n/thOnboarding";
import { findCoachTarget, type CoachMark } from "../../lib/onboarding/coach";
import { COACH_HEIGHT_GUESS, COACH_WIDTH, coachPosition } from "../../lib/onboarding/placement";
import { clearCoachMark } from "../../lib/onboarding/state";
import { bringIntoView, useTargetBox } from "./targets";

const C = thOnboarding.coach;
const LOOK_EVERY_MS = 250;
const PANEL_WAIT_MS = 500;
const LOOK_TRIES = 10;

type Search = { state: "looking" } | { state: "found"; target: HTMLElement } | { state: "none" };

function useCoachTarget(mark: CoachMark): Search {
  const [search, setSearch] = useState<Search>({ state: "looking" });
  useEffect(() => {
    let tries = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const look = () => {
      // Another panel over the page: wait for it without spending a try.
      if (document.querySelector(".ov-root")) {
        timer = setTimeout(look, PANEL_WAIT_MS);
        return;
      }
      tries += 1;
      const target = findCoachTarget(mark);
      if (target) {
        bringIntoView(target);
        setSearch({ state: "found", target });
      } else if (tries < LOOK_TRIES) {
        timer = setTimeout(look, LOOK_EVERY_MS);
      } else {
        setSearch({ state: "none" });
      }
    };
    look();
    return () => clearTimeout(timer);
  }, [mark]);
  return search;
}

/** Marks the target as described by the hint while the mark shows. */
function useDescribedTarget(target: HTMLElement | null, textId: string) {
  useEffect(() => {
    if (!target) return;
    const before = target.getAttribute("aria-describedby");
    target.setAttribute("data-onb-target", "");
    target.setAttribute("aria-describedby", before ? `${before} ${textId}` : textId);
    return () => {
      target.removeAttribute("data-onb-target");
      if (before === null) target.removeAttribute("aria-describedby");
      else target.setAttribute("aria-describedby", before);
    };
  }, [target, textId]);
}

export function CoachMarkView({ mark }: { mark: CoachMark }) {
  const textId = useId();
  const search = useCoachTarget(mark);
  const target = search.state === "found" ? search.target : null;
  useDescribedTarget(target, textId);
  const box = useTargetBox(target, clearCoachMark);
  const ref = useRef<HTMLDivElement>(null);
  const [height, setHeight] = useState(COACH_HEIGHT_GUESS);

  useLayoutEffect(() => {
    const measured = ref.current?.offsetHeight;
    if (measured && measured !== height) setHeight(measured);
  });

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      event.preventDefault();
      clearCoachMark();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);

  if (search.state === "looking") return null;
  const place = box
    ? coachPosition(box, { width: window.innerWidth, height: window.innerHeight }, height)
    : null;
  return (
    <div
      ref={ref}
      className={`onb-coach${place ? (place.below ? " is-below" : " is-above") : " is-free"}`}
      role="dialog"
      aria-modal="false"
      aria-describedby={textId}
      data-step={mark.step}
      data-help={mark.helpSlug}
      style={
        place ? { left: place.left, top: place.top, width: COACH_WIDTH } : { width: COACH_WIDTH }
      }
    >
      <p id={textId} className="onb-coach__text" aria-live="polite">
        {mark.text}
      </p>
      <button
        type="button"
        className="btn btn-ghost btn-sm onb-coach__close"
        aria-label={C.close}
        onClick={() => clearCoachMark()}
      >
        <X size={14} aria-hidden="true" />
      </button>
      <button type="button" className="btn btn-primary btn-sm" onClick={() => clearCoachMark()}>
        {C.gotIt}
      </button>
    </div>
  );
}
