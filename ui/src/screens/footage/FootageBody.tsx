// The footage step's grid: its heading and counts, the look at the pictures, each clip's card,
// and the selected clip's panel.
import type { Channel, Project } from "../../lib/project/types";
import { CostLine } from "../shared/StatusWidgets";
import { FOOTAGE_TEXTS as T, scriptCovered } from "./footageRules";
import { ClipPanel } from "./ClipPanel";
import { ImportJob, ClipCard } from "./FootageParts";
import type { FootageStepState } from "./useFootageStep";

export function FootageBody(props: {
  project: Project;
  channel: Channel;
  state: FootageStepState;
}) {
  const { project, channel } = props;
  const { flow, projectId, heading, kinds, nextCost, toDescribe, looking, projectJobs } =
    props.state;
  const { selected, setSelectedId, folder, inShell, paused, busyStories, busyHighlights } =
    props.state;
  const { removeSelected, showFlash, stabilize } = props.state;
  return (
    <section className="footage-body">
      <div className="footage-grid-head">
        <h2>{heading}</h2>
        <div className="muted">{kinds}</div>
        <CostLine text={nextCost} />
        {project.script.length > 0 && (
          <div className="muted">{T.grid.script(scriptCovered(project), project.beats.length)}</div>
        )}
        {toDescribe > 0 && (
          <button
            type="button"
            className="btn btn-sm"
            disabled={looking}
            onClick={() => void flow.lookAtFootage(projectId, { describe: true })}
          >
            {T.look.button(toDescribe)}
          </button>
        )}
      </div>
      {projectJobs
        .filter((job) => job.kind === "footage-look" && job.status !== "done")
        .map((job) => (
          <ImportJob key={job.id} job={job} />
        ))}
      <div className="footage-layout">
        <ul className="footage-grid" role="listbox" aria-label={T.grid.list}>
          {project.footage.map((item) => (
            <ClipCard
              key={item.id}
              item={item}
              selected={item.id === selected?.id}
              onSelect={() => setSelectedId(item.id)}
            />
          ))}
        </ul>
        {selected && (
          <ClipPanel
            key={selected.id}
            project={project}
            item={selected}
            folder={folder}
            inShell={inShell}
            paused={paused}
            channel={channel}
            jobs={projectJobs}
            removeBlocked={
              busyStories ? T.detail.waitStories : busyHighlights ? T.detail.waitHighlights : null
            }
            onRemove={removeSelected}
            flash={showFlash}
            stabilize={stabilize}
          />
        )}
      </div>
    </section>
  );
}
