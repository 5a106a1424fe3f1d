// What the screen of a wizard step is drawn with. The step screens take it from here, below the
// route table that loads them, so no screen imports the table back.
import type { Channel, Project, WizardStep } from "../lib/project/types";

export interface StepScreenProps {
  project: Project;
  channel: Channel;
  step: WizardStep;
}
