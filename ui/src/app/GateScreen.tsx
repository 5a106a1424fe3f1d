// Stands in for a wizard step the project cannot open yet: why, and a way to the step that
// makes it possible.
import { Lock } from "lucide-react";
import type { Project, WizardStep } from "../lib/project/types";
import { Button } from "../ui/Button";
import { GATE_TEXTS, gateFixLabel } from "./gate";
import { projectStepPath } from "./paths";

export function GateScreen({
  project,
  reason,
  fix,
}: {
  project: Project;
  reason: string;
  fix: WizardStep;
}) {
  return (
    <div className="gate-screen" role="status">
      <Lock size={36} aria-hidden="true" className="gate-screen__icon" />
      <h1 className="gate-screen__title">{GATE_TEXTS.title}</h1>
      <p className="gate-screen__reason">{reason}</p>
      <Button variant="primary" to={projectStepPath(project.id, fix)}>
        {gateFixLabel(project, fix)}
      </Button>
    </div>
  );
}
