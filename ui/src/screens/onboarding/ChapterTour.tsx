// Chapter 3: the creator picks the kind of clip closest to theirs and takes the tour of the sample
// project in that kind.
import { useNavigate } from "react-router";
import { thOnboarding } from "../../i18n/thOnboarding";
import { SAMPLE_PROJECT_ID } from "../../lib/project/sampleIds";
import { stopPath, tourStops } from "../../lib/onboarding/tour";
import { type OnboardingFlow } from "../../lib/onboarding/state";
import { goToChapter, startTour, updateFlow } from "../../lib/onboarding/flow";
import { useStore } from "../../store";
import { Button } from "../../ui";
import { ChapterFrame } from "./ChapterFrame";
import { ChapterVideo } from "./ChapterVideo";
import { chosenKind, START_KINDS } from "../../lib/onboarding/kinds";

const T = thOnboarding.tourChapter;
const F = thOnboarding.frame;

export function ChapterTour({ flow }: { flow: OnboardingFlow }) {
  const navigate = useNavigate();
  const { projectWithChannel } = useStore();
  const kind = chosenKind(flow);
  const hasSample = projectWithChannel(SAMPLE_PROJECT_ID) !== undefined;

  const start = () => {
    startTour(kind);
    navigate(stopPath(tourStops(kind)[0]));
  };

  return (
    <ChapterFrame
      flow={flow}
      title={T.title}
      sub={T.sub}
      media={<ChapterVideo chapter={3} />}
      footerLeft={
        <>
          <Button variant="ghost" onClick={() => goToChapter(2, undefined, 3)}>
            {F.back}
          </Button>
          <Button variant="ghost" onClick={() => goToChapter(4, { chapter: 3, as: "skipped" })}>
            {F.skip}
          </Button>
        </>
      }
      footerRight={
        <Button variant="primary" disabled={!hasSample} onClick={start}>
          {T.start}
        </Button>
      }
    >
      <div className="onb-tiles" role="radiogroup" aria-label={T.title}>
        {START_KINDS.map((id) => (
          <button
            key={id}
            type="button"
            role="radio"
            aria-checked={kind === id}
            className={`onb-tile${kind === id ? " is-on" : ""}`}
            onClick={() => updateFlow((current) => ({ ...current, mode: id }))}
          >
            <span className="onb-tile__title">{T.kinds[id].title}</span>
            <span className="onb-tile__note">{T.kinds[id].note}</span>
          </button>
        ))}
      </div>
      {!hasSample ? <p className="onb-note is-warn">{T.noSample}</p> : null}
    </ChapterFrame>
  );
}
