// The parts every chapter shares: the progress row with the close button, the titles, the
// chapter's media beside its content, and the footer with its left and right areas.
import clsx from "clsx";
import { X } from "lucide-react";
import { type ReactNode, useEffect, useRef } from "react";
import { thOnboarding } from "../../i18n/thOnboarding";
import {
  CHANNEL_PAGES,
  CHAPTERS,
  type Chapter,
  type OnboardingFlow,
} from "../../lib/onboarding/state";
import { closeOnboarding } from "../../lib/onboarding/flow";

const F = thOnboarding.frame;

type SegmentState = "done" | "skipped" | "now" | "";

function segmentState(flow: OnboardingFlow, chapter: Chapter): SegmentState {
  if (chapter === flow.at) return "now";
  if (flow.done.includes(chapter)) return "done";
  if (flow.skipped.includes(chapter)) return "skipped";
  return "";
}

function Progress({ flow }: { flow: OnboardingFlow }) {
  return (
    <ol className="onb-progress" aria-label={F.progress}>
      {CHAPTERS.map((chapter) => {
        const state = segmentState(flow, chapter);
        const label = `${thOnboarding.chapters[chapter]}${state ? ` · ${F.segment[state]}` : ""}`;
        return (
          <li
            key={chapter}
            className={clsx("onb-progress__seg", state && `is-${state}`)}
            data-state={state || undefined}
            aria-label={label}
            aria-current={state === "now" ? "step" : undefined}
          >
            {chapter === 2 && flow.at === 2
              ? Array.from({ length: CHANNEL_PAGES }, (_, page) => (
                  <span
                    key={page}
                    className={clsx("onb-progress__page", page <= flow.page && "is-now")}
                  />
                ))
              : null}
          </li>
        );
      })}
    </ol>
  );
}

export interface ChapterFrameProps {
  flow: OnboardingFlow;
  eyebrow?: ReactNode;
  title: ReactNode;
  large?: boolean;
  sub?: ReactNode;
  /** The chapter's video, or the channel's live preview. */
  media?: ReactNode;
  footerLeft?: ReactNode;
  footerRight?: ReactNode;
  children?: ReactNode;
}

export function ChapterFrame(props: ChapterFrameProps) {
  const { flow } = props;
  const contentRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const content = contentRef.current;
    if (!content) return;
    content.scrollTop = 0;
    // The button that moved on is gone with the old chapter: the box keeps the keyboard.
    const box = content.closest<HTMLElement>(".onb-box");
    if (box && !box.contains(document.activeElement)) box.focus();
  }, [flow.at, flow.page]);

  return (
    <>
      <div className="onb-top">
        <Progress flow={flow} />
        <span className="onb-position">
          {flow.at === 2 ? F.positionPage(flow.page) : F.position(flow.at)}
        </span>
        <button
          type="button"
          className="btn btn-ghost btn-sm onb-close"
          aria-label={F.close}
          onClick={() => closeOnboarding()}
        >
          <X size={18} aria-hidden="true" />
        </button>
      </div>
      <div className={clsx("onb-main", props.media != null && "has-media")}>
        {props.media != null ? <div className="onb-media">{props.media}</div> : null}
        <div ref={contentRef} className="onb-content">
          {props.eyebrow ? <p className="onb-eyebrow">{props.eyebrow}</p> : null}
          <h2 className={clsx("onb-title", props.large && "is-large")}>{props.title}</h2>
          {props.sub ? <p className="onb-sub">{props.sub}</p> : null}
          {props.children}
        </div>
      </div>
      <footer className="onb-footer">
        <div className="onb-footer__left">{props.footerLeft}</div>
        <div className="onb-footer__right">{props.footerRight}</div>
      </footer>
    </>
  );
}
