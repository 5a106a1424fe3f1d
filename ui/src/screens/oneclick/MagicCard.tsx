// The one-click card of the footage step and its start dialog.
import { useEffect, useState, useSyncExternalStore } from "react";
import { Link } from "react-router";
import { channelStyleLink } from "../../app/channelStyleIndex";
import { settingsPath } from "../../app/paths";
import type { CostEstimate } from "../../lib/ai/cost";
import { clipLevel, tightnessLevel } from "../../lib/cut/levels";
import type { Channel, Project } from "../../lib/project/types";
import { footageIsMostlyPictures, projectStoryMode } from "../../lib/story/storyStep";
import { useStore } from "../../store";
import { Button, OverlayPanel } from "../../ui";
import { CostLine } from "../shared/StatusWidgets";
import { answeringModels } from "../shared/aiFacts";
import { estimateLine, paysDirectly } from "../shared/cost";
import { useProposalEstimate as useProposalEstimateOf } from "../shared/usePricing";
import { modelsText, readiness, sourceText, useMagicAi, type MagicAi } from "./magicAi";
import { STATUS_LABELS, stepLabel } from "./magicRules";
import { magicRuns } from "./magicRuns";
import { thMagic } from "./magicTexts";
import { selectedStories } from "./runner";
import "./magic.css";

const C = thMagic.card;
const D = thMagic.dialog;

type EstimateModule = typeof import("./estimate");

const usableFootage = (project: Project) =>
  project.footage.filter((f) => !!f.media?.hash && f.sourceState !== "missing");

export function MagicCard({ project }: { project: Project }) {
  const view = useSyncExternalStore(magicRuns.subscribe, magicRuns.getView);
  const { state } = useStore();
  const channel = state.channels.find((c) => c.id === project.channelId);
  const ai = useMagicAi();
  const estimate = useProposalEstimate(project, channel, ai);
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
          <Button size="sm" onClick={() => magicRuns.show(project.id)}>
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
          <Button size="sm" onClick={() => magicRuns.show(project.id)}>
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
          {estimate && (
            <CostLine text={estimateLine(ai, estimate.proposal)} stub={ai?.stub ?? false} />
          )}
        </>
      )}
      {asking && (
        <StartDialog
          project={project}
          channel={channel}
          ai={ai}
          estimate={estimate}
          onClose={() => setAsking(false)}
        />
      )}
    </section>
  );
}

/**
 * The story proposal's estimate for creators who pay their provider directly: the transcripts
 * are read and the estimate's code loads only then.
 */
function useProposalEstimate(
  project: Project,
  channel: Channel | undefined,
  ai: MagicAi | undefined,
): { proposal: CostEstimate; module: EstimateModule } | undefined {
  const models = ai && paysDirectly(ai) ? answeringModels(ai) : undefined;
  const proposal = useProposalEstimateOf(project, channel, models);
  // The run's own arithmetic loads with the first estimate.
  const [module, setModule] = useState<EstimateModule>();
  useEffect(() => {
    if (!proposal || module) return;
    let live = true;
    import("./estimate").then(
      (loaded) => live && setModule(loaded),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [proposal, module]);
  return proposal && module ? { proposal, module } : undefined;
}

function StartDialog({
  project,
  channel,
  ai,
  estimate,
  onClose,
}: {
  project: Project;
  channel: Channel | undefined;
  ai: MagicAi | undefined;
  estimate: { proposal: CostEstimate; module: EstimateModule } | undefined;
  onClose: () => void;
}) {
  const selected = selectedStories(project);
  const [all, setAll] = useState(false);
  const offerAll = selected.length !== 1;
  const allStories = offerAll && all;
  const ratioList = selected[0]?.ratios.length ? selected[0].ratios : [project.brief.ratio];
  const ratios = ratioList.join(" · ");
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
  const ready = ai ? readiness(ai) : { ai: undefined, voice: undefined };
  const checking = ready.ai === undefined || (voice && ready.voice === undefined);
  const notes: { text: string; settings: boolean }[] = [];
  if (usableFootage(project).length === 0) notes.push({ text: D.noFootage, settings: false });
  if (ready.ai === false) notes.push({ text: D.noAi, settings: true });
  if (voice && ready.voice === false) notes.push({ text: D.noVoice, settings: true });
  const models = ai ? answeringModels(ai) : undefined;
  const cost =
    estimate && models
      ? estimateLine(
          ai,
          estimate.module.runEstimate(
            estimate.proposal,
            models,
            estimate.module.storiesOfRun(allStories, selected.length),
          ),
        )
      : undefined;
  const level = tightnessLevel(clipLevel(null, channel).level).name;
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
            disabled={checking || notes.length > 0}
            onClick={() => {
              magicRuns.start(project.id, allStories);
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
      <dl className="magic-dialog__rows">
        <div>
          <dt>{D.aiRow}</dt>
          <dd>
            <span title={ai ? modelsText(ai) : undefined}>
              {ai ? sourceText(ai) : D.checkingSource}
            </span>{" "}
            <CostLine text={cost} stub={ai?.stub ?? false} />
          </dd>
        </div>
        <div>
          <dt>{D.styleRow}</dt>
          <dd>
            {D.byChannel(channel?.name ?? "")}
            {!voice && D.tightness(level)}
            {D.sizes(ratios)}
            {channel && (
              <Link to={channelStyleLink(channel.id, { section: "editing" })}>{D.changeStyle}</Link>
            )}
          </dd>
        </div>
      </dl>
      {checking && notes.length === 0 && <p role="status">{D.checking}</p>}
      {notes.map((note) => (
        <p key={note.text} role="alert" className="magic-dialog__block">
          {note.text} {note.settings && <Link to={settingsPath("ai")}>{D.toSettings}</Link>}
        </p>
      ))}
    </OverlayPanel>
  );
}
