// The render step: a clip's sizes render into MP4 files here, with the checklist of what the
// render does, the player, the kept versions, the clip's score and the way on to export.
import { useEffect, useState } from "react";
import { useSearchParams } from "react-router";
import type { StepScreenProps } from "../../app/stepScreenProps";
import { stepLabel } from "../../app/steps";
import { thRender } from "../../i18n/thRender";
import type { Project, Ratio } from "../../lib/project/types";
import { Button, PageHeader } from "../../ui";
import { MagicSummary } from "../oneclick/MagicSummary";
import { ClipScorePanel } from "./ClipScorePanel";
import { DecorationSummary } from "./DecorationSummary";
import { ExportConfirm } from "./ExportConfirm";
import { RenderChecklist } from "./RenderChecklist";
import { RenderPlayer } from "./RenderPlayer";
import { RenderSizes } from "./RenderSizes";
import { RevisePanel } from "./RevisePanel";
import { entryClip } from "./renderRules";
import { useClipRender, type ClipRenderProps } from "./useClipRender";
import { VersionList } from "./VersionList";
import "./render.css";

const T = thRender.screen;

export function RenderStep({ project, channel }: StepScreenProps) {
  const [params] = useSearchParams();
  const clip = entryClip(project, params.get("clip"));
  if (!clip || (!clip.board && !clip.voiceover)) return <RenderDemo project={project} />;
  return <ClipRender key={clip.id} project={project} channel={channel} clip={clip} />;
}

function ClipRender(props: ClipRenderProps) {
  const { project, channel, clip } = props;
  const state = useClipRender(props);
  const { ratio, ratios, row, flash, blocked, versions, anyRunning } = state;

  const exportButton = (
    <Button
      variant="primary"
      disabled={blocked !== null}
      title={blocked ?? undefined}
      onClick={state.goExport}
    >
      {T.toExport}
    </Button>
  );

  return (
    <div className="screen render-step" data-step="render">
      <PageHeader
        eyebrow={stepLabel(project, "render")}
        title={anyRunning ? T.titleRunning(clip.title) : T.title(clip.title)}
        actions={
          <>
            {flash && (
              <span role="status" className="render-step__flash">
                {flash}
              </span>
            )}
            {ratios.length > 1 && (
              <select
                aria-label={T.ratioPicker}
                value={ratio}
                onChange={(e) => state.setSelected(e.target.value as Ratio)}
              >
                {ratios.map((r) => (
                  <option key={r} value={r}>
                    {r}
                  </option>
                ))}
              </select>
            )}
            {exportButton}
          </>
        }
        menu={[
          { id: "finish", label: T.backToFinish, onSelect: () => state.navigate(state.finishPath) },
        ]}
      />
      <div className="render-step__body">
        <RenderPlayer state={state} clip={clip} />

        <div className="render-step__side">
          <MagicSummary project={project} clipId={clip.id} />
          <RenderChecklist state={state} project={project} clip={clip} />

          {(Object.values(clip.renders ?? {}).some((r) => r?.outPath) || versions.length > 0) && (
            <RevisePanel
              ref={state.revise}
              projectId={project.id}
              clipId={clip.id}
              ratios={ratios}
              rendering={anyRunning}
              onFlash={state.showFlash}
            />
          )}

          {row.rendered && !row.running && (
            <ClipScorePanel
              project={project}
              channel={channel}
              clip={clip}
              ratio={ratio}
              openedAt={state.openedAt}
              rendering={anyRunning}
              onFix={(request) => state.revise.current?.fill(request)}
              onFlash={state.showFlash}
            />
          )}

          {versions.length > 0 && <VersionList state={state} />}

          <DecorationSummary
            project={project}
            channel={channel}
            clip={clip}
            ratio={ratio}
            stale={row.stale}
            onEdit={() => state.navigate(state.finishPath)}
            onRender={() => state.render(ratio)}
          />

          <RenderSizes state={state} channel={channel} clip={clip} />
        </div>
      </div>
      <footer className="render-step__footer">
        {blocked && <span>{blocked}</span>}
        {exportButton}
      </footer>
      <ExportConfirm state={state} />
    </div>
  );
}

/** Shown while the project has no clip to render: a still example of what this step does. */
function RenderDemo({ project }: { project: Project }) {
  const [pct, setPct] = useState(64);
  useEffect(() => {
    if (pct >= 100) return;
    const timer = setTimeout(() => setPct((p) => Math.min(100, p + 3)), 500);
    return () => clearTimeout(timer);
  }, [pct]);
  return (
    <div className="screen render-step render-step--demo" data-step="render">
      <PageHeader eyebrow={stepLabel(project, "render")} title={T.title(project.title)} />
      <div className="render-step__demo-phone" aria-hidden />
      <p role="status">{pct >= 100 ? T.demoDone : T.demoProgress(pct)}</p>
    </div>
  );
}
