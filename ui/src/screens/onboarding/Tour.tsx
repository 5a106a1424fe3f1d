// The guided tour: walks the sample project's steps, dims the page around the part each stop is
// about and explains it in a card. Finishing it goes on to the sign-in chapter; closing it brings
// the dialog back at the tour chapter. Either way the home screen opens.
import clsx from "clsx";
import { X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useLocation, useNavigate } from "react-router";
import { HOME_PATH } from "../../app/paths";
import { thOnboarding } from "../../i18n/thOnboarding";
import { findFirst } from "../../lib/onboarding/coach";
import {
  cardPlacement,
  spotlightBox,
  type Box,
  type CardPlacement,
} from "../../lib/onboarding/placement";
import { type FlowMode } from "../../lib/onboarding/state";
import { endTour } from "../../lib/onboarding/flow";
import { stopPath, tourStops, type TourStop } from "../../lib/onboarding/tour";
import { bringIntoView, useTargetBox } from "./targets";

const T = thOnboarding.tour;
const LOOK_EVERY_MS = 200;
const LOOK_TRIES = 12;

/** Looks for the stop's first existing target now and then every 200 ms, at most 12 times. */
function useStopTarget(stop: TourStop, pathname: string): HTMLElement | null {
  const [target, setTarget] = useState<HTMLElement | null>(null);
  useEffect(() => {
    setTarget(null);
    if (pathname !== stopPath(stop)) return;
    let tries = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const look = () => {
      tries += 1;
      const found = findFirst(stop.targets);
      if (found) {
        bringIntoView(found);
        setTarget(found);
      } else if (tries < LOOK_TRIES) {
        timer = setTimeout(look, LOOK_EVERY_MS);
      }
    };
    look();
    return () => clearTimeout(timer);
  }, [stop, pathname]);
  return target;
}

export function Tour({ mode }: { mode: FlowMode }) {
  const stops = tourStops(mode);
  const [index, setIndex] = useState(0);
  const stop = stops[index];
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const cardRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (pathname !== stopPath(stop)) navigate(stopPath(stop));
    cardRef.current?.focus();
    // Only a new stop opens its route; the user may look around in between.
  }, [stop]);

  const target = useStopTarget(stop, pathname);
  const box = useTargetBox(target);
  const viewport = { width: window.innerWidth, height: window.innerHeight };
  const spot = box ? spotlightBox(box, viewport) : null;
  const placement: CardPlacement = box ? cardPlacement(box, viewport) : null;

  const leave = (finished: boolean) => {
    endTour(finished);
    navigate(HOME_PATH);
  };
  const latestLeave = useRef(leave);
  latestLeave.current = leave;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      if (document.querySelector('[aria-modal="true"]')) return;
      event.preventDefault();
      latestLeave.current(false);
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);

  const last = index === stops.length - 1;
  return (
    <div className="onb-tour" data-stop={stop.id} data-step={stop.step}>
      <Dim spot={spot} />
      <div
        ref={cardRef}
        className={clsx("onb-tour__card", placement && `is-${placement}`)}
        role="dialog"
        aria-modal="false"
        aria-label={T.label}
        tabIndex={-1}
        data-place={placement ?? "bottom"}
      >
        <div className="onb-tour__head">
          <span className="onb-tour__position">{T.position(index + 1, stops.length)}</span>
          {/* No title: the desktop web view keeps a native tooltip up after its button is gone. */}
          <button
            type="button"
            className="btn btn-ghost btn-sm"
            aria-label={T.close}
            onClick={() => leave(false)}
          >
            <X size={16} aria-hidden="true" />
          </button>
        </div>
        <h2 className="onb-tour__title">{stop.title}</h2>
        <p className="onb-tour__text" aria-live="polite">
          {stop.text}
        </p>
        <div
          className="onb-tour__bar"
          role="progressbar"
          aria-valuemin={0}
          aria-valuemax={stops.length}
          aria-valuenow={index + 1}
        >
          <span style={{ width: `${((index + 1) / stops.length) * 100}%` }} />
        </div>
        <div className="onb-tour__actions">
          {index > 0 ? (
            <button type="button" className="btn btn-ghost" onClick={() => setIndex(index - 1)}>
              {T.back}
            </button>
          ) : null}
          <button
            type="button"
            className="btn btn-primary"
            onClick={() => (last ? leave(true) : setIndex(index + 1))}
          >
            {last ? T.finish : T.next}
          </button>
        </div>
        <p className="onb-tour__note">{T.note}</p>
      </div>
    </div>
  );
}

/** The page dimmed around the spotlight's rounded rectangle, and the spotlight's ring over it. */
function Dim({ spot }: { spot: Box | null }) {
  const w = window.innerWidth;
  const h = window.innerHeight;
  const r = spot ? Math.min(14, spot.width / 2, spot.height / 2) : 0;
  const hole = spot
    ? `M${spot.left + r},${spot.top}h${spot.width - 2 * r}a${r},${r} 0 0 1 ${r},${r}` +
      `v${spot.height - 2 * r}a${r},${r} 0 0 1 -${r},${r}h-${spot.width - 2 * r}` +
      `a${r},${r} 0 0 1 -${r},-${r}v-${spot.height - 2 * r}a${r},${r} 0 0 1 ${r},-${r}z`
    : "";
  return (
    <>
      <svg className="onb-tour__dim" width={w} height={h} aria-hidden="true">
        <path d={`M0,0H${w}V${h}H0z${hole}`} fillRule="evenodd" fill="rgba(4, 6, 14, 0.42)" />
      </svg>
      {spot ? (
        <div
          className="onb-tour__spot"
          aria-hidden="true"
          style={{ left: spot.left, top: spot.top, width: spot.width, height: spot.height }}
        />
      ) : null}
    </>
  );
}
