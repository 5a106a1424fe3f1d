// What the one-click run did for a clip, on its render step, until the creator closes it.
import { projectStepPath } from "../../app/paths";
import type { Project } from "../../lib/project/types";
import { Button } from "../../ui";
import { magicRecordOf, STEP_IDS, stepLabel, stepPage, type StepId } from "./magicRules";
import { thMagic } from "./magicTexts";
import { useMagicEdits } from "./useMagicEdits";

const EDITABLE: Partial<Record<StepId, { text: string; title: string }>> = thMagic.summary.edit;

export function MagicSummary({ project, clipId }: { project: Project; clipId: string }) {
  const edits = useMagicEdits(project.id);
  const record = magicRecordOf(project);
  if (!record || record.dismissed) return null;
  const clips = record.clipIds ?? (record.clipId ? [record.clipId] : []);
  if (!clips.includes(clipId)) return null;
  const steps = STEP_IDS.filter((id) => record.notes[id]);
  if (steps.length === 0) return null;
  return (
    <section className="magic-summary" aria-label={thMagic.summary.heading}>
      <h3>
        {thMagic.summary.heading}{" "}
        <Button size="sm" variant="ghost" onClick={() => edits.dismissSummary(record)}>
          {thMagic.summary.close}
        </Button>
      </h3>
      <p>{thMagic.summary.lead}</p>
      <ul>
        {steps.map((id) => {
          const edit = EDITABLE[id];
          const showEdit = edit && (id !== "stories" || (record.story?.others ?? 0) > 0);
          return (
            <li key={id}>
              <strong>{stepLabel(id, record.mode, record.story?.reused ?? false)}</strong>{" "}
              {record.notes[id]}{" "}
              {showEdit && (
                <Button
                  size="sm"
                  variant="ghost"
                  title={edit.title}
                  to={stepPage(project.id, id, clipId, projectStepPath)}
                >
                  {edit.text}
                </Button>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
