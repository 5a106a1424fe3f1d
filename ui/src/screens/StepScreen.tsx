// A wizard step until its real screen lands: the step's place in the wizard and the project's
// title, which can be edited (every edit goes through the store and is saved by itself).
import type { Channel, Project, WizardStep } from "../lib/project/types";
import { stepLabel } from "../app/steps";
import { stepName } from "../app/vocabulary";
import { MAX_TITLE_CHARS } from "../lib/project/defaults";
import { limitField } from "../lib/thai/graphemes";
import { PageHeader } from "../ui";
import { PlaceholderNote } from "./PlaceholderNote";
import { useProjectEdits } from "./shared/useProjectEdits";

export const STEP_SCREEN_TEXTS = {
  title: "ชื่อโปรเจกต์",
} as const;

export { MAX_TITLE_CHARS };

export function StepScreen({
  project,
  step,
}: {
  project: Project;
  channel: Channel;
  step: WizardStep;
}) {
  const edits = useProjectEdits(project.id);
  return (
    <div className="screen step-screen" data-step={step}>
      <PageHeader eyebrow={stepLabel(project, step)} title={stepName(step)} />
      <label className="field">
        <span className="field__label">{STEP_SCREEN_TEXTS.title}</span>
        <input
          className="field__input"
          value={project.title}
          onChange={(event) => {
            edits.setTitle(limitField(project.title, event.target, MAX_TITLE_CHARS));
          }}
        />
      </label>
      <PlaceholderNote />
    </div>
  );
}
