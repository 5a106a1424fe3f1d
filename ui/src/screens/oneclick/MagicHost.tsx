// The one-click runs' place in the app: it hands the runs the flow and the stores, draws the
// floating panel of the latest run, moves a finished run's creator to its render step, and
// forgets runs of projects that are gone.
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { useLocation, useNavigate } from "react-router";
import { useFlow, useFlowHost } from "../../app/flow";
import { projectIdOfPath, projectStepPath } from "../../app/paths";
import type { FlowValue } from "../../app/flow";
import { useStore } from "../../store";
import { Button } from "../../ui";
import { elapsedText, STATUS_LABELS, stepLabel, stepPage, type Run } from "./magicRules";
import { magicRuns } from "./magicRuns";
import { thMagic } from "./magicTexts";
import { decorationItems } from "./decoration";
import { magicRunWrites } from "./useMagicEdits";
import "./magic.css";

const P = thMagic.panel;

export function MagicHost() {
  const flow = useFlow();
  const host = useFlowHost();
  const { state } = useStore();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const latestFlow = useRef<FlowValue>(flow);
  latestFlow.current = flow;
  const where = useRef(pathname);
  where.current = pathname;

  useEffect(() => {
    const f = () => latestFlow.current;
    magicRuns.connect({
      flow: {
        openProject: (id) => f().openProject(id),
        setTranscriptionPaused: (id, paused) => f().setTranscriptionPaused(id, paused),
        proposeStories: (id) => f().proposeStories(id),
        buildStoryboards: (id) => f().buildStoryboards(id),
        renderClip: (id, clipId, ratio) => f().renderClip(id, clipId, ratio),
        renderReusable: (id, clipId, ratio) => f().renderReusable(id, clipId, ratio),
        autoPickBroll: (id, clipId) => f().autoPickBroll(id, clipId),
        voiceover: { makeAll: (id, clipId) => f().voiceover.makeAll(id, clipId) },
      },
      decorationItems: async (project, channel, clip) =>
        decorationItems(channel, clip, project, await f().loadTranscripts(project.id)),
      project: (id) => host.store.state.projects.find((p) => p.id === id),
      channel: (project) => host.store.state.channels.find((c) => c.id === project.channelId),
      jobs: () => host.board.getView().jobs,
      paused: (id) => host.board.isPaused(id),
      update: magicRunWrites(host.store),
      cancelJob: (id) => host.board.cancel(id),
      sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
      now: Date.now,
    });
    magicRuns.onEnd = (run) => {
      if (run.status !== "done") return;
      if (projectIdOfPath(where.current) !== run.projectId) return;
      const clipId = run.record.clipId;
      navigate(
        projectStepPath(
          run.projectId,
          "render",
          clipId ? `?clip=${encodeURIComponent(clipId)}` : "",
        ),
      );
      magicRuns.dismiss(run.projectId);
    };
  }, [host, navigate]);

  const view = useSyncExternalStore(magicRuns.subscribe, magicRuns.getView);

  // Runs of projects that no longer exist go, unless running.
  useEffect(() => {
    for (const run of Object.values(view.runs)) {
      if (run.status !== "running" && !state.projects.some((p) => p.id === run.projectId)) {
        magicRuns.dismiss(run.projectId);
      }
    }
  }, [state.projects, view.runs]);

  const run = view.latest;
  if (!run) return null;
  const title = state.projects.find((p) => p.id === run.projectId)?.title ?? "";
  return <MagicPanel run={run} folded={view.folded} projectTitle={title} />;
}

function useElapsed(run: Run): string {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    if (run.status !== "running") return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [run.status]);
  return elapsedText((run.finishedAt ?? now) - run.startedAt);
}

const STATE_ICONS = { waiting: "○", running: "◔", done: "✓", failed: "✕", skipped: "–" } as const;

function MagicPanel({
  run,
  folded,
  projectTitle,
}: {
  run: Run;
  folded: boolean;
  projectTitle: string;
}) {
  const elapsed = useElapsed(run);
  const status = STATUS_LABELS[run.status];
  const clipId = run.record.clipId;
  if (folded) {
    return (
      <button
        type="button"
        className="magic-pill"
        data-status={run.status}
        onClick={() => magicRuns.setFolded(false)}
      >
        {P.title(status)} · {elapsed}
      </button>
    );
  }
  const mode = run.record.mode;
  const reused = run.record.story?.reused ?? run.storyPicked;
  return (
    <section className="magic-panel" data-status={run.status} aria-label={P.title(status)}>
      <header className="magic-panel__head">
        <div>
          <strong>{P.title(status)}</strong>
          <div className="magic-panel__sub">{P.sub(projectTitle, elapsed)}</div>
        </div>
        <Button size="sm" variant="ghost" onClick={() => magicRuns.setFolded(true)}>
          {P.fold}
        </Button>
        {run.status !== "running" && (
          <Button size="sm" variant="ghost" onClick={() => magicRuns.dismiss(run.projectId)}>
            {P.close}
          </Button>
        )}
      </header>
      <ol className="magic-panel__steps">
        {run.steps.map((step) => (
          <li key={step.id} data-state={step.state}>
            <span aria-hidden>{STATE_ICONS[step.state]}</span> {stepLabel(step.id, mode, reused)}
            {step.note && <div className="magic-panel__note">{step.note}</div>}
          </li>
        ))}
      </ol>
      {run.status === "failed" && run.error && (
        <div role="alert" className="magic-panel__error">
          <strong>{run.error.message}</strong>
          {run.error.hint && <div>{run.error.hint}</div>}
          <div className="magic-panel__actions">
            <Button size="sm" variant="primary" onClick={() => magicRuns.resume(run.projectId)}>
              {P.resume}
            </Button>
            <Button
              size="sm"
              to={
                run.error.link?.to ??
                stepPage(run.projectId, run.error.step, clipId, projectStepPath)
              }
            >
              {run.error.link?.label ?? P.openStep}
            </Button>
          </div>
        </div>
      )}
      <footer className="magic-panel__foot">
        {run.status === "running" && (
          <Button size="sm" onClick={() => magicRuns.cancel(run.projectId)}>
            {P.stop}
          </Button>
        )}
        {run.status === "cancelled" && (
          <Button size="sm" variant="primary" onClick={() => magicRuns.resume(run.projectId)}>
            {P.goOn}
          </Button>
        )}
        {run.status === "done" && clipId && (
          <Button
            size="sm"
            variant="primary"
            to={projectStepPath(run.projectId, "render", `?clip=${encodeURIComponent(clipId)}`)}
          >
            {P.watch}
          </Button>
        )}
        <span className="magic-panel__hint">
          {run.status === "running" ? P.background : P.kept}
        </span>
      </footer>
    </section>
  );
}
