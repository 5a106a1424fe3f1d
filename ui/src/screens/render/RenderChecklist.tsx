// What the render does, phase by phase, with the running job's cancel and how it ended.
import { thRender } from "../../i18n/thRender";
import { toDisplayError } from "../../lib/errors/display";
import type { Clip, Project } from "../../lib/project/types";
import { Button } from "../../ui";
import { ErrorBox } from "../shared/StatusWidgets";
import { checklistRows } from "./renderRules";
import type { ClipRenderState } from "./useClipRender";

const T = thRender.screen;

export function RenderChecklist({
  state,
  project,
  clip,
}: {
  state: ClipRenderState;
  project: Project;
  clip: Clip;
}) {
  const { flow, row, job, ratio, voiceLeft } = state;
  return (
    <section className="render-step__checklist" aria-label={T.aiDid}>
      <h3>
        {T.aiDid}{" "}
        {row.running && (
          <Button size="sm" onClick={() => flow.cancel(row.running!.id)}>
            {T.cancel}
          </Button>
        )}
      </h3>
      <ol>
        {checklistRows(project, clip, job, row.rendered).map((p) => (
          <li key={p.phase} data-state={p.state}>
            {p.label}
            {p.state === "active" && row.running ? ` · ${Math.round(row.running.pct)}%` : ""}
          </li>
        ))}
      </ol>
      {job?.status === "error" && job.error && (
        <ErrorBox
          error={toDisplayError(job.error)}
          onRetry={() => state.render(ratio)}
          onDismiss={() => flow.dismiss(job.id)}
        />
      )}
      {voiceLeft?.error && !row.running && (
        <ErrorBox
          error={toDisplayError(voiceLeft.error)}
          onRetry={() => state.render(ratio)}
          onDismiss={() => flow.dismiss(voiceLeft.id)}
        />
      )}
      {job?.status === "cancelled" && <p role="status">{T.cancelledNote}</p>}
      {job?.status === "done" && job.message && <p role="status">{job.message}</p>}
    </section>
  );
}
