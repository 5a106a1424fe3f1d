// Chapter 4: signing in to the Rorov service, so clips can reach their viewers.
import { LogIn, UserCheck } from "lucide-react";
import { thOnboarding } from "../../i18n/thOnboarding";
import { useAccount } from "../../lib/account";
import { type OnboardingFlow } from "../../lib/onboarding/state";
import { goToChapter } from "../../lib/onboarding/flow";
import { Button } from "../../ui";
import { ChapterFrame } from "./ChapterFrame";
import { ChapterVideo } from "./ChapterVideo";

const T = thOnboarding.signIn;
const F = thOnboarding.frame;

export function ChapterSignIn({ flow }: { flow: OnboardingFlow }) {
  const account = useAccount();
  const status = account?.status;
  const signedIn = status?.signedIn === true;
  const back = (
    <Button variant="ghost" onClick={() => goToChapter(3)}>
      {F.back}
    </Button>
  );
  return (
    <ChapterFrame
      flow={flow}
      title={T.title}
      sub={T.sub}
      media={<ChapterVideo chapter={4} />}
      footerLeft={
        signedIn ? (
          back
        ) : (
          <>
            {back}
            <Button variant="ghost" onClick={() => goToChapter(5, { chapter: 4, as: "skipped" })}>
              {F.skip}
            </Button>
            <span className="onb-note">{T.local}</span>
          </>
        )
      }
      footerRight={
        signedIn ? (
          <Button variant="primary" onClick={() => goToChapter(5, { chapter: 4, as: "done" })}>
            {F.next}
          </Button>
        ) : null
      }
    >
      {signedIn ? (
        <p className="onb-signed-in">
          <UserCheck size={18} aria-hidden="true" />
          {T.signedIn}
          {status?.email ? T.email(status.email) : null}
        </p>
      ) : (
        <Button variant="primary" className="onb-google" onClick={() => account?.openSignIn()}>
          <LogIn size={18} aria-hidden="true" />
          {T.google}
        </Button>
      )}
    </ChapterFrame>
  );
}
