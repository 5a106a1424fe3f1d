// The one-click card of the footage step and its start dialog.
import { useState, useSyncExternalStore } from "react";
import type { Project } from "../../lib/project/types";
import { footageIsMostlyPictures, projectStoryMode } from "../../lib/story/storyStep";
import { Button, OverlayPanel } from "../../ui";
import { STATUS_LABELS, stepLabel } from "./magicRules";
import { magicRuns } from "./magicRuns";
import { thMagic } from "./magicTexts";
import { selectedStories } from "./runner";
import "./magic.css";

const C = thMagic.card;
const D = thMagic.dialog;

const usableFootage = (project: Project) =>
  project.footage.filter((f) => !!f.media?.hash && f.sourceState !== "missing");

export function MagicCard({ project }: { project: Project }) {
  const view = useSyncExternalStore(magicRuns.subscribe, magicRuns.getView);
  const [asking, setAsking] = useState(false);
  if (project.startMode === "longform" || projectStoryMode(project) === "music") return null;
  if (usableFootage(project).length === 0) return null;
  const run = view.runs[project.id];
  const stuck = run && (run.status === "failed" || run.status === "cancelled");
  const step = stuck
    ? (run.steps.find((s) => s.state === "failed") ??
      run.steps.find((s) => s.state !== "done" && s.state !== "skipped"))
    : undefined;
  return (
    <section className="magic-card" aria-label={thMagic.name}>
      {run?.status === "running" ? (
        <>
          <span>{C.running}</span>
          <Button size="sm" onClick={() => magicRuns.setFolded(false)}>
            {C.progress}
          </Button>
        </>
      ) : stuck && step ? (
        <>
          <span>
            {(run.status === "failed" ? C.stuck : C.stopped)(
              stepLabel(step.id, run.record.mode, run.storyPicked),
            )}
            {C.kept}
          </span>
          <Button size="sm" onClick={() => magicRuns.setFolded(false)}>
            {C.details}
          </Button>
          <Button size="sm" variant="primary" onClick={() => magicRuns.resume(project.id)}>
            {C.resume}
          </Button>
        </>
      ) : (
        <>
          <span>{C.idle}</span>
          <Button
            variant="primary"
            disabled={!magicRuns.connected}
            title={run ? STATUS_LABELS[run.status] : undefined}
            onClick={() => setAsking(true)}
          >
            {C.start}
          </Button>
        </>
      )}
      {asking && <StartDialog project={project} onClose={() => setAsking(false)} />}
    </section>
  );
}

function StartDialog({ project, onClose }: { project: Project; onClose: () => void }) {
  const selected = selectedStories(project);
  const [all, setAll] = useState(false);
  const offerAll = selected.length !== 1;
  const ratios = (selected[0]?.ratios.length ? selected[0].ratios : [project.brief.ratio]).join(
    " · ",
  );
  const storyItem =
    selected.length > 1 && all
      ? D.useAllSelected(selected.length)
      : selected.length === 0 && all
        ? D.allProposed
        : selected.length > 0
          ? D.useSelected
          : D.pick;
  const voice = footageIsMostlyPictures(project.footage);
  const items = [
    D.transcribe,
    storyItem,
    D.storyboard,
    voice ? D.voice : D.broll,
    D.decorate,
    D.render(ratios),
  ];
  const noFootage = usableFootage(project).length === 0;
  return (
    <OverlayPanel
      open
      variant="modal"
      onClose={onClose}
      title={D.title}
      description={D.description}
      footer={
        <>
          <span className="magic-dialog__note">{D.note}</span>
          <Button onClick={onClose}>{D.later}</Button>
          <Button
            variant="primary"
            disabled={noFootage}
            onClick={() => {
              magicRuns.start(project.id, offerAll && all);
              onClose();
            }}
          >
            {D.go}
          </Button>
        </>
      }
    >
      <ol className="magic-dialog__steps">
        {items.map((item, i) => (
          <li key={i} style={{ animationDelay: `${i * 70}ms` }}>
            {item}
          </li>
        ))}
      </ol>
      {offerAll && (
        <label className="magic-dialog__switch">
          <input type="checkbox" checked={all} onChange={(e) => setAll(e.target.checked)} />
          {selected.length > 1 ? D.allSelected(selected.length) : D.allProposed}
          <small>
            {selected.length > 1 ? D.allSelectedHint(selected.length) : D.allProposedHint}
            {D.offHint}
          </small>
        </label>
      )}
      {noFootage && <p role="alert">{D.noFootage}</p>}
    </OverlayPanel>
  );
}
