// Chapter 5: what is set up, what was left for later, and the first clip in the chosen kind.
import { useNavigate } from "react-router";
import { HOME_PATH, projectStepPath } from "../../app/paths";
import { startStep } from "../../app/steps";
import { thOnboarding } from "../../i18n/thOnboarding";
import { useAccount } from "../../lib/account";
import { assistantName, transcriberName } from "../../lib/onboarding/aiChoice";
import { targetChannel } from "../../lib/onboarding/channelForm";
import { chosenKind } from "../../lib/onboarding/kinds";
import { type Chapter, type OnboardingFlow } from "../../lib/onboarding/state";
import { finishOnboarding, goToChapter } from "../../lib/onboarding/flow";
import { useStore } from "../../store";
import { Button, Pill } from "../../ui";
import { ReadinessPanel } from "../home/ReadinessPanel";
import { useAiReadiness } from "../home/readiness";
import { ChapterFrame } from "./ChapterFrame";
import { ChapterVideo } from "./ChapterVideo";

const S = thOnboarding.start;
const F = thOnboarding.frame;
const LEFT_FOR_LATER: readonly Chapter[] = [1, 2, 3, 4];

export function ChapterStart({ flow }: { flow: OnboardingFlow }) {
  const navigate = useNavigate();
  const store = useStore();
  const account = useAccount();
  const load = useAiReadiness();
  const { channels, activeChannelId } = store.state;
  const kind = chosenKind(flow);
  const channel =
    targetChannel(channels, activeChannelId, flow) ??
    channels.find((c) => c.id === activeChannelId) ??
    channels[0];

  const { ai, voice, stt } = load.readiness;
  const known = ai !== undefined && voice !== undefined && stt !== undefined;
  const incomplete = known && !(ai && voice && stt);
  const signedIn = account?.status?.signedIn === true;

  const helpers = [assistantName(load.settings), transcriberName(load.stt)].filter(Boolean);
  const chips = [
    helpers.length > 0 ? helpers.join(" + ") : null,
    flow.done.includes(2) && channel ? S.channelChip(channel.name) : null,
    signedIn ? S.signedInChip : null,
  ].filter((chip): chip is string => chip !== null);
  const later = LEFT_FOR_LATER.filter((chapter) => !flow.done.includes(chapter));

  const go = () => {
    goToChapter(5, { chapter: 5, as: "done" });
    finishOnboarding();
    if (!channel) {
      navigate(HOME_PATH);
      return;
    }
    store.setActiveChannel(channel.id);
    const id = store.createProject(channel.id, kind);
    navigate(projectStepPath(id, startStep(kind)));
  };

  return (
    <ChapterFrame
      flow={flow}
      eyebrow={incomplete ? S.almost : S.ready}
      title={S.title}
      large
      sub={S.subs[kind](channel ? S.inChannel(channel.name) : "")}
      media={<ChapterVideo chapter={5} />}
      footerLeft={
        <Button variant="ghost" onClick={() => goToChapter(4)}>
          {F.back}
        </Button>
      }
      footerRight={
        <>
          <Button
            variant="ghost"
            onClick={() => {
              finishOnboarding();
              navigate(HOME_PATH);
            }}
          >
            {S.later}
          </Button>
          <Button variant="primary" onClick={go}>
            {S.go}
          </Button>
        </>
      }
    >
      {chips.length > 0 ? (
        <div className="chips onb-done">
          {chips.map((chip) => (
            <Pill key={chip} tone="green">
              {chip}
            </Pill>
          ))}
        </div>
      ) : null}
      {incomplete ? <ReadinessPanel title={S.missingTitle} readiness={load} /> : null}
      {later.length > 0 ? (
        <div className="onb-later">
          <p className="onb-note">{S.skipped}</p>
          <div className="chips">
            {later.map((chapter) => (
              <button
                key={chapter}
                type="button"
                className="toggle-chip"
                onClick={() => goToChapter(chapter)}
              >
                {thOnboarding.chapters[chapter]}
              </button>
            ))}
          </div>
        </div>
      ) : null}
    </ChapterFrame>
  );
}
