// The settings row that opens the five-chapter guide again from its first chapter, over whatever
// screen is showing.
import { thOnboarding } from "../../i18n/thOnboarding";
import { restartOnboarding } from "../../lib/onboarding/flow";
import { Button } from "../../ui";
import { SettingRow } from "../settings/parts";

const R = thOnboarding.restart;

export function OnboardingRestartRow() {
  return (
    <SettingRow title={R.title} tip={R.tip}>
      <Button size="sm" onClick={restartOnboarding}>
        {R.button}
      </Button>
    </SettingRow>
  );
}
